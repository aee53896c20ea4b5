// Letters of Greek, Cyrillic and Turkish text that comparing without case
// takes alike or keeps apart, for the tests of every matcher that ignores
// case: what a user typed, a word, and whether the word begins with what
// was typed, ignoring case. No word holds a negative example's letters
// anywhere, so a search for them inside the word finds nothing either.
#pragma once

#include <cstddef>
#include <string>

namespace case_examples {

struct example_t {
  const char* typed;
  const char* word;
  bool alike;
};

inline constexpr example_t kExamples[] = {
    {"Ά", "άλφα", true},  // accented Greek
    {"ΈΉΊΌΎΏ", "έήίόύώ", true},
    {"έήίόύώ", "ΈΉΊΌΎΏ", true},
    {"ґ", "Ґанок", true},  // Cyrillic past U+045F
    {"ӘҚҮӨ", "әқүөң", true},
    {"ı", "İstanbul", false},  // dotless and dotted i stay apart from i and I
    {"i", "İstanbul", false},
    {"İ", "istanbul", false},
    {"ı", "Irmak", false},
    {"I", "ılık", false},
    {"ς", "Σοφία", true},  // final sigma
    {"σ", "ςσ", true},
    {"ΟΔΟΣ", "οδος", true},
    {"µ", "μέτρο", true},  // the micro sign and mu
    {"µ", "Μ", true},
    {"ſ", "Sand", true},  // long s
    {"ſ", "sand", true},
    {"ẞ", "ßig", true},  // capital sharp s: simple folding keeps one letter
    {"ẞ", "ss", false},
    {"ss", "ß", false},
    {"a", "ä", false},  // no accent is dropped
};

// The first n characters (code points) of a UTF-8 text.
inline std::string leading(const std::string& text, size_t n) {
  size_t end = 0;
  for (size_t k = 0; k < n && end < text.size(); ++k) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

// The number of characters of a well-formed UTF-8 text.
inline size_t length(const std::string& text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace case_examples
