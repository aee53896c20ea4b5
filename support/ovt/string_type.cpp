/*
 * Implements the two text types on raw record bytes. The char type works within a capacity: it
 * cuts long input, pads short input with zeros and stops reading at a NUL or the capacity,
 * whichever comes first. The string_ptr type stores bare pointers, so copying shares the text and
 * the pointed-to characters must outlive the record. Comparison between the two kinds goes through
 * compare_text, which gives both the same byte order.
 */
#include "support/ovt/string_type.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

namespace ovt {
namespace {

// strncmp, or its ASCII case-insensitive form; the difference of the first
// unequal bytes (as unsigned characters), 0 when the first n agree.
int compare_chars(const char* a, const char* b, int n, bool ignore_case) {
  for (int i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    if (ignore_case) {
      // Only the ASCII letters fold. Comparing "a" with "B" gives 97 - 98 = -1 when case is
      // ignored, but 97 - 66 = 31 otherwise.
      if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
      if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    }
    if (ca != cb) return ca - cb;
    // Both texts ended together, so whatever lies behind the NUL does not count.
    if (ca == 0) return 0;
  }
  return 0;
}

const char* load_ptr(const void* values, int i) {
  const char* p;
  // The pointer may lie unaligned in the record, so it is copied out bytewise instead of being
  // dereferenced in place.
  std::memcpy(&p, static_cast<const char*>(values) + i * sizeof p, sizeof p);
  return p;
}

// strcmp order of a text (null reads as empty) against a character array of
// the given capacity: -1, 0 or +1.
int compare_text(const char* text, const char* chars, int capacity) {
  if (!text) text = "";
  for (int i = 0;; ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    // The end of the array reads as a NUL. A three-character array holding "abc" with no
    // terminator thus equals the text "abc": at i = 3 both sides are 0.
    const unsigned char b = i < capacity ? static_cast<unsigned char>(chars[i]) : 0;
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// Capacity of a character array as callers pass it (0 taken as 1).
int capacity(int count) {
  return std::max(count, 1);
}

}  // namespace

int SStringType::compare(const SScalarDesc& other, const void* mine, int a, const void* theirs,
                         int b, int modifiers) const {
  if (other.scalar_id() != id_char && other.scalar_id() != id_byte)
    throw_incompatible(scalar_id(), other.scalar_id());
  const int r = compare_chars(static_cast<const char*>(mine), static_cast<const char*>(theirs),
                              std::min(a, b), (modifiers & cmp_abs) != 0);
  // Equal characters still leave the capacities to decide: "ab" in arrays of 4 and 8 gives 4 - 8 =
  // -4.
  return r ? r : a - b;
}

void* SStringType::convert(const SScalarDesc& source, void* dest, int a, const void* src,
                           int b) const {
  char* d = static_cast<char*>(dest);
  a = capacity(a);
  // The number of characters to take, with one place kept for the NUL. Capacity 5 and 10 source
  // characters give k = 4; capacity 10 and 3 give k = 3. Bytes behind d[k] are not touched in the
  // char and byte cases.
  const int k = std::max(0, std::min(b, a - 1));
  switch (source.scalar_id()) {
    case id_char:
      d[k] = 0;
      std::strncpy(d, static_cast<const char*>(src), static_cast<size_t>(k));
      break;
    case id_byte:
      d[k] = 0;
      // Bytes are copied as they are, so a zero among them does not stop the copy as it does for
      // char.
      std::memcpy(d, src, static_cast<size_t>(k));
      break;
    case id_string_ptr:
      if (b == 1) {
        // A null pointer converts to the empty text, and strncpy zeroes the rest of the array.
        const char* text = load_ptr(src, 0);
        std::strncpy(d, text ? text : "", static_cast<size_t>(a));
      }
      break;
    default:
      throw_incompatible(scalar_id(), source.scalar_id());
  }
  return dest;
}

int SStringType::from_string(void* dest, int a, const char* text, int length) const {
  if (!text) return 0;
  char* d = static_cast<char*>(dest);
  const int k = std::max(0, std::min(length, capacity(a) - 1));
  // As strncpy with its padding, and the text's length known on the way.
  const std::size_t n = strnlen(text, static_cast<size_t>(k));
  std::memcpy(d, text, n);
  // Clears from the end of the text through d[k], which also writes the terminator. For "ab" with
  // length 5 and capacity 8, k = 5 and n = 2, so the four bytes d[2] to d[5] become 0.
  std::memset(d + n, 0, static_cast<size_t>(k) + 1 - n);
  return static_cast<int>(n);
}

std::string SStringType::to_string(const void* values, int a) const {
  const char* p = static_cast<const char*>(values);
  // The array may be full and have no NUL, so the search for the end is bounded by the capacity.
  return std::string(p, strnlen(p, static_cast<size_t>(capacity(a))));
}

void* SStringType::fill(void* values, int a, int mode) const {
  if (mode != fill_zero && mode != fill_min && mode != fill_max) return nullptr;
  char* p = static_cast<char*>(values);
  a = capacity(a);
  // Bytes compare as unsigned, so 0xFF sorts above any other character. A maximum for capacity 4
  // is FF FF FF 00, still terminated.
  std::memset(p, mode == fill_max ? 0xFF : 0, static_cast<size_t>(a - 1));
  p[a - 1] = 0;
  return values;
}

void SStringType::assign(void* dest, int a, const void* src) const {
  // A null source leaves the destination as it was, rather than making it empty.
  if (!src) return;
  char* d = static_cast<char*>(dest);
  a = capacity(a);
  d[a - 1] = 0;
  std::strncpy(d, static_cast<const char*>(src), static_cast<size_t>(a - 1));
}

std::istream& SStringType::read(std::istream& in, void* values, int a) const {
  // Takes at most capacity - 1 characters and adds a NUL. The blank that ends the value stays in
  // the stream, and newlines do not end it. If a blank comes first, nothing is extracted and the
  // stream's failbit is set.
  return in.get(static_cast<char*>(values), capacity(a), ' ');
}

std::ostream& SStringType::print(std::ostream& out, const void* values, int a) const {
  const char* p = static_cast<const char*>(values);
  // write() is unformatted, so a field width set on the stream has no effect.
  return out.write(p, static_cast<std::streamsize>(strnlen(p, static_cast<size_t>(capacity(a)))));
}

bool SStringType::is_blank(const void* values, int) const {
  return *static_cast<const char*>(values) == 0;
}

int SStringPtrType::compare(const SScalarDesc& other, const void* mine, int n, const void* theirs,
                            int m, int) const {
  // One pointer may meet a character array; otherwise both sides must be string pointers in equal
  // number. The modifiers are ignored, so case always matters here.
  if (other.scalar_id() == id_char && n == 1)
    return compare_text(load_ptr(mine, 0), static_cast<const char*>(theirs), capacity(m));
  if (other.scalar_id() != id_string_ptr || n != m)
    throw_incompatible(scalar_id(), other.scalar_id());
  for (int i = 0; i < n; ++i) {
    const char* a = load_ptr(mine, i);
    const char* b = load_ptr(theirs, i);
    // Identical pointers, two nulls included, are equal without reading the text.
    if (a == b) continue;
    // The other side is NUL-terminated too, so INT32_MAX merely switches the capacity limit off.
    if (const int r = compare_text(a, b ? b : "", INT32_MAX)) return r;
  }
  return 0;
}

void* SStringPtrType::convert(const SScalarDesc& source, void* dest, int n, const void* src,
                              int m) const {
  if (source.scalar_id() != id_string_ptr || n != m)
    throw_incompatible(scalar_id(), source.scalar_id());
  std::memmove(dest, src, static_cast<size_t>(n) * sizeof(const char*));
  return dest;
}

std::string SStringPtrType::to_string(const void* values, int) const {
  const char* p = load_ptr(values, 0);
  // Text output distinguishes null from empty, although comparison and is_blank treat them alike.
  return p ? p : "<NULL>";
}

void* SStringPtrType::fill(void* values, int count, int mode) const {
  if (mode != fill_zero && mode != fill_min && mode != fill_max) return nullptr;
  // All three modes store null pointers, as there is no text to point at for a minimum or maximum.
  std::memset(values, 0, static_cast<size_t>(count) * sizeof(const char*));
  return values;
}

bool SStringPtrType::is_blank(const void* values, int count) const {
  for (int i = 0; i < count; ++i) {
    const char* p = load_ptr(values, i);
    if (p && *p) return false;
  }
  return true;
}

}  // namespace ovt
