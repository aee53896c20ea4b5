// Two drawing routines shared by the filter bar, the filter list and the
// grid's dimension cells: one line of text in a rectangle, and a one-pixel
// raised or sunken frame.
#pragma once

#include "platform/graphics/canvas.h"

// Flags of filter_draw_text.
inline constexpr unsigned char FDT_TOP = 0x10;       // top-aligned, not centred
inline constexpr unsigned char FDT_CENTER = 0x20;    // centred horizontally
inline constexpr unsigned char FDT_RIGHT = 0x40;     // right-aligned
inline constexpr unsigned char FDT_ELLIPSIS = 0x80;  // word ellipsis

// Draws count characters of text into r on one line, without prefix
// processing; DrawText's answer.
int draw_text(TCanvas* canvas, const char* text, int count, unsigned char flags, TRect& r);

// Edges of draw_frame that are left out.
inline constexpr unsigned char FRAME_SKIP_LEFT = 1;
inline constexpr unsigned char FRAME_SKIP_TOP = 2;
inline constexpr unsigned char FRAME_SKIP_RIGHT = 4;
inline constexpr unsigned char FRAME_SKIP_BOTTOM = 8;

// A one-pixel frame: c1 up the left edge and along the top, c2 along the
// bottom and up the right edge, each line without its end point.
void draw_frame(TCanvas* canvas, const TRect& r, TColor c1, unsigned char skip, TColor c2);
