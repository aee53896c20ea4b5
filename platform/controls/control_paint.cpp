/*
 * Draws control parts in layers: scroll_bar is built from button_face and arrow, check_box from
 * sunken_box, and the faces and boxes start with a solid fill. Colours go through the canvas's
 * brush, pen and font, while edges and text are drawn by GDI calls on the canvas's handle. Pen and
 * brush settings are left changed afterwards; text alone puts back the font colour it found.
 * measure needs no canvas from its caller and borrows a screen context instead.
 */
#include "platform/controls/control_paint.h"

#include <algorithm>

#include "platform/controls/window_dc.h"
#include "platform/graphics/gdi.h"

namespace control_paint {

namespace {

void fill(TCanvas* canvas, const TRect& r, TColor color) {
  canvas->Brush()->SetColor(color);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(r);
}

}  // namespace

void button_face(TCanvas* canvas, TRect r, bool pressed, bool is_default) {
  if (is_default) {
    canvas->Brush()->SetColor(clBlack);
    canvas->FrameRect(r);
    // The black frame takes the outermost pixel, so the face moves inside it: 75 by 25 leaves 73
    // by 23.
    r = InflateRect(r, -1, -1);
  }
  fill(canvas, r, clBtnFace);
  // A pressed face gets a flat one-colour frame, not a DrawEdge border.
  if (pressed) {
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(r);
  } else {
    DrawEdge(canvas->Handle(), &r, EDGE_RAISED, BF_RECT);
  }
}

void sunken_box(TCanvas* canvas, TRect r, TColor fill_color) {
  fill(canvas, r, fill_color);
  DrawEdge(canvas->Handle(), &r, EDGE_SUNKEN, BF_RECT);
}

void etched_frame(TCanvas* canvas, TRect r) { DrawEdge(canvas->Handle(), &r, EDGE_ETCHED, BF_RECT); }

void text(TCanvas* canvas, TRect r, const AnsiString& s, UINT flags, bool enabled) {
  HDC dc = canvas->Handle();
  // Kept because the disabled path recolours the font twice; the last line restores it.
  const TColor color = canvas->Font()->Color();
  if (!enabled) {
    // The highlight copy goes one pixel right and down and is drawn first, so that the grey text
    // lies over it.
    TRect shadow = OffsetRect(r, 1, 1);
    canvas->Font()->SetColor(clBtnHighlight);
    (void)canvas->TextExtent("");  // selects the font in its colour
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, s.c_str(), s.Length(), &shadow, flags);
    canvas->Font()->SetColor(clGrayText);
  }
  (void)canvas->TextExtent("");
  // With an opaque background the grey pass would wipe out parts of the highlight beneath it.
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, s.c_str(), s.Length(), &r, flags);
  canvas->Font()->SetColor(color);
}

void check_box(TCanvas* canvas, int x, int y, int state, bool enabled) {
  TRect box = Bounds(x, y, 13, 13);
  sunken_box(canvas, box, state == 2 || !enabled ? clBtnFace : clWindow);
  if (state == 0) return;
  canvas->Pen()->SetColor(state == 2 ? clGrayText : clWindowText);
  canvas->Pen()->SetWidth(1);
  // Three strokes, each a pixel lower, thicken the tick. For a box at (0, 0) the first runs (3,
  // 5), (5, 7), (10, 2) and the last reaches down to y 9, inside the 13 pixels.
  for (int d = 0; d < 3; ++d) {
    canvas->MoveTo(x + 3, y + 5 + d);
    canvas->LineTo(x + 5, y + 7 + d);
    canvas->LineTo(x + 10, y + 2 + d);
  }
}

void radio(TCanvas* canvas, int x, int y, bool checked, bool enabled) {
  canvas->Pen()->SetColor(clBtnShadow);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(enabled ? clWindow : clBtnFace);
  canvas->Ellipse(x, y, x + 12, y + 12);
  if (!checked) return;
  canvas->Pen()->SetColor(clWindowText);
  canvas->Brush()->SetColor(clWindowText);
  // The dot's bounds are 4 pixels wide with 4 left on either side, which centres it in the
  // 12-pixel circle.
  canvas->Ellipse(x + 4, y + 4, x + 8, y + 8);
}

