#include "support/pvarn/caseless_search.h"

#include <algorithm>

#include "support/pvarn/letter_case.h"
#include "support/pvarn/utf8.h"

namespace pvarn {

namespace {

unsigned char byte_of(char c) { return static_cast<unsigned char>(c); }

// The code points that fold to another, ordered by what they fold to.
const std::vector<case_folding_t>& foldings_by_target() {
  static const std::vector<case_folding_t> table = [] {
    const auto all = code_points_that_fold();
    std::vector<case_folding_t> sorted(all.begin(), all.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const case_folding_t& a, const case_folding_t& b) { return a.folded < b.folded; });
    return sorted;
  }();
  return table;
}

// Whether text holds part at i: a byte loop, for the parts of a character
// or two compared here.
bool holds_at(std::string_view text, size_t i, std::string_view part) {
  if (text.size() - i < part.size()) return false;
  for (size_t k = 0; k < part.size(); ++k)
    if (text[i + k] != part[k]) return false;
  return true;
}

std::string encoded(char32_t c) {
  char bytes[4];
  return std::string(bytes, utf8::encode(c, bytes));
}

}  // namespace

caseless_search_t::caseless_search_t(std::string_view pattern) : folded_(folded_case(pattern)) {
  size_t i = 0;
  char32_t first = 0;
  if (utf8::next(folded_, i, first)) {
    first_forms_.push_back(encoded(first));
    const auto& table = foldings_by_target();
    const auto same = std::equal_range(
        table.begin(), table.end(), case_folding_t{first, first},
        [](const case_folding_t& a, const case_folding_t& b) { return a.folded < b.folded; });
    for (auto it = same.first; it != same.second; ++it) first_forms_.push_back(encoded(it->code));
  } else {
    first_forms_.push_back(folded_.substr(0, 1));  // a byte of its own
  }
  for (const std::string& form : first_forms_) first_bytes_[byte_of(form[0])] = true;
}

caseless_search_t::match_t caseless_search_t::find(std::string_view text, size_t from) const {
  size_t end = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (!first_bytes_[byte_of(text[i])]) continue;
    const bool first_fits = std::any_of(first_forms_.begin(), first_forms_.end(),
                                        [&](const std::string& form) { return holds_at(text, i, form); });
    if (first_fits && utf8::begins_character(text, i) && matches_at(text, i, end)) return {i, end};
  }
  return {std::string_view::npos, std::string_view::npos};
}

bool caseless_search_t::matches_at(std::string_view text, size_t i, size_t& end) const {
  const std::string_view want = folded_;
  size_t j = 0;  // in want
  while (j < want.size()) {
    if (i == text.size()) return false;
    const unsigned char b = byte_of(text[i]);
    if (b < 0x80) {
      const char folded = static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
      if (want[j] != folded) return false;
      ++i;
      ++j;
      continue;
    }
    const size_t at = i;
    char32_t c = 0;
    if (!utf8::next(text, i, c)) {  // a byte of its own, folding to itself
      if (byte_of(want[j]) != b) return false;
      ++j;
      continue;
    }
    // A character written as the pattern holds it is folded already
    // (folding twice is folding once); another one is folded here.
    const std::string_view written = text.substr(at, i - at);
    if (holds_at(want, j, written)) {
      j += written.size();
      continue;
    }
    char folded[4];
    const std::string_view folding(folded, utf8::encode(folded_case_of(c), folded));
    if (!holds_at(want, j, folding)) return false;
    j += folding.size();
  }
  end = i;
  return true;
}

}  // namespace pvarn
