/*
 * Offers drawing calls over a device context that is given from outside or created by a subclass
 * on first use. Font, pen and brush live in the canvas, not in the context, so drawing methods
 * that depend on them call require() first to carry their current state across. The pen position,
 * the clip and the pixels belong to the context.
 */
#include "platform/graphics/canvas.h"

#include "platform/graphics/gdi.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/graphics_error.h"

ZERVA_PUBLISHED(TCanvas)

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

HDC TCanvas::Handle() {
  if (!dc_) CreateHandle();
  if (!dc_) throw EInvalidGraphicOperation("Canvas does not allow drawing");
  return dc_;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  // Frees a context this canvas owned. The test above keeps it alive when its own handle is set
  // again.
  owned_.reset();
  dc_ = dc;
}

void TCanvas::SetOwnedHandle(std::unique_ptr<TDeviceContext> dc) {
  owned_ = std::move(dc);
  dc_ = owned_.get();
}

void TCanvas::CreateHandle() {
  throw EInvalidGraphicOperation("Canvas does not allow drawing");
}

void TCanvas::require(bool font, bool pen, bool brush) {
  HDC dc = Handle();
  if (font) {
    LOGFONT lf = font_.LogFont();
    // Compared with what the context holds, not with the last call, so a selection made directly
    // on the context is corrected too.
    if (!(lf == dc->Font())) dc->SelectFont(lf);
    dc->TextColor = ColorToRGB(font_.Color()) & 0xFFFFFF;
  }
  if (pen) {
    TLogPen lp = pen_.LogPen();
    if (!(lp == dc->Pen())) dc->SelectPen(lp);
    dc->Rop2 = pen_.Rop2();
  }
  if (brush) {
    TLogBrush lb = brush_.LogBrush();
    if (!(lb == dc->Brush())) dc->SelectBrush(lb);
    // A solid brush also colours the gaps behind text and broken lines, while other styles leave
    // them as they are; this is why LineTo and TextOut ask for the brush.
    if (lb.Style == BS_SOLID) {
      dc->BkColor = lb.Color;
      dc->BkMode = OPAQUE;
    } else {
      dc->BkMode = TRANSPARENT;
    }
  }
}

TPoint TCanvas::PenPos() {
  return Handle()->PenPos;
}

TRect TCanvas::ClipRect() {
  TRect box;
  GetClipBox(Handle(), &box);
  return box;
}

void TCanvas::MoveTo(int x, int y) {
  MoveToEx(Handle(), x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  require(false, true, true);
  ::LineTo(Handle(), x, y);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  require(false, true, true);
  ::Polyline(Handle(), points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  require(false, true, true);
  ::Polygon(Handle(), points.data(), static_cast<int>(points.size()));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  require(false, true, true);
  ::Rectangle(Handle(), x1, y1, x2, y2);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  require(false, true, true);
  ::Ellipse(Handle(), x1, y1, x2, y2);
}

void TCanvas::FillRect(const TRect& r) {
  require(false, false, true);
  HDC dc = Handle();
  // The fill works in surface coordinates, so r is moved by the origin, while the operation
  // recorded below keeps r as passed. An empty paint draws nothing, but the call is still
  // recorded.
  if (auto paint = dc->BrushPaint(0xF0))
    dc->PaintRect(OffsetRect(r, dc->Origin().x, dc->Origin().y), *paint);
  if (dc->Recording()) {
    TDrawOp op;
    op.Kind = TDrawOpKind::FillRect;
    op.Rect = r;
    dc->Record(std::move(op));
  }
}

void TCanvas::FrameRect(const TRect& r) {
  require(false, false, true);
  HDC dc = Handle();
  const TLogBrush& b = dc->Brush();
  if (b.Style == BS_NULL) return;
  // The frame is one solid colour: a hatched or pattern brush contributes just its Color.
  HBRUSH brush = CreateSolidBrush(b.Color);
  ::FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

void TCanvas::DrawFocusRect(const TRect& r) {
  ::DrawFocusRect(Handle(), &r);
}

TColor TCanvas::Pixel(int x, int y) {
  return static_cast<TColor>(GetPixel(Handle(), x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  ::SetPixel(Handle(), x, y, ColorToRGB(color) & 0xFFFFFF);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  require(true, false, true);
  ::TextOut(Handle(), x, y, text.data(), text.Length());
  // Leaves the pen at the right end of the text: x = 10 with a width of 35 gives 45, at the same
  // y.
  Handle()->PenPos = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  require(true, false, true);
  UINT options = ETO_CLIPPED;
  if (brush_.Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(Handle(), x, y, options, &r, text.data(), text.Length(), nullptr);
}

TSize TCanvas::TextExtent(const AnsiString& text) {
  require(true, false, false);
  TSize size;
  GetTextExtentPoint32(Handle(), text.data(), text.Length(), &size);
  return size;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& from) {
  if (!source) return;
  // Some CopyMode values mix the brush into the copy, so it must be selected before StretchBlt.
  require(false, false, true);
  StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(),
             from.Left, from.Top, from.Width(), from.Height(), CopyMode);
}

void TCanvas::SaveToPng(const AnsiString& path) {
  HDC dc = Handle();
  if (!dc->Surface()) throw EInvalidGraphicOperation("Canvas has no pixels to save");
  // The extent is shifted by the origin into surface coordinates, so the file covers this canvas's
  // area of the surface.
  dc->Surface()->SaveToPng(path, OffsetRect(dc->Extent(), dc->Origin().x, dc->Origin().y));
}
