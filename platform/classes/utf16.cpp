/*
 * Converts between UTF-16 units and UTF-8 bytes one code point at a time, writing U+FFFD for what
 * does not decode, so malformed text never stops a conversion.
 */
#include "platform/classes/utf16.h"

namespace {

void put_utf8(AnsiString& out, char32_t c) {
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

}  // namespace

AnsiString Utf16ToUtf8(const std::u16string& units) {
  AnsiString out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    put_utf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(const AnsiString& text) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    char32_t c = s[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Tested before the continuation bytes are read, so a sequence cut short by the end of the
    // text is not read past it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < n;
    if (ok && extra > 0) {
      // Drops the length marker from the lead byte: 0xE2 leaves 2, and E2 82 AC becomes 0x20AC.
      c &= 0x3F >> extra;
      for (int k = 1; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) ok = false;
        c = (c << 6) | (s[i + k] & 0x3F);
      }
      // Refuses overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
      static constexpr char32_t min_of[] = {0, 0x80, 0x800, 0x10000};
      if (c < min_of[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) ok = false;
    }
    if (!ok) {
      out += u'\xFFFD';
      // Skips one byte, not the claimed length, so a valid character after a broken lead byte is
      // still decoded.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}
