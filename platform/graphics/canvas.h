// TCanvas: the drawing surface of bitmaps and controls, with its own font,
// pen and brush.
//
// A canvas draws through a device context (Handle). A bitmap's canvas owns
// the context over the bitmap's pixels; any canvas can instead be attached
// to a context someone else owns (SetHandle), as a control's paint pass or
// a second canvas over the same context does. A canvas without a context
// asks CreateHandle for one; the base class has none to give and raises
// EInvalidGraphicOperation "Canvas does not allow drawing".
//
// Before each call the canvas selects its font, pen and brush into the
// context: a solid brush also sets the text background (opaque, in the
// brush colour), any other brush makes text transparent.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/brush.h"
#include "platform/graphics/device_context.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"

class TGraphic;

using TCopyMode = DWORD;

class TCanvas : public TPersistent {
  ZERVA_CLASS(TCanvas, TPersistent)

  TCanvas();
  ~TCanvas() override;

  HDC Handle();
  bool HandleAllocated() const { return dc_ != nullptr; }
  // Attaches a context owned elsewhere (null detaches); an owned one is freed.
  void SetHandle(HDC dc);

  TFont* Font() { return &font_; }
  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }
  void SetFont(TFont* font) { font_.Assign(font); }
  void SetPen(TPen* pen) { pen_.Assign(pen); }
  void SetBrush(TBrush* brush) { brush_.Assign(brush); }
  TCopyMode CopyMode = SRCCOPY;
  TPoint PenPos();
  void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }
  // The clip box in canvas coordinates.
  TRect ClipRect();

  // Lock/Unlock count nested use; drawing is single-threaded, so they only count.
  void Lock() { ++lock_count_; }
  void Unlock() {
    if (lock_count_ > 0) --lock_count_;
  }
  int LockCount() const { return lock_count_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void DrawFocusRect(const TRect& r);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  void TextOut(int x, int y, const AnsiString& text);
  // Writes text at (x, y) clipped to r, after filling r with the brush
  // (unless the brush is clear).
  void TextRect(const TRect& r, int x, int y, const AnsiString& text);
  int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
  int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }
  TSize TextExtent(const AnsiString& text);

  // A picture at (x, y) in its own size, or stretched into r.
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies source's area from onto dest through CopyMode.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& from);

  // Writes what the canvas covers (its context's extent) to a PNG file.
  void SaveToPng(const AnsiString& path);

 protected:
  // Gives the canvas a context when it has none; base: raises.
  virtual void CreateHandle();
  void SetOwnedHandle(std::unique_ptr<TDeviceContext> dc);

 private:
  void require(bool font, bool pen, bool brush);

  TFont font_;
  TPen pen_;
  TBrush brush_;
  HDC dc_ = nullptr;
  std::unique_ptr<TDeviceContext> owned_;
  int lock_count_ = 0;
};
