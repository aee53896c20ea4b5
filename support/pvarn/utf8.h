// UTF-8 sequences one code point at a time: the shared step of the case
// functions and the wide-string conversions.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

// Reads the code point at s[i] (i < s.size()) and moves i past it. A
// malformed or cut-short sequence (overlong forms, surrogates, values past
// U+10FFFF and bytes F5-FF included) gives false and moves i by one byte
// only: that byte stands alone.
bool next(std::string_view s, size_t& i, char32_t& c);
void append(char32_t c, std::string& out);

}  // namespace utf8
