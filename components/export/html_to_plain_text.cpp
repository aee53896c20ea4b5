/*
 * Scans the markup once, byte by byte, with one flag for being inside a tag and one for collecting
 * a reference, and hands each finished reference to decode_entity.
 */
#include "components/export/html_to_plain_text.h"

#include "support/pvarn/utf8.h"

AnsiString decode_entity(const AnsiString& name) {
  if (!name.empty() && name[0] == '#') {
    if (name.size() < 2 || name[1] < '0' || name[1] > '9') return "";
    uint32_t code = 0;
    for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
      code = code * 10 + static_cast<uint32_t>(name[i] - '0');
      if (code > 0x10FFFF) return "";  // no such character; also stops the overflow
    }
    // Surrogate codes are no characters of their own and have no valid UTF-8 form, so they give
    // nothing, as code 0 does.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return "";
    std::string out;
    utf8::append(static_cast<char32_t>(code), out);
    return out;
  }
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  if (name == "nbsp") return " ";
  return "";
}

AnsiString html2plaintext(const AnsiString& html) {
  AnsiString out;
  // Enough for the whole result: a decoded reference is shorter than its source, as "&#233;" takes
  // 6 bytes and yields 2.
  out.reserve(html.size());
  bool in_tag = false;
  bool in_reference = false;
  AnsiString reference;
  for (const char c : html) {
    if (in_tag) {
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      in_tag = true;  // a reference in progress continues after the tag
    } else if (in_reference) {
      if (c == ';') {
        out += decode_entity(reference);
        in_reference = false;
      } else {
        reference += c;
      }
    } else if (c == '&') {
      in_reference = true;
      reference.clear();
    } else {
      out += c;
    }
  }
  return out;
}
