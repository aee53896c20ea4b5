#include "support/pvarn/letter_case.h"

#include <unicode/uchar.h>

#include <vector>

#include "support/pvarn/utf8.h"

namespace pvarn {

namespace {

char32_t ascii_lower(char32_t c) { return c - 'A' < 26u ? c + ('a' - 'A') : c; }
char32_t ascii_upper(char32_t c) { return c - 'a' < 26u ? c - ('a' - 'A') : c; }

char32_t from_icu(UChar32 c) { return static_cast<char32_t>(c); }
UChar32 to_icu(char32_t c) { return static_cast<UChar32>(c); }

// ASCII without a library call: the letters A-Z and a-z pair up and nothing
// else of it changes, under either mapping and under folding. A text of
// ASCII alone (the common case) is written in place.
template <char32_t (*Ascii)(char32_t), char32_t (*Other)(char32_t)>
std::string map_text(std::string_view text) {
  std::string out(text.size(), '\0');
  size_t i = 0;
  for (; i < text.size() && static_cast<unsigned char>(text[i]) < 0x80; ++i)
    out[i] = static_cast<char>(Ascii(static_cast<unsigned char>(text[i])));
  if (i == text.size()) return out;
  out.resize(i);
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(Ascii(b));
      ++i;
      continue;
    }
    char32_t c = 0;
    if (utf8::next(text, i, c))
      utf8::append(Other(c), out);
    else
      out += static_cast<char>(b);  // moved past this byte alone
  }
  return out;
}

char32_t icu_lower(char32_t c) { return from_icu(u_tolower(to_icu(c))); }
char32_t icu_upper(char32_t c) { return from_icu(u_toupper(to_icu(c))); }
char32_t icu_fold(char32_t c) { return from_icu(u_foldCase(to_icu(c), U_FOLD_CASE_DEFAULT)); }

// Unassigned and private-use code points and surrogates have no case.
UBool collect_folding(const void* context, UChar32 start, UChar32 limit, UCharCategory type) {
  if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE) return true;
  auto* out = static_cast<std::vector<case_folding_t>*>(const_cast<void*>(context));
  for (UChar32 c = start; c < limit; ++c) {
    const char32_t folded = icu_fold(from_icu(c));
    if (folded != from_icu(c)) out->push_back({from_icu(c), folded});
  }
  return true;
}

}  // namespace

char32_t lower_case_of(char32_t c) { return c < 0x80 ? ascii_lower(c) : icu_lower(c); }
char32_t upper_case_of(char32_t c) { return c < 0x80 ? ascii_upper(c) : icu_upper(c); }
char32_t folded_case_of(char32_t c) { return c < 0x80 ? ascii_lower(c) : icu_fold(c); }

std::string lower_case(std::string_view text) { return map_text<ascii_lower, icu_lower>(text); }
std::string upper_case(std::string_view text) { return map_text<ascii_upper, icu_upper>(text); }
std::string folded_case(std::string_view text) { return map_text<ascii_lower, icu_fold>(text); }

std::span<const case_folding_t> code_points_that_fold() {
  static const std::vector<case_folding_t> all = [] {
    std::vector<case_folding_t> found;
    u_enumCharTypes(collect_folding, &found);
    return found;
  }();
  return all;
}

}  // namespace pvarn
