/*
 * Draws one line of text or a one-pixel frame using the canvas's current state. Text takes its
 * font and background from the canvas, while a frame changes the pen and leaves it changed.
 */
#include "components/grid/filter/filter_draw.h"

#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_const.h"

int draw_text(TCanvas* canvas, const char* text, int count, unsigned char flags, TRect& r) {
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  // Right alignment wins when both horizontal flags are set.
  if (flags & FDT_RIGHT) {
    format |= DT_RIGHT;
  } else if (flags & FDT_CENTER) {
    format |= DT_CENTER;
  } else {
    format |= DT_LEFT;
  }
  format |= (flags & FDT_TOP) ? DT_TOP : DT_VCENTER;
  if (flags & FDT_ELLIPSIS) format |= DT_WORD_ELLIPSIS;
  HDC dc = canvas->Handle();
  (void)canvas->TextExtent("");  // selects the canvas's font into the context
  if (canvas->Brush()->Style() == bsClear) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkColor(dc, ColorToRGB(canvas->Brush()->Color()));
    SetBkMode(dc, OPAQUE);
  }
  return DrawText(dc, text, count, &r, format);
}

void draw_frame(TCanvas* canvas, const TRect& r, TColor c1, unsigned char skip, TColor c2) {
  TPen* pen = canvas->Pen();
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  auto edge = [&](bool skipped, int x, int y) {
    if (skipped) {
      // A skipped edge still moves the pen, so the next edge starts at the proper corner.
      canvas->MoveTo(x, y);
    } else {
      canvas->LineTo(x, y);
    }
  };
  pen->SetColor(c1);
  canvas->MoveTo(r.Left, r.Bottom);
  edge(skip & FRAME_SKIP_LEFT, r.Left, r.Top);
  edge(skip & FRAME_SKIP_TOP, r.Right, r.Top);
  pen->SetColor(c2);
  canvas->MoveTo(r.Left, r.Bottom);
  edge(skip & FRAME_SKIP_BOTTOM, r.Right, r.Bottom);
  // LineTo leaves out its end point, so going to Top - 1 paints the top right corner in c2.
  edge(skip & FRAME_SKIP_RIGHT, r.Right, r.Top - 1);
}
