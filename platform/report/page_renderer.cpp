/*
 * Paints a prepared page at a given scale: white paper first, then each box in list order, so
 * later boxes cover earlier ones. Within a box, fill, text and frame follow each other. The PNG
 * path paints through the same code onto a bitmap.
 */
#include "platform/report/page_renderer.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/report/report_objects.h"

namespace {

int scaled(int v, double scale) {
  return static_cast<int>(std::lround(v * scale));
}

void draw_box(TCanvas* c, const TfrPreparedBox& box, int left, int top, double scale) {
  // Edges are scaled, not widths, so boxes that share an edge still touch: at 0.5, boxes 0 to 3
  // and 3 to 6 become 0 to 2 and 2 to 3.
  const TRect r =
      Rect(left + scaled(box.Bounds.Left, scale), top + scaled(box.Bounds.Top, scale),
           left + scaled(box.Bounds.Right, scale), top + scaled(box.Bounds.Bottom, scale));
  if (box.FillColor != clNone) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(box.FillColor);
    c->FillRect(r);
  }
  const std::vector<AnsiString> lines = BoxDisplayLines(box);
  AssignBoxFont(box, *c->Font(), scale);
  // A clear brush lets the fill show behind the text. The font is set before the height is
  // measured.
  c->Brush()->SetStyle(bsClear);
  const int line_h = c->TextHeight("Wg");
  const int gap_x = scaled(box.GapX, scale), gap_y = scaled(box.GapY, scale);
  int y = r.Top + gap_y;
  // Two lines of 15 in a height of 40 start 5 down. Text taller than the box starts above it and
  // is clipped.
  if (box.Alignment & frVCenter)
    y = r.Top + (r.Height() - static_cast<int>(lines.size()) * line_h) / 2;
  // A box without frame or fill (a run of rich text, the date) is exactly
  // as wide as its text at scale 1; at other scales the rounded font may
  // come out a little wider, so its text may pass the right edge.
  TRect clip = r;
  if (!box.FrameTyp && box.FillColor == clNone) clip.Right += std::max(2, r.Width() / 8);
  for (const AnsiString& line : lines) {
    const int w = c->TextWidth(line);
    int x = r.Left + gap_x;
    switch (box.Alignment & 3) {
      case frRightAlign:
        x = r.Right - gap_x - w;
        break;
      case frCenterAlign:
        x = r.Left + (r.Width() - w) / 2;
        break;
      default:
        break;
    }
    c->TextRect(clip, x, y, line);
    y += line_h;
  }
  if (box.FrameTyp) {
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    // Right and bottom lie outside the box, and LineTo leaves out its end point: for 0 to 10, x2
    // is 9 and a line to x2 + 1 paints 0 to 9.
    const int x2 = r.Right - 1, y2 = r.Bottom - 1;
    auto line = [&](int x0, int y0, int x1, int y1) {
      c->MoveTo(x0, y0);
      c->LineTo(x1, y1);
    };
    if (box.FrameTyp & frLeft) line(r.Left, r.Top, r.Left, y2 + 1);
    if (box.FrameTyp & frRight) line(x2, r.Top, x2, y2 + 1);
    if (box.FrameTyp & frTop) line(r.Left, r.Top, x2 + 1, r.Top);
    if (box.FrameTyp & frBottom) line(r.Left, y2, x2 + 1, y2);
  }
}

}  // namespace

void DrawPreparedPage(TCanvas* canvas, const TfrPreparedPage& page, int left, int top,
                      double scale) {
  // Set anew for each page, since draw_box leaves the brush clear.
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(
      Rect(left, top, left + scaled(page.Width, scale), top + scaled(page.Height, scale)));
  for (const TfrPreparedBox& box : page.Boxes) draw_box(canvas, box, left, top, scale);
}

void SavePreparedPageToPng(const TfrPreparedPage& page, const AnsiString& path, double scale) {
  TBitmap bitmap;
  // A tiny scale may round a side to 0; the bitmap keeps at least one pixel.
  bitmap.SetSize(std::max(1, scaled(page.Width, scale)), std::max(1, scaled(page.Height, scale)));
  DrawPreparedPage(bitmap.Canvas(), page, 0, 0, scale);
  bitmap.SaveToPng(path);
}
