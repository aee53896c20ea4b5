// The fixed system metrics and parameters of the headless display, so that
// every layout computed from them is the same on every machine: 96 dots per
// inch, 17-pixel scroll bars and thumbs, 2-pixel edges, a 4-pixel double-click
// rectangle and drag distance, 3 wheel scroll lines. The screen size is the
// primary monitor's (monitor.h).
#pragma once

#include <cstdint>

#include "platform/rtl/win32.h"

// The metric's value; 0 for an index the table does not hold.
int GetSystemMetrics(int index);
// SPI_GETWHEELSCROLLLINES writes a UINT, SPI_GETWORKAREA the primary
// monitor's work area as a TRect; other actions fail.
BOOL SystemParametersInfo(uint32_t action, uint32_t param, void* value, uint32_t win_ini);
