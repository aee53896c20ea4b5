// Helpers for tests of stored forms: form texts turned into the binary form,
// with the resource header, as base64, and back to text for comparison.
#pragma once

#include <string>

#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"

namespace stored_form_test {

inline std::string stream_bytes(TMemoryStream& stream) {
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

inline std::string to_binary(const std::string& text) {
  TMemoryStream in, out;
  in.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  in.SetPosition(0);
  ObjectTextToBinary(&in, &out);
  return stream_bytes(out);
}

inline std::string to_text(const std::string& binary) {
  TMemoryStream in, out;
  in.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  in.SetPosition(0);
  ObjectBinaryToText(&in, &out);
  return stream_bytes(out);
}

// 0xFF, type 10, NAME\0, flags 0x1030, size, then the binary form.
inline std::string with_res_header(const std::string& upper_name, const std::string& binary) {
  std::string out = "\xFF\x0A";
  out += '\0';
  out += upper_name;
  out += '\0';
  out += "\x30\x10";
  uint32_t size = static_cast<uint32_t>(binary.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>(size >> (8 * i));
  return out + binary;
}

// A 24-bit bottom-up BMP file of width x height pixels; pixel(x, y) gives
// the colour as 0xRRGGBB.
template <class Pixel>
std::string make_bmp(int width, int height, Pixel pixel) {
  int row = (width * 3 + 3) / 4 * 4;
  uint32_t image = static_cast<uint32_t>(row * height);
  std::string out = "BM";
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  };
  put(54 + image, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(image, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) put(static_cast<uint32_t>(pixel(x, y)), 3);
    for (int pad = width * 3; pad < row; ++pad) out += '\0';
  }
  return out;
}

inline std::string base64(const std::string& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (i + 1 < bytes.size()) group |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

}  // namespace stored_form_test
