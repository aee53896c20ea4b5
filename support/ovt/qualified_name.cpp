/*
 * Splits a name such as a::bc into components and keeps them as one tagged string. Byte 2 precedes
 * each scope and byte 1 the final name, so a::bc is held as 2 a 1 bc. lengths_ has one byte per
 * component that counts its tag, here 2 and 3, and name_offset_ is 3, just after the name's tag.
 * parse fills these fields, and text, prefix and join cut and paste by them, so they must change
 * together.
 */
#include "support/ovt/qualified_name.h"

#include <algorithm>

namespace ovt {
namespace {

constexpr char kScopeTag = 2;
constexpr char kNameTag = 1;

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when all n characters form one identifier of an allowed length.
bool whole_identifier(const char* chars, int n) {
  return n <= qualified_name::max_component && qualified_name::identifier_length(chars, n) == n;
}

}  // namespace

int qualified_name::identifier_length(const char* chars, int n) {
  // The run stops at the first character that does not fit: "ab-c" gives 2 and "9a" gives 0.
  if (n <= 0 || !is_letter(chars[0])) return 0;
  int i = 1;
  while (i < n && (is_letter(chars[i]) || is_digit(chars[i]))) ++i;
  return i;
}

void qualified_name::clear() {
  encoded_.clear();
  lengths_.clear();
  name_offset_ = 0;
  flags_ = 0;
}

void qualified_name::parse(const std::string& text, unsigned options) {
  clear();
  if (text.empty()) return;
  if (options & from_encoded)
    parse_encoded(text);
  else
    parse_text(text, options);
}

void qualified_name::parse_text(const std::string& text, unsigned options) {
  bool scope_name = (options & scope_only) != 0;
  size_t pos = 0;
  if (text.compare(0, 2, "::") == 0) {
    flags_ |= absolute;
    pos = 2;
  }
  size_t last_tag = 0;
  bool first = true;
  for (;;) {
    const size_t sep = text.find("::", pos);
    const size_t end = sep == std::string::npos ? text.size() : sep;
    const int candidate = static_cast<int>(std::min<size_t>(end - pos, INT_MAX));
    const int c = identifier_length(text.data() + pos, candidate);
    if (c > max_component) {
      // Its length byte would read as negative: the whole name is invalid.
      encoded_.clear();
      break;
    }
    if (c > 0) {
      // Every component enters as a scope; which one is the name is known only after the loop, so
      // last_tag remembers the place of the latest.
      last_tag = encoded_.size();
      encoded_ += kScopeTag;
      encoded_.append(text, pos, c);
      lengths_ += static_cast<char>(c + 1);
      // Parsing ends at the first character that fits no identifier, so "a b" gives a and the rest
      // is ignored.
      if (c < candidate || sep == std::string::npos) break;
      pos = sep + 2;
      first = false;
      continue;
    }
    // A separator with no identifier after it, as in "a::", makes the text a pure scope or
    // invalid, depending on the options.
    if (!first) {
      if (options & allow_scope_suffix)
        scope_name = true;
      else
        encoded_.clear();
    }
    break;
  }
  if (encoded_.empty()) {
    clear();
    return;
  }
  // With scope_only all components stay scopes and a bare name tag is added: a::b becomes 2 a 2 b
  // 1.
  if (scope_name) {
    encoded_ += kNameTag;
    name_offset_ = static_cast<int32_t>(encoded_.size());
  } else {
    flags_ |= named;
    encoded_[last_tag] = kNameTag;
    name_offset_ = static_cast<int32_t>(last_tag + 1);
  }
  if (encoded_[0] == kScopeTag) flags_ |= scoped;
}

void qualified_name::parse_encoded(const std::string& data) {
  if (data[0] != kScopeTag && data[0] != kNameTag) return;
  size_t pos = 0;
  while (pos < data.size() && data[pos] == kScopeTag) {
    size_t end = pos + 1;
    while (end < data.size() && data[end] != kScopeTag && data[end] != kNameTag) ++end;
    const int n = static_cast<int>(std::min<size_t>(end - pos - 1, INT_MAX));
    if (n == 0 || !whole_identifier(data.data() + pos + 1, n)) {
      clear();
      return;
    }
    lengths_ += static_cast<char>(n + 1);
    pos = end;
  }
  if (!lengths_.empty()) flags_ |= scoped;
  if (pos == data.size()) {
    encoded_ = data;
    name_offset_ = static_cast<int32_t>(data.size());
    return;
  }
  const size_t rest = data.size() - pos - 1;
  if (rest > static_cast<size_t>(max_component) ||
      !whole_identifier(data.data() + pos + 1, static_cast<int>(rest))) {
    clear();
    return;
  }
  flags_ |= named;
  lengths_ += static_cast<char>(rest + 1);
  encoded_ = data;
  name_offset_ = static_cast<int32_t>(pos + 1);
}

std::string qualified_name::text(int first, int last) const {
  const int n = count();
  first = std::clamp(first, 0, n);
  last = std::clamp(last, 0, n);
  if (first >= last) return {};
  std::string out;
  if (first == 0 && is_absolute()) out = "::";
  size_t pos = 0;
  for (int i = 0; i < last; ++i) {
    const size_t len = static_cast<unsigned char>(lengths_[i]);
    if (i >= first) {
      if (i > first) out += "::";
      out.append(encoded_, pos + 1, len - 1);
    }
    pos += len;
  }
  return out;
}

std::string qualified_name::prefix(bool encoded, int count) const {
  if (empty()) return {};
  // A negative count takes all scopes without the name; otherwise count is the index of the last
  // component taken, so 0 gives one component.
  int n = count < 0 ? this->count() - (is_named() ? 1 : 0) : count + 1;
  n = std::clamp(n, 0, this->count());
  if (!encoded) return text(0, n);
  size_t bytes = 0;
  for (int i = 0; i < n; ++i) bytes += static_cast<unsigned char>(lengths_[i]);
  return encoded_.substr(0, bytes);
}

void qualified_name::join(const qualified_name& other) {
  if (empty() || other.empty()) return;
  // The final name and its tag give way to the whole of other: a::b joined with c::d gives
  // a::c::d, with name_offset_ 3 - 1 + 3 = 5. other must be a different object, since this string
  // is cut before other's is appended.
  encoded_.resize(static_cast<size_t>(name_offset_ - 1));
  if (is_named()) lengths_.pop_back();
  encoded_ += other.encoded_;
  lengths_ += other.lengths_;
  name_offset_ = name_offset_ - 1 + other.name_offset_;
  // A leading :: of other is dropped; this name alone decides whether the result is absolute.
  flags_ = (flags_ & absolute) | ((flags_ | other.flags_) & scoped) | (other.flags_ & named);
}

}  // namespace ovt
