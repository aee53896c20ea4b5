/*
 * Takes in, checks and streams the background picture. Stream data passes through read_data into
 * LoadFromBytes, where measure reads the sides from the file header before any member changes, so
 * the bytes and both sides belong together. Pixel data is not decoded. Assign copies the three
 * members directly, since a source picture is either empty or has passed the same check.
 */
#include "platform/chart/chart_picture.h"

#include <cstring>

#include "platform/chart/chart_error.h"
#include "platform/classes/filer.h"
#include "platform/classes/stream.h"

ZERVA_PUBLISHED(TChartPicture)

namespace {

// Both readers leave bounds to the caller: at + 4 must not exceed the size. The cast to uint8_t
// keeps bytes from 0x80 up from being sign-extended into the higher bits.
uint32_t le32(const AnsiString& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

uint32_t be32(const AnsiString& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

[[noreturn]] void bad_picture(const char* why) {
  throw EChartException("Invalid background picture: %s", {why});
}

void check_side(int64_t side) {
  if (side < 1 || side > TChartPicture::kMaxSide) bad_picture("dimensions out of range");
}

// Width and height of a PNG or BMP file, checked as the header above says.
void measure(const AnsiString& b, int64_t& width, int64_t& height) {
  static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) {
    // The first chunk is IHDR: length 13, type, width, height (big-endian).
    if (b.size() < 8 + 8 + 13 + 4 || be32(b, 8) != 13 || b.compare(12, 4, "IHDR") != 0) bad_picture("no PNG header");
    width = be32(b, 16);
    height = be32(b, 20);
  } else if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    // File header (14 bytes), then an info header of at least 40 bytes.
    if (b.size() < 14 + 40) bad_picture("truncated BMP header");
    const uint32_t info_size = le32(b, 14);
    // Added in 64 bits so that a size near 0xFFFFFFFF cannot wrap the sum around to a small
    // number.
    if (info_size < 40 || 14 + int64_t{info_size} > static_cast<int64_t>(b.size())) bad_picture("bad BMP header");
    if (le32(b, 10) >= b.size()) bad_picture("BMP pixels outside the file");
    width = static_cast<int32_t>(le32(b, 18));
    const int32_t h = static_cast<int32_t>(le32(b, 22));
    // Negated in 64 bits because the lowest int32_t has no positive counterpart in 32 bits; -200
    // gives 200.
    height = h < 0 ? -int64_t{h} : h;  // negative: rows stored top-down
    const int bits = static_cast<uint8_t>(b[28]) | (static_cast<uint8_t>(b[29]) << 8);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) bad_picture("bad BMP depth");
  } else {
    bad_picture("not a PNG or BMP file");
  }
  // The sides stay in 64 bits until here, so a PNG width above the int range is refused instead of
  // being narrowed to a negative number.
  check_side(width);
  check_side(height);
}

}  // namespace

void TChartPicture::LoadFromBytes(const AnsiString& bytes) {
  if (bytes.empty()) {
    bytes_.clear();
    width_ = height_ = 0;
    return;
  }
  if (static_cast<int64_t>(bytes.size()) > kMaxBytes) bad_picture("too large");
  int64_t width = 0;
  int64_t height = 0;
  measure(bytes, width, height);
  bytes_ = bytes;
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
}

void TChartPicture::Assign(TPersistent* source) {
  if (auto* picture = dynamic_cast<TChartPicture*>(source)) {
    bytes_ = picture->bytes_;
    width_ = picture->width_;
    height_ = picture->height_;
    return;
  }
  TChartPersistent::Assign(source);
}

void TChartPicture::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TChartPicture::read_data),
                              TStreamProc(this, &TChartPicture::write_data), !bytes_.empty());
}

void TChartPicture::read_data(TStream* stream) {
  const int64_t size = stream->Size() - stream->Position();
  // Bounded before the buffer is allocated; a stream with nothing left clears the picture through
  // LoadFromBytes.
  if (size < 0 || size > kMaxBytes) bad_picture("too large");
  AnsiString bytes(static_cast<size_t>(size), '\0');
  stream->ReadBuffer(bytes.data(), size);
  LoadFromBytes(bytes);
}

void TChartPicture::write_data(TStream* stream) {
  stream->WriteBuffer(bytes_.data(), static_cast<int64_t>(bytes_.size()));
}
