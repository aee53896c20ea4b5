/*
 * Turns the bytes of a BMP file into 32-bit pixels: header fields first, then the palette, then
 * the rows. Multi-byte header reads go through helpers that check the length, while the palette
 * and the whole pixel area are each checked once before their loops, which is why those loops
 * index the bytes directly. A failed check leaves through bad(), which throws, so no partly
 * decoded image is returned.
 */
#include "platform/graphics/bmp_format.h"

#include "platform/graphics/graphics_error.h"

namespace {

[[noreturn]] void bad(const char* what) {
  throw EInvalidGraphic(AnsiString("Invalid bitmap: ") + what);
}

uint32_t u32(const std::vector<uint8_t>& b, uint64_t at) {
  if (at + 4 > b.size()) bad("the file is cut short");
  // The top byte is widened to unsigned first, since shifting an int of 128 or more left by 24
  // would overflow.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<uint8_t>& b, uint64_t at) {
  if (at + 2 > b.size()) bad("the file is cut short");
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

}  // namespace

TBmpImage DecodeBmp(const std::vector<uint8_t>& b) {
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') bad("no \"BM\" signature");
  uint64_t data_offset = u32(b, 10);
  uint64_t header_size = u32(b, 14);
  int64_t width = 0, height = 0;
  uint32_t bpp = 0, compression = kBiRgb, colors_used = 0;
  uint64_t palette_at = 14 + header_size;
  int palette_entry = 4;
  if (header_size == 12) {  // the old core header
    width = u16(b, 18);
    height = static_cast<int16_t>(u16(b, 20));
    bpp = u16(b, 24);
    palette_entry = 3;
  } else if (header_size >= 40 && header_size <= 1024) {
    width = static_cast<int32_t>(u32(b, 18));
    height = static_cast<int32_t>(u32(b, 22));
    bpp = u16(b, 28);
    compression = u32(b, 30);
    colors_used = u32(b, 46);
  } else {
    bad("unknown header size");
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > TPixelBuffer::kMaxSide ||
      height > TPixelBuffer::kMaxSide)
    bad("width or height out of range");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    bad("unsupported bits per pixel");
  if (compression != kBiRgb && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
    bad("compressed bitmaps are not supported");

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    // A count of 0 means a full palette: 16 entries at 4 bits, 256 at 8.
    uint64_t count = colors_used ? colors_used : (uint64_t{1} << bpp);
    if (count > 256) bad("palette too large");
    if (palette_at + count * palette_entry > b.size()) bad("the palette is cut short");
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t at = palette_at + i * palette_entry;
      palette.push_back((uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 1]} << 8) | b[at]);
    }
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes for 15 used.
  uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  // The offset is tested first, because the subtraction would wrap if it lay beyond the end.
  if (data_offset > b.size() || stride * static_cast<uint64_t>(height) > b.size() - data_offset)
    bad("the pixel data is cut short");

  TBmpImage image;
  image.BitsPerPixel = static_cast<int>(bpp);
  image.Pixels.SetSize(static_cast<int>(width), static_cast<int>(height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = b.data() + data_offset + stride * static_cast<uint64_t>(row);
    // Bottom-up files store the last line first: with height 3, stored row 0 goes to y 2.
    int y = static_cast<int>(top_down ? row : height - 1 - row);
    uint32_t* dst = image.Pixels.Row(y);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t p = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          uint64_t bit = static_cast<uint64_t>(x) * bpp;
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bit 12, so byte 1
          // is shifted by 8 - 4 - 4 = 0 and its low half is taken.
          uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // An index past a short palette gives black instead of reading beyond it.
          p = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 16: {
          uint32_t v = src[x * 2] | (src[x * 2 + 1] << 8);
          uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, bl = v & 31;
          // Scales 0..31 to 0..255, rounding down: 31 gives 255 and 16 gives 131.
          p = ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (bl * 255 / 31);
          break;
        }
        case 24:
          p = (uint32_t{src[x * 3 + 2]} << 16) | (uint32_t{src[x * 3 + 1]} << 8) | src[x * 3];
          break;
        default:
          p = (uint32_t{src[x * 4 + 2]} << 16) | (uint32_t{src[x * 4 + 1]} << 8) | src[x * 4];
          break;
      }
      dst[x] = p;
    }
  }
  return image;
}
