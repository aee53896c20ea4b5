// Snapshots: a control as it looks in its window, written to a PNG file in
// one call, for tests and demonstrations to look at.
#pragma once

#include "platform/rtl/ansi_string.h"

class TControl;

// Paints every window with pending updates, then writes the control's client
// area, as its top-level window's pixels hold it, to path (an existing file
// is replaced only by a complete one). EInvalidGraphicOperation when the
// control is not in a window that has pixels (no window handle up its
// parents) or its client area is empty; EFCreateError when the file cannot
// be written.
void SnapshotPng(TControl* control, const AnsiString& path);