void arrow(TCanvas* canvas, const TRect& r, int dir, bool enabled) {
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  // Half the triangle's base: a quarter of the shorter side, but at least 2. In a 16 by 16
  // rectangle at the origin s is 4, and the up arrow has the corners (4, 10), (12, 10) and (8, 5).
  const int s = std::max(2, std::min(r.Width(), r.Height()) / 4);
  std::vector<TPoint> p;
  switch (dir) {
    case 0: p = {{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2 - 1}}; break;
    case 1: p = {{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2 + 1}}; break;
    case 2: p = {{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2 - 1, cy}}; break;
    default: p = {{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2 + 1, cy}}; break;
  }
  const TColor c = enabled ? clBtnText : clGrayText;
  canvas->Pen()->SetColor(c);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(c);
  canvas->Polygon(p);
}

void scroll_bar(TCanvas* canvas, const TRect& r, bool vertical, const SCROLLINFO& info, bool enabled) {
  fill(canvas, r, clScrollBar);
  // Buttons are square until the bar is too short for two of them, then each takes half: a
  // vertical bar 16 wide and 20 high gets buttons of 10.
  const int button = vertical ? std::min(r.Width(), r.Height() / 2) : std::min(r.Height(), r.Width() / 2);
  TRect first = vertical ? Rect(r.Left, r.Top, r.Right, r.Top + button) : Rect(r.Left, r.Top, r.Left + button, r.Bottom);
  TRect last =
      vertical ? Rect(r.Left, r.Bottom - button, r.Right, r.Bottom) : Rect(r.Right - button, r.Top, r.Right, r.Bottom);
  button_face(canvas, first, false);
  button_face(canvas, last, false);
  arrow(canvas, first, vertical ? 0 : 2, enabled);
  arrow(canvas, last, vertical ? 1 : 3, enabled);
  // nMax is inclusive, so 0 to 99 makes 100 positions; 64 bits keep the extremes of int from
  // overflowing.
  const int64_t range = static_cast<int64_t>(info.nMax) - info.nMin + 1;
  const int track = (vertical ? r.Height() : r.Width()) - 2 * button;
  // Such a bar shows just its buttons and arrows. The limit of 8 also keeps the bounds of the
  // clamp below in order.
  if (!enabled || range <= 0 || track < 8) return;
  if (info.nPage > 0 && static_cast<int64_t>(info.nPage) >= range) return;
  // The thumb's share of the track is the page's share of the range. For a vertical bar of 16 by
  // 200 the track is 168; with range 100 and page 10 the thumb is 16. Without a page it is as long
  // as a button.
  int thumb = info.nPage > 0 ? static_cast<int>(track * static_cast<int64_t>(info.nPage) / range) : button;
  thumb = std::clamp(thumb, 8, track);
  // The positions the thumb can travel, at least 1 so the division below holds. In the same
  // example span is 90: position 45 puts the thumb at 76 of 152, and position 90 sets it against
  // the last button.
  const int64_t span = std::max<int64_t>(1, range - std::max<int64_t>(1, info.nPage));
  const int at = static_cast<int>((track - thumb) * std::clamp<int64_t>(info.nPos - info.nMin, 0, span) / span);
  TRect t = vertical ? Rect(r.Left, r.Top + button + at, r.Right, r.Top + button + at + thumb)
                     : Rect(r.Left + button + at, r.Top, r.Left + button + at + thumb, r.Bottom);
  button_face(canvas, t, false);
}

int line_height(TCanvas* canvas) { return canvas->TextHeight("Ag"); }

TSize measure(TFont* font, const AnsiString& s) {
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.SetFont(font);
  // Empty text is measured through a sample to obtain a line's height; its width is then set to 0.
  TSize size = canvas.TextExtent(s.empty() ? AnsiString("Ag") : s);
  if (s.empty()) size.cx = 0;
  // The canvas must let go of the context before it is released, or it would still hold a dead
  // handle when destroyed.
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace control_paint
