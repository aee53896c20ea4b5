// Drawing of the standard controls' parts (faces, frames, check marks,
// arrows, scroll bars) in the system colours, shared by the controls so that
// they look alike. Each draws on a canvas in its current context.
#pragma once

#include "platform/controls/scroll_info.h"
#include "platform/graphics/canvas.h"

namespace control_paint {

// A raised button face filling r (pressed: sunken); is_default adds the
// dark outer frame of a default button.
void button_face(TCanvas* canvas, TRect r, bool pressed, bool is_default = false);
// The sunken frame of an edit or list, filled with fill.
void sunken_box(TCanvas* canvas, TRect r, TColor fill);
// An etched frame (group boxes, bevels).
void etched_frame(TCanvas* canvas, TRect r);
// Text in r with DrawText's flags; disabled text is embossed in grey.
void text(TCanvas* canvas, TRect r, const AnsiString& text, UINT flags, bool enabled = true);
// A 13-pixel check box at (x, y): 0 unchecked, 1 checked, 2 greyed.
void check_box(TCanvas* canvas, int x, int y, int state, bool enabled = true);
// A 12-pixel radio circle at (x, y).
void radio(TCanvas* canvas, int x, int y, bool checked, bool enabled = true);
// A small solid triangle centred in r pointing to dir (0 up, 1 down, 2 left, 3 right).
void arrow(TCanvas* canvas, const TRect& r, int dir, bool enabled = true);
// A scroll bar in r: buttons at the ends and a thumb for the position.
void scroll_bar(TCanvas* canvas, const TRect& r, bool vertical, const SCROLLINFO& info, bool enabled = true);
// The line height of the canvas's font.
int line_height(TCanvas* canvas);
// The size text takes in font, measured on the screen's measuring context.
TSize measure(TFont* font, const AnsiString& text);

}  // namespace control_paint
