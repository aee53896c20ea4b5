// Mouse cursors: a cursor is named by a small signed number; the built-in
// ones are negative, crDefault (0) means "whatever the control shows".
// Headless: a cursor is state only, nothing is drawn.
#pragma once

#include <cstdint>

using TCursor = int16_t;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crHourGlass = -11;
