#include "platform/graphics/pixel_buffer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/graphics/graphics_error.h"
#include "platform/rtl/exception.h"

namespace {
void check_size(int width, int height) {
  if (width < 0 || height < 0 || width > TPixelBuffer::kMaxSide || height > TPixelBuffer::kMaxSide)
    throw EInvalidGraphicOperation("Invalid bitmap size " + std::to_string(width) + "x" +
                                   std::to_string(height));
}

// Writes data to path through a temporary file in the same folder, so an
// existing file is replaced only by a complete one.
void write_file_atomically(const AnsiString& path, const std::vector<unsigned char>& data) {
  std::string tmp = path + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  ::fchmod(fd, 0644);  // a picture for people to open, not a private temporary file
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw EFCreateError("Cannot write file \"" + path + "\". " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(err));
  }
}
}  // namespace

TPixelBuffer::TPixelBuffer(int width, int height, uint32_t fill) {
  SetSize(width, height, fill);
}

void TPixelBuffer::SetSize(int width, int height, uint32_t fill) {
  check_size(width, height);
  if (width == width_ && height == height_) return;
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
  unsigned char* out = rgb.data();
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      uint32_t p = At(x, y);
      *out++ = static_cast<unsigned char>(p >> 16);
      *out++ = static_cast<unsigned char>(p >> 8);
      *out++ = static_cast<unsigned char>(p);
    }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(r.Width());
  image.height = static_cast<png_uint_32>(r.Height());
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphicOperation(AnsiString("Cannot encode PNG: ") + image.message);
  std::vector<unsigned char> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphicOperation(AnsiString("Cannot encode PNG: ") + image.message);
  encoded.resize(size);
  write_file_atomically(path, encoded);
}
