// Encoding of language packs: a localized-message stream, gzip-compressed and
// written as base64 text. Used by the build tool that makes the built-in
// packs and by tests that need packs of their own.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace language_pack {

using Entries = std::vector<std::pair<std::string, std::string>>;  // key, text

// "ML\r\n", the code padded to 4 bytes, 0, the entry count, the data size
// (little-endian), then each key and text NUL-terminated.
inline std::string message_stream(const std::string& code, const Entries& entries) {
  std::string data;
  for (const auto& [key, text] : entries) {
    data += key;
    data += '\0';
    data += text;
    data += '\0';
  }
  auto put32 = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out = "ML\r\n" + code;
  out.resize(8, '\0');
  put32(out, 0);
  put32(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

// The gzip format (RFC 1952) of data.
inline std::string gzip(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// Standard base64 with "=" fill, in lines of 76 characters each ended by "\n".
inline std::string base64_lines(const std::string& data) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t group = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) group |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) group |= static_cast<unsigned char>(data[i + 2]);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
    text += i + 2 < data.size() ? kAlphabet[group & 63] : '=';
  }
  std::string lines;
  for (size_t i = 0; i < text.size(); i += 76) lines += text.substr(i, 76) + "\n";
  return lines;
}

inline std::string pack(const std::string& stream) {
  return base64_lines(gzip(stream));
}

}  // namespace language_pack
