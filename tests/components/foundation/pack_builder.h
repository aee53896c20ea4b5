// Builds language packs for tests: a localized-message stream, gzip-compressed
// and base64-encoded, as the catalogue reads it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_packs {

// Low byte first: 0x0102 becomes 02 01 00 00.
inline void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// "ML\r\n", code, reserved, count, size, then the entries.
inline std::string message_stream(const std::string& code,
                                  const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string data;
  for (const auto& [key, text] : entries) data += key + '\0' + text + '\0';
  // The code may have at most four characters; a longer one makes the padding length wrap round to
  // a huge count.
  std::string out = "ML\r\n" + code + std::string(4 - code.size(), '\0');
  put32(out, 0);
  put32(out, static_cast<uint32_t>(entries.size()));
  // Size counts the terminators: one entry "a", "bc" gives count 1 and size 5.
  put32(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

inline std::string gzip(const std::string& data) {
  z_stream z{};
  // Adding 16 to the window bits asks zlib for a gzip header and trailer.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound leaves room for the whole result, so a single call with Z_FINISH is enough.
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string base64(const std::string& data) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < data.size(); i += 3) {
    // Three bytes make four characters, with = for missing ones: "M" alone gives "TQ==".
    uint32_t g = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) g |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) g |= static_cast<unsigned char>(data[i + 2]);
    text += kAlphabet[(g >> 18) & 63];
    text += kAlphabet[(g >> 12) & 63];
    text += i + 1 < data.size() ? kAlphabet[(g >> 6) & 63] : '=';
    text += i + 2 < data.size() ? kAlphabet[g & 63] : '=';
    // 76 characters plus the line break make 77, so the remainder is 76 at the end of each full
    // line.
    if (text.size() % 77 == 76) text += '\n';
  }
  return text;
}

inline std::string pack(const std::string& stream) {
  return base64(gzip(stream));
}

}  // namespace test_packs
