// Token replacement in DOH strings, optionally restricted to whole
// identifiers and to text outside quoted sections.
#include "support/doh/doh_string.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace doh_detail;

namespace {

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct matcher {
  const char* text;
  int length;
  const char* token;
  int token_length;
  int flags;

  bool starts_identifier(int at) const { return at == 0 || !is_id_char(text[at - 1]); }
  bool ends_identifier(int at) const {
    const int end = at + token_length;
    return end >= length || !is_id_char(text[end]);
  }

  // The first flag found set decides: with the end flag set, the beginning of the identifier is
  // not looked at, whatever the other flags say.
  bool accepts(int at) const {
    if (flags & DOH_REPLACE_ID_END) return ends_identifier(at);
    if (flags & DOH_REPLACE_ID_BEGIN) return starts_identifier(at);
    if (flags & DOH_REPLACE_ID) return starts_identifier(at) && ends_identifier(at);
    return true;
  }

  // The first accepted occurrence at or after `from`, or -1.
  int find(int from) const {
    for (int at = from; at + token_length <= length; ++at) {
      if (std::memcmp(text + at, token, token_length) == 0 && accepts(at)) return at;
    }
    return -1;
  }
};

int next_quote(const char* text, int length, int from) {
  for (int i = from; i < length; ++i)
    if (text[i] == '"' || text[i] == '\'') return i;
  return -1;
}

// The closing quote of the section opened at `open`; `open` itself when an
// unescaped line feed comes first; -1 when the section never closes.
int quote_end(const char* text, int length, int open) {
  // Only the same character closes the section, so an apostrophe between double quotes is passed
  // over.
  const char quote = text[open];
  for (int i = open + 1; i < length; ++i) {
    if (text[i] == '\\') {
      // Steps over the escaped character, so an escaped quote does not close the section and an
      // escaped line feed does not end the search.
      ++i;
    } else if (text[i] == quote) {
      return i;
    } else if (text[i] == '\n') {
      return open;
    }
  }
  return -1;
}

}  // namespace

int doh_detail::string_replace(DOH* p, const char* token, const char* replacement, int flags) {
  doh_string_data* s = string_data(p);
  s->hash_key = -1;
  const int token_length = static_cast<int>(std::strlen(token));
  // An empty token would match at every position without moving `from` on, and the search loop
  // would not end.
  if (token_length == 0) return 0;
  const matcher m{s->text, s->length, token, token_length, flags};

  std::vector<int> found;
  int from = 0;
  while (true) {
    const int at = m.find(from);
    if (at < 0) break;
    if (flags & DOH_REPLACE_NOQUOTE) {
      int inside_end = -1;
      // Walks the quoted sections that open between `from` and the match. With token a in the text
      // a "a" a, the match at 3 lies between the quotes at 2 and 4, so the search resumes at 5 and
      // two matches remain. A quote cut off by a line feed yields its own position, which is below
      // `at`, and so counts as an ordinary character.
      for (int q = next_quote(s->text, s->length, from); q >= 0 && q < at;) {
        const int end = quote_end(s->text, s->length, q);
        if (end < 0) return 0;  // an unclosed quote: leave the text alone
        if (at < end) {
          inside_end = end;
          break;
        }
        q = next_quote(s->text, s->length, end + 1);
      }
      if (inside_end >= 0) {
        from = inside_end + 1;
        continue;
      }
    }
    found.push_back(at);
    from = at + token_length;
    if (flags & DOH_REPLACE_FIRST) break;
  }
  if (found.empty()) return 0;

  const int replacement_length = static_cast<int>(std::strlen(replacement));
  // Computed in 64 bits so that growth cannot wrap: length 5 with two matches, a 1-byte token and
  // a 3-byte replacement gives 5 + 2 * 2 = 9. INT32_MAX itself is refused because the terminator
  // needs one byte more.
  const long long grown =
      static_cast<long long>(s->length) +
      static_cast<long long>(found.size()) * (replacement_length - token_length);
  if (grown >= INT32_MAX) throw std::bad_alloc();
  const int old_length = s->length;
  const int new_length = static_cast<int>(grown);

  // Built apart from `text`, because the matches are offsets into the old text and must stay valid
  // until the last piece is copied.
  std::string result;
  result.reserve(new_length);
  int copied = 0;
  for (int at : found) {
    result.append(s->text + copied, at - copied);
    result.append(replacement, replacement_length);
    copied = at + token_length;
  }
  result.append(s->text + copied, old_length - copied);

  if (new_length >= s->capacity) {
    int capacity = s->capacity;
    while (capacity <= new_length) capacity = doubled(capacity);
    reserve_text(s, capacity);
  }
  std::memcpy(s->text, result.data(), new_length);
  s->length = new_length;
  s->text[new_length] = '\0';
  const int change = new_length - old_length;
  // A position before both the old and the new end stays put, while one at the old end moves with
  // it: when the length goes from 5 to 9, position 5 becomes 9 and position 3 stays 3.
  if (s->position >= std::min(old_length, new_length))
    s->position = std::clamp(s->position + change, 0, new_length);
  return static_cast<int>(found.size());
}
