#include "components/grid/filter/filter_values.h"

#include <algorithm>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "support/pvarn/letter_case.h"
#include "support/pvarn/utf8.h"

void filter_values_t::insert(int i, AnsiString text, bool hidden, bool unchecked) {
  AnsiString key(pvarn::folded_case(text));
  filter_value_t v{std::move(text), std::move(key), hidden, unchecked};
  if (i == value_count()) {
    values_.push_back(std::move(v));
  } else {
    values_.insert(values_.begin() + i, std::move(v));
  }
  invalidate();
}

void filter_values_t::move(int from, int to) {
  filter_value_t v = std::move(values_[static_cast<size_t>(from)]);
  values_.erase(values_.begin() + from);
  values_.insert(values_.begin() + to, std::move(v));
  invalidate();
}

void filter_values_t::clear() {
  values_.clear();
  index_.clear();
  flags_ &= static_cast<uint8_t>(~(filter_on | index_valid));
}

bool filter_values_t::matches_all(const AnsiString& mask) {
  return mask.IsEmpty() || mask == "*";
}

void filter_values_t::set_mask(const AnsiString& mask) {
  if (mask == mask_ || (matches_all(mask) && matches_all(mask_))) return;
  matcher_.Pattern(mask);
  try {
    matcher_.Compile(true);
  } catch (...) {
    matcher_.Pattern(mask_);
    throw;
  }
  mask_ = mask;
  star_.compile(mask);
  if (matches_all(mask)) {
    flags_ |= match_all;
  } else {
    flags_ &= static_cast<uint8_t>(~match_all);
  }
  invalidate();
  changed();
}

void filter_values_t::set_filter_on(bool b) {
  if (is_filter_on() == b) return;
  flags_ = b ? (flags_ | filter_on) : (flags_ & static_cast<uint8_t>(~filter_on));
  changed();
}

void filter_values_t::set_inverted(bool b) {
  if (is_inverted() == b) return;
  flags_ = b ? (flags_ | inverted) : (flags_ & static_cast<uint8_t>(~inverted));
  invalidate();
  changed();
}

namespace {

constexpr size_t npos = std::string_view::npos;

// Keys are UTF-8 read character by character: a well-formed sequence, or
// else one byte alone.
bool well_formed(std::string_view s) {
  char32_t c = 0;
  for (size_t i = 0; i < s.size();)
    if (!utf8::next(s, i, c)) return false;
  return true;
}

size_t multibyte_char_end(std::string_view key, size_t pos) {
  char32_t c = 0;
  utf8::next(key, pos, c);
  return pos;
}

// The end of the character at key[pos].
size_t char_end(std::string_view key, size_t pos) {
  return static_cast<unsigned char>(key[pos]) < 0x80 ? pos + 1 : multibyte_char_end(key, pos);
}

size_t multibyte_char_start(std::string_view key, size_t pos, size_t end) {
  for (size_t width = 2; width <= 4 && end - pos >= width; ++width) {
    size_t i = end - width;
    char32_t c = 0;
    if (utf8::next(key.substr(0, end), i, c) && i == end) return end - width;
  }
  return end - 1;  // a stray continuation byte
}

// The start of the character that ends at end (where one ends), no
// earlier than pos (where one starts).
size_t char_start(std::string_view key, size_t pos, size_t end) {
  const bool continues = (static_cast<unsigned char>(key[end - 1]) & 0xC0) == 0x80;
  return continues ? multibyte_char_start(key, pos, end) : end - 1;
}

// The end of piece matched at pos in key, or npos. Positions are where
// characters start; a plain character of the (well-formed) piece matches
// the same bytes, which are then one character of the key.
size_t piece_end(std::string_view key, size_t pos, std::string_view piece) {
  for (const char p : piece) {
    if (pos >= key.size()) return npos;
    if (p != '?') {
      if (key[pos++] != p) return npos;
      continue;
    }
    pos = char_end(key, pos);
  }
  return pos;
}

// The end of piece's leftmost match in key from pos on, or npos. A match
// that starts further right ends further right, so the leftmost is best.
// A piece that starts with a plain character is found only where a
// character starts.
size_t find_piece_end(std::string_view key, size_t pos, std::string_view piece) {
  const size_t q = piece.find('?');
  if (q == npos) {
    const size_t at = key.find(piece, pos);
    return at == npos ? npos : at + piece.size();
  }
  // Find the plain head first, then check the rest.
  const std::string_view head = piece.substr(0, q);
  for (size_t p = head.empty() ? pos : key.find(head, pos); p < key.size();
       p = head.empty() ? char_end(key, p) : key.find(head, p + 1)) {
    if (const size_t end = piece_end(key, p, piece); end != npos) return end;
  }
  return npos;
}

// Whether piece matches the end of key, starting at or after pos, read
// backwards character by character.
bool tail_matches(std::string_view key, size_t pos, std::string_view piece) {
  size_t end = key.size();
  for (size_t i = piece.size(); i-- > 0;) {
    if (piece[i] != '?') {
      if (end == pos || key[end - 1] != piece[i]) return false;
      --end;
      continue;
    }
    if (end == pos) return false;
    end = char_start(key, pos, end);
  }
  return true;
}

}  // namespace

