// TBitmap: a picture held as pixels, with a canvas to draw on it.
//
// The pixels are always 32-bit in memory; PixelFormat records the depth the
// picture was loaded with or asked for. A transparent bitmap is drawn
// without the pixels of its TransparentColor, which (TransparentMode
// tmAuto) is the colour of its bottom-left pixel.
#pragma once

#include <memory>

#include "platform/classes/type_info.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/pixel_buffer.h"

ZERVA_ENUM(TPixelFormat, uint8_t, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit,
           pf32bit, pfCustom);
ZERVA_ENUM(TTransparentMode, uint8_t, tmAuto, tmFixed);

class TBitmap : public TGraphic {
  ZERVA_CLASS(TBitmap, TGraphic)

  TBitmap();
  ~TBitmap() override;

  // A copy of another bitmap's pixels and settings.
  void Assign(TPersistent* source) override;

  bool Empty() const override { return pixels_->Width() == 0 || pixels_->Height() == 0; }
  int Width() const override { return pixels_->Width(); }
  int Height() const override { return pixels_->Height(); }
  // EInvalidGraphicOperation for a negative or too large size.
  void SetWidth(int width) override { SetSize(width, Height()); }
  void SetHeight(int height) override { SetSize(Width(), height); }
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return pixel_format_; }
  void SetPixelFormat(TPixelFormat format) { pixel_format_ = format; }

  TTransparentMode TransparentMode() const { return transparent_mode_; }
  void SetTransparentMode(TTransparentMode mode) { transparent_mode_ = mode; }
  // tmAuto: the bottom-left pixel (clDefault for an empty bitmap).
  TColor TransparentColor() const;
  // Sets the colour and the mode tmFixed.
  void SetTransparentColor(TColor color);

  TCanvas* Canvas();
  // A bitmap object over these pixels for the drawing calls (owned here).
  HBITMAP Handle();
  // A monochrome mask of the picture: white where the pixels have the
  // transparent colour, black elsewhere (owned here; rebuilt on each call).
  HBITMAP MaskHandle();
  const std::shared_ptr<TPixelBuffer>& Pixels() const { return pixels_; }

  // Loads a BMP file ("BM"); EInvalidGraphic for anything else or a bad one,
  // EOutOfMemory when it does not fit in memory.
  void LoadFromStream(TStream* stream) override;
  void SaveToPng(const AnsiString& path) const { pixels_->SaveToPng(path); }

  void Draw(TCanvas* canvas, const TRect& r) override;

 private:
  class TBitmapCanvas;
  std::shared_ptr<TPixelBuffer> pixels_;
  std::unique_ptr<TBitmapCanvas> canvas_;
  HBITMAP handle_ = nullptr;
  HBITMAP mask_ = nullptr;
  TPixelFormat pixel_format_ = pfDevice;
  TTransparentMode transparent_mode_ = tmAuto;
  TColor transparent_color_ = clDefault;
};
