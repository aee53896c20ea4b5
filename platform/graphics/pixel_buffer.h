// TPixelBuffer: a 32-bit raster, the memory every canvas draws into.
//
// Pixels are 0x00RRGGBB, rows top to bottom. A buffer is shared between the
// bitmap or window that owns it and the device contexts drawing into it
// (std::shared_ptr), and carries the drawing log of what was drawn on it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/draw_log.h"
#include "platform/graphics/geometry.h"
#include "platform/rtl/ansi_string.h"

class TPixelBuffer {
 public:
  // The largest side accepted, so that a size read from a file cannot ask
  // for an unbounded allocation.
  static constexpr int kMaxSide = 16384;

  TPixelBuffer() = default;
  // EInvalidGraphicOperation for a negative or too large size.
  TPixelBuffer(int width, int height, uint32_t fill = 0xFFFFFF);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect BoundsRect() const { return {0, 0, width_, height_}; }
  // Keeps the pixels of the common top-left area, fills the rest with fill.
  void SetSize(int width, int height, uint32_t fill = 0xFFFFFF);

  uint32_t* Row(int y) {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  const uint32_t* Row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  // REQUIRES: (x, y) inside the buffer.
  uint32_t At(int x, int y) const { return Row(y)[x]; }
  // As a COLORREF (0x00BBGGRR); -1 outside the buffer.
  int64_t PixelColor(int x, int y) const;

  // Writes the area r (clipped to the buffer) as an 8-bit RGB PNG file.
  // The previous file at path survives a failure. EInvalidGraphicOperation
  // when the area is empty, EFCreateError when the file cannot be written.
  void SaveToPng(const AnsiString& path, const TRect& r) const;
  void SaveToPng(const AnsiString& path) const { SaveToPng(path, BoundsRect()); }

  TDrawLog& Log() { return log_; }
  const TDrawLog& Log() const { return log_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  TDrawLog log_;
};

// Pixel value <-> COLORREF.
constexpr uint32_t PixelOf(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorOfPixel(uint32_t p) {
  return PixelOf(p);
}
