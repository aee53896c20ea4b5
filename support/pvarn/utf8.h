// UTF-8 sequences one code point at a time: the shared step of the case
// functions, the wide-string conversions and the text searches.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

// Reads the code point at s[i] (i < s.size()) and moves i past it. A
// malformed or cut-short sequence (overlong forms, surrogates, values past
// U+10FFFF and bytes F5-FF included) gives false and moves i by one byte
// only: that byte stands alone.
bool next(std::string_view s, size_t& i, char32_t& c);
// Writes the sequence of c (at most four bytes) to out; its length.
size_t encode(char32_t c, char* out);
void append(char32_t c, std::string& out);

// Whether a character of s begins at s[i] (i <= s.size(); the end counts):
// looks back at most three bytes.
bool begins_character(std::string_view s, size_t i);
// The first place at or after from where part is found as whole characters
// of text (beginning and ending where characters of text do), or npos. A
// byte that begins no well-formed sequence is found only where it stands
// alone, never inside a well-formed character.
size_t find(std::string_view text, std::string_view part, size_t from = 0);

}  // namespace utf8