void filter_values_t::star_pattern_t::compile(const AnsiString& mask) {
  pieces.clear();
  const std::string folded = pvarn::folded_case(mask);
  usable = folded.find('[') == std::string::npos && well_formed(folded);
  if (!usable) return;
  exact = folded.find('*') == std::string::npos;
  anchored_start = folded.empty() || folded.front() != '*';
  anchored_end = folded.empty() || folded.back() != '*';
  std::string piece;
  for (size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] != '*') {
      piece += folded[i];
      continue;
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    piece.clear();
    // A run of stars is one star; a '?' after it is one character.
    while (i + 1 < folded.size() && folded[i + 1] == '*') ++i;
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  if (!anchored_end && !folded.empty() && pieces.empty()) anchored_start = false;
}

bool filter_values_t::star_pattern_t::match(std::string_view key) const {
  if (exact) return pieces.empty() ? key.empty() : piece_end(key, 0, pieces.front()) == key.size();
  size_t first = 0;
  size_t last = pieces.size();
  size_t pos = 0;
  if (anchored_start && first < last) {
    pos = piece_end(key, 0, pieces[first++]);
    if (pos == npos) return false;
  }
  std::string_view tail;
  if (anchored_end && first < last) tail = pieces[--last];
  for (size_t i = first; i < last; ++i) {
    pos = find_piece_end(key, pos, pieces[i]);
    if (pos == npos) return false;
  }
  return tail_matches(key, pos, tail);
}

bool filter_values_t::mask_matches(const AnsiString& key) const {
  if (star_.usable) return star_.match(std::string_view(key.data(), key.size()));
  return matcher_.MatchFolded(key);
}

bool filter_values_t::build_index() {
  index_.clear();
  flags_ |= index_valid;
  const bool all = matches_all(mask_);
  flags_ = all ? (flags_ | match_all) : (flags_ & static_cast<uint8_t>(~match_all));
  if (all) return false;
  const bool inv = is_inverted();
  index_.reserve(values_.size());
  for (size_t i = 0; i < values_.size(); ++i) {
    if (mask_matches(values_[i].key) != inv) index_.push_back(static_cast<int32_t>(i));
  }
  return true;
}

bool filter_values_t::shows_index() {
  if (!is_filter_on() || matches_all(mask_)) return false;
  if (!(flags_ & index_valid)) build_index();
  return true;
}

int filter_values_t::shown_count() {
  return shows_index() ? static_cast<int>(index_.size()) : value_count();
}

int filter_values_t::value_of(int position) {
  return shows_index() ? index_.at(static_cast<size_t>(position)) : position;
}

int filter_values_t::position_of(int value) {
  if (!shows_index()) return value;
  auto it = std::lower_bound(index_.begin(), index_.end(), value);
  return it != index_.end() && *it == value ? static_cast<int>(it - index_.begin()) : -1;
}

int filter_values_t::find_prefix(const AnsiString& text, int start) {
  const int count = shown_count();
  if (start < -count || start >= count) {
    const AnsiString value = IntToStr(start);
    const TVarRec args[] = {value.c_str(), "start", "find_prefix"};
    throw EOLAPOutOfRange(ERR_ARG_RANGE, args, 2);
  }
  if (start < 0) start += count;
  TWildcardMatch prefix;
  prefix.Pattern(text + "*");
  for (int p = start; p < count; ++p) {
    if (prefix.MatchFolded(values_[static_cast<size_t>(value_of(p))].key)) return p;
  }
  return -1;
}

void filter_values_t::invalidate() {
  flags_ &= static_cast<uint8_t>(~index_valid);
  index_.clear();
}

void filter_values_t::changed() {
  if (on_change) on_change(0);
}
