// UTF-8 sequences one code point at a time: the shared step of the case
// functions and the wide-string conversions.
#pragma once

#include <string>

namespace utf8 {

// Reads the code point at s[i] and moves i past it. A malformed or cut-short
// sequence (overlong forms, surrogates and values past U+10FFFF included)
// gives false and moves i by one byte only.
bool next(const std::string& s, size_t& i, char32_t& c);
void append(char32_t c, std::string& out);

}  // namespace utf8
