// Drawing routines of the pivot grid's header cells: the two-pixel
// separator lines between the grid's parts, a raised header cell with its
// text and button, and the button symbols (plus and minus glyphs from the
// grid's glyph strip, scroll-back arrows from the symbol font).
#pragma once

#include "components/grid/base_grid/grid_axis_metrics.h"
#include "platform/graphics/canvas.h"

namespace Zervautils {
class bitmap_t;
}

// What a header cell's button is drawn with (both borrowed from the grid):
// the strip of the plus (frame 0) and minus (frame 1) glyphs, and a canvas
// whose font is the arrow symbol face.
struct TDimCellGlyphs {
  Zervautils::bitmap_t* buttons = nullptr;
  TCanvas* arrows = nullptr;
};

// Flags of a header cell: edges of its raised frame left out (a cell that
// continues from before the first visible cell has no edge there).
inline constexpr unsigned kCellNoLeft = 1;
inline constexpr unsigned kCellNoTop = 2;

// A horizontal separator on rows y (highlight) and y + 1 (shadow) from left
// to right, and a vertical one on columns x and x + 1 from top to bottom.
void draw_hseparator(TCanvas* canvas, int left, int right, int y);
void draw_vseparator(TCanvas* canvas, int x, int top, int bottom);

// A raised cell around r (edges named by the low bits of flags left out),
// its button at the left and its text (flags as draw_text's) after it.
void DrawDimCell(TCanvas* canvas, TRect r, const AnsiString& text, TDrawBtnType button, unsigned flags,
                 const TDimCellGlyphs& glyphs);
// Draws the button at r's left and moves r.Left past it.
void DrawDimCellButton(TCanvas* canvas, TRect& r, TDrawBtnType button, const TDimCellGlyphs& glyphs);
// Draws the symbol of a button in r; false for dbNone (or nothing to draw with).
bool DrawSymbol(TCanvas* canvas, const TRect& r, TDrawBtnType button, TColor color, const TDimCellGlyphs& glyphs);
