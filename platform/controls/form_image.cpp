/*
 * Composes a picture of a form from two sources: the frame, caption and menu bar are drawn here on
 * a canvas over a new buffer, and the client pixels are then copied from the surface the paint
 * pass filled. Pending painting is finished first so that surface is current. Positions come from
 * the form's own metrics methods, so the drawn parts and the copied client area line up.
 */
#include "platform/controls/form_image.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/control_paint.h"
#include "platform/controls/menus.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"

namespace {

void caption_button(TCanvas* c, const TRect& r, int glyph) {
  control_paint::button_face(c, r, false);
  c->Pen()->SetColor(clBtnText);
  const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  switch (glyph) {
    case 0:  // close
      // The second pass is shifted one pixel right, which makes both strokes two pixels thick.
      for (int d = 0; d < 2; ++d) {
        c->MoveTo(cx - 4 + d, cy - 3);
        c->LineTo(cx + 3 + d, cy + 4);
        c->MoveTo(cx + 2 + d, cy - 3);
        c->LineTo(cx - 5 + d, cy + 4);
      }
      break;
    case 1:  // maximise
      // A clear brush keeps the button face visible inside the outline.
      c->Brush()->SetStyle(bsClear);
      c->Rectangle(cx - 4, cy - 4, cx + 5, cy + 4);
      c->MoveTo(cx - 4, cy - 3);
      c->LineTo(cx + 5, cy - 3);
      break;
    default:  // minimise
      c->MoveTo(cx - 4, cy + 2);
      c->LineTo(cx + 2, cy + 2);
      c->MoveTo(cx - 4, cy + 3);
      c->LineTo(cx + 2, cy + 3);
      break;
  }
}

AnsiString without_accelerator(const AnsiString& s) {
  AnsiString out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Skips the mark and keeps the character after it: "&File" gives "File" and "A && B" gives "A
    // & B". A lone & at the end is kept.
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

}  // namespace

std::shared_ptr<TPixelBuffer> PaintFormImage(TCustomForm* form) {
  form->HandleNeeded();
  while (PaintInvalidWindows()) {
  }
  // At least one pixel each way, so a form of zero size still gets a buffer.
  const int w = std::max(1, form->Width()), h = std::max(1, form->Height());
  auto image = std::make_shared<TPixelBuffer>(w, h);
  TDeviceContext dc(image);
  TCanvas c;
  c.SetHandle(&dc);
  c.Brush()->SetColor(clBtnFace);
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(Rect(0, 0, w, h));
  const int f = form->FrameWidth();
  if (f > 0) {
    TRect edge = Rect(0, 0, w, h);
    DrawEdge(&dc, &edge, EDGE_RAISED, BF_RECT);
  }
  const int ch = form->CaptionHeight();
  if (ch > 0) {
    // Stops one row short of the caption height: with bsSizeable it fills rows 4 to 21, and row 22
    // keeps the face colour.
    const TRect bar = Rect(f, f, w - f, f + ch - 1);
    c.Brush()->SetColor(clActiveCaption);
    c.FillRect(bar);
    c.Font()->SetName("MS Sans Serif");
    c.Font()->SetStyle({fsBold});
    c.Font()->SetColor(clCaptionText);
    control_paint::text(&c, Rect(bar.Left + 4, bar.Top, bar.Right - 60, bar.Bottom), form->Caption(),
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // With a 19 pixel caption, bh is 14 and bw 16. The three buttons then start 18, 36 and 52
    // pixels left of the bar's right edge, inside the 60 kept free of text.
    const int bh = ch - 5, bw = bh + 2;
    int x = bar.Right - 2 - bw;
    if (form->BorderIcons().Contains(biSystemMenu)) {
      caption_button(&c, Bounds(x, bar.Top + 2, bw, bh), 0);
      x -= bw + 2;
    }
    if (form->BorderStyle() != bsDialog && form->BorderStyle() != bsToolWindow &&
        form->BorderStyle() != bsSizeToolWin) {
      if (form->BorderIcons().Contains(biMaximize)) caption_button(&c, Bounds(x, bar.Top + 2, bw, bh), 1);
      // The place is stepped over even when no maximise button is drawn, so the minimise button
      // does not move.
      x -= bw;
      if (form->BorderIcons().Contains(biMinimize)) caption_button(&c, Bounds(x, bar.Top + 2, bw, bh), 2);
    }
  }
  // A height above 0 also proves that Menu() is not null and has items, which the loop below
  // relies on.
  if (const int mh = form->MenuHeight(); mh > 0) {
    const TRect bar = Rect(f, f + ch, w - f, f + ch + mh);
    c.Brush()->SetColor(clMenu);
    c.FillRect(bar);
    c.Font()->SetStyle({});
    c.Font()->SetColor(clMenuText);
    int x = bar.Left + 6;
    TMenuItem* items = form->Menu()->Items();
    for (int i = 0; i < items->Count(); ++i) {
      TMenuItem* item = items->Items(i);
      if (!item->Visible()) continue;
      // Stripped before measuring, so that the mark does not widen the item.
      const AnsiString text = without_accelerator(item->Caption());
      const int tw = c.TextWidth(text);
      control_paint::text(&c, Rect(x, bar.Top, x + tw + 2, bar.Bottom), text, DT_SINGLELINE | DT_VCENTER,
                          item->Enabled());
      x += tw + 14;
    }
  }
  c.SetHandle(nullptr);
  // The client area as the paint pass drew it.
  if (std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(form)) {
    // The client corner relative to the form's own corner, which is also the picture's origin.
    const TPoint at{form->ClientOrigin().x - form->Left(), form->ClientOrigin().y - form->Top()};
    // The width is limited by form, surface and picture, so no row is read or written past its
    // end. On a form narrower than its frame it can turn negative, hence the test before the cast
    // to size_t.
    const int cw = std::min(form->ClientWidth(), std::min(surface->Width(), w - at.x));
    const int rows = std::min(form->ClientHeight(), std::min(surface->Height(), h - at.y));
    for (int y = 0; y < rows; ++y)
      if (cw > 0) std::memcpy(image->Row(y + at.y) + at.x, surface->Row(y), static_cast<size_t>(cw) * sizeof(uint32_t));
  }
  return image;
}

void SaveFormToPng(TCustomForm* form, const AnsiString& path) { PaintFormImage(form)->SaveToPng(path); }
