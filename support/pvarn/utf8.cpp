/*
 * Decodes, encodes and searches UTF-8 by code points. What is well formed is decided in next:
 * begins_character asks it whether a sequence covers a byte, and find accepts a byte match only
 * where begins_character agrees at both ends. encode and append write the same bytes and do not
 * check the code point.
 */
#include "support/pvarn/utf8.h"

namespace utf8 {

bool next(std::string_view s, size_t& i, char32_t& c) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    c = b;
    ++i;
    return true;
  }
  // Continuation bytes that the lead byte calls for; 0 marks a byte that cannot lead, such as a
  // stray continuation byte or the always overlong C0 and C1.
  const size_t extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return false;
  }
  // For E2 82 AC extra is 2 and the mask 0x1F, so v goes from 0x02 to 0x82 to 0x20AC.
  char32_t v = b & (0x7F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    v = (v << 6) | (n & 0x3F);
  }
  // Indexed by extra, the smallest value that needs that length: E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  const char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (v < least[extra] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
    ++i;
    return false;
  }
  // On failure c keeps its old value, since it is set only on success.
  c = v;
  i += extra + 1;
  return true;
}

size_t encode(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// A byte at a time: faster than appending encode's bytes, in the case
// functions' loops.
void append(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

}  // namespace

bool begins_character(std::string_view s, size_t i) {
  if (i == 0 || i >= s.size() || !is_continuation(s[i])) return true;
  // A continuation byte is inside a character only when the nearest byte
  // before it that is none begins a well-formed sequence reaching past it.
  for (size_t k = 1; k <= 3 && k <= i; ++k) {
    if (is_continuation(s[i - k])) continue;
    size_t end = i - k;
    char32_t c = 0;
    // With E2 82 AC at 0 and i = 2, next moves end to 3, past i, so the answer is false.
    return !next(s, end, c) || end <= i;
  }
  // Only continuation bytes were found in reach, and no sequence of at most four bytes can then
  // cover i.
  return true;
}

size_t find(std::string_view text, std::string_view part, size_t from) {
  // A refused match moves on by one byte, not by the length of part, so an overlapping match is
  // still found.
  for (size_t at = text.find(part, from); at != std::string_view::npos;
       at = text.find(part, at + 1))
    if (begins_character(text, at) && begins_character(text, at + part.size())) return at;
  return std::string_view::npos;
}

}  // namespace utf8
