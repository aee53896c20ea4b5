/*
 * Converts between UTF-16 and UTF-8 one code point at a time, joining surrogate pairs when
 * encoding and splitting them when decoding.
 */
#include "platform/rtl/wide_string.h"

#include "support/pvarn/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void put_utf16(char32_t c, WideString& out) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600 here; its upper ten bits give 0xD83D and its lower ten bits 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

AnsiString UTF8Encode(const WideString& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      // The low surrogate was used up together with the high one, so it is stepped over.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    utf8::append(c, out);
  }
  return AnsiString(std::move(out));
}

WideString UTF8Decode(const AnsiString& s) {
  WideString out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c = 0;
    put_utf16(utf8::next(s, i, c) ? c : kReplacement, out);
  }
  return out;
}
