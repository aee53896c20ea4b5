/*
 * Sizes the raster and encodes a part of it as a PNG file. The sizing constructor and later
 * resizes share SetSize, which checks the size before it allocates, so a refused size leaves the
 * buffer as it was. SaveToPng packs the pixels, encodes them in memory and only then turns to the
 * disk, so an encoding error leaves the file at path alone.
 */
#include "platform/graphics/pixel_buffer.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics_error.h"
#include "platform/rtl/exception.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace {
// Zero is accepted and gives a buffer without pixels.
void check_size(int width, int height) {
  if (width < 0 || height < 0 || width > TPixelBuffer::kMaxSide || height > TPixelBuffer::kMaxSide)
    throw EInvalidGraphicOperation("Invalid bitmap size " + std::to_string(width) + "x" +
                                   std::to_string(height));
}

// Writes data to path through a new file of the same folder, so an existing
// file is replaced only by a complete one and a killed write leaves nothing
// of its own.
void write_file_atomically(const AnsiString& path, const std::vector<unsigned char>& data) {
  // A failed write throws before commit. Callers see EFCreateError, not the support library's own
  // exception.
  try {
    pvarn::replacement_file file(path);
    if (const int error = file.write(data.data(), data.size()))
      throw pvarn::file_error::of_file(pvarn::file_error::step::write, file.path(), error);
    file.commit();
  } catch (const pvarn::file_error& e) {
    throw EFCreateError(e.what());
  }
}
}  // namespace

TPixelBuffer::TPixelBuffer(int width, int height, uint32_t fill) {
  SetSize(width, height, fill);
}

void TPixelBuffer::SetSize(int width, int height, uint32_t fill) {
  check_size(width, height);
  // An unchanged size keeps all pixels; fill is not applied.
  if (width == width_ && height == height_) return;
  // A new width moves every row after the first: going from 4 to 6 wide, row 1 starts at index 6,
  // so rows are copied one by one into new storage.
  std::vector<uint32_t> next(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  int keep_w = std::min(width, width_), keep_h = std::min(height, height_);
  for (int y = 0; y < keep_h; ++y)
    std::copy_n(Row(y), keep_w, next.data() + static_cast<size_t>(y) * width);
  pixels_ = std::move(next);
  width_ = width;
  height_ = height;
}

int64_t TPixelBuffer::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return ColorOfPixel(At(x, y));
}

void TPixelBuffer::SaveToPng(const AnsiString& path, const TRect& area) const {
  TRect r = IntersectRect(area, BoundsRect());
  if (r.IsEmpty())
    throw EInvalidGraphicOperation("Cannot save an empty picture to \"" + path + "\"");
  std::vector<unsigned char> rgb(static_cast<size_t>(r.Width()) * r.Height() * 3);
  // Three bytes a pixel without row padding, which matches the row stride of 0 passed to libpng.
  unsigned char* out = rgb.data();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      uint32_t p = At(x, y);
      *out++ = static_cast<unsigned char>(p >> 16);
      *out++ = static_cast<unsigned char>(p >> 8);
      *out++ = static_cast<unsigned char>(p);
    }
  png_image image;
  // libpng's simplified interface needs the structure zeroed and its version set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(r.Width());
  image.height = static_cast<png_uint_32>(r.Height());
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer this call only reports the size needed; the second call writes the data.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphicOperation(AnsiString("Cannot encode PNG: ") + image.message);
  std::vector<unsigned char> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphicOperation(AnsiString("Cannot encode PNG: ") + image.message);
  encoded.resize(size);
  write_file_atomically(path, encoded);
}
