/*
 * Paints a header cell from the outside in: frame, then button, then text. Each step shrinks the
 * rectangle it leaves to the next, so the text starts after whatever symbol was really drawn. The
 * separators are two-pixel grooves, a light line with a dark one beside it.
 */
#include "components/grid/pivot_grid/grid_dim_cell_paint.h"

#include <algorithm>

#include "components/foundation/symbol_bitmap.h"
#include "components/grid/filter/filter_draw.h"

void draw_hseparator(TCanvas* canvas, int left, int right, int y) {
  TPen* pen = canvas->Pen();
  pen->SetWidth(1);
  pen->SetColor(clBtnHighlight);
  canvas->MoveTo(left, y);
  canvas->LineTo(right, y);
  pen->SetColor(clBtnShadow);
  canvas->MoveTo(left, y + 1);
  canvas->LineTo(right, y + 1);
}

void draw_vseparator(TCanvas* canvas, int x, int top, int bottom) {
  TPen* pen = canvas->Pen();
  pen->SetWidth(1);
  pen->SetColor(clBtnHighlight);
  canvas->MoveTo(x, top);
  canvas->LineTo(x, bottom);
  pen->SetColor(clBtnShadow);
  canvas->MoveTo(x + 1, top);
  canvas->LineTo(x + 1, bottom);
}

void DrawDimCell(TCanvas* canvas, TRect r, const AnsiString& text, TDrawBtnType button, unsigned flags,
                 const TDimCellGlyphs& glyphs) {
  // The low four bits of flags go to the frame and the next four to the text: 0x35 splits into
  // 0x05 and 0x30.
  draw_frame(canvas, r, clBtnHighlight, static_cast<unsigned char>(flags & 0x0F), clBlack);
  r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  DrawDimCellButton(canvas, r, button, glyphs);
  r.Left += 1;
  r.Right -= 1;
  // A clear brush keeps the text from painting a background box over the cell.
  canvas->Brush()->SetStyle(bsClear);
  draw_text(canvas, text.c_str(), static_cast<int>(text.size()), static_cast<unsigned char>(flags & 0xF0), r);
}

void DrawDimCellButton(TCanvas* canvas, TRect& r, TDrawBtnType button, const TDimCellGlyphs& glyphs) {
  TRect symbol{r.Left, r.Top, std::min(r.Left + 9, r.Right), r.Bottom};
  const bool sign = button == dbExpand || button == dbCollapse;
  if (sign) symbol.Bottom = std::min(r.Top + 9, r.Bottom);
  // The left edge moves only if a symbol was drawn. From 10, a 9-pixel expand sign ends at 19 and
  // leaves 22; a scroll arrow leaves 21.
  if (DrawSymbol(canvas, symbol, button, canvas->Font()->Color(), glyphs)) r.Left = symbol.Right + (sign ? 3 : 2);
}

bool DrawSymbol(TCanvas* canvas, const TRect& r, TDrawBtnType button, TColor color, const TDimCellGlyphs& glyphs) {
  if (button == dbNone) return false;
  TPen* pen = canvas->Pen();
  pen->SetStyle(psSolid);
  pen->SetColor(color);
  if (button == dbExpand || button == dbCollapse) {
    if (glyphs.buttons == nullptr || glyphs.buttons->bitmap() == nullptr) return false;
    glyphs.buttons->draw(canvas, r.Left, r.Top, button == dbExpand ? 0 : 1);
  } else {
    TCanvas* arrows = glyphs.arrows;
    if (arrows == nullptr) return false;
    // The symbol canvas draws on this canvas's context for the one character.
    arrows->SetHandle(canvas->Handle());
    arrows->Brush()->SetStyle(bsClear);
    arrows->Font()->SetColor(color);
    // Four fifths of the cell's font size, at most 8: size 9 gives 7, size 12 gives 8.
    arrows->Font()->SetSize(std::min(canvas->Font()->Size() * 4 / 5, 8));
    TRect box = r;
    draw_text(arrows, button == dbScrollUp ? "5" : "3", 1, FDT_TOP, box);
    // The context is only borrowed, so the shared symbol canvas must let go of it before
    // returning.
    arrows->SetHandle(nullptr);
  }
  pen->SetWidth(1);
  return true;
}
