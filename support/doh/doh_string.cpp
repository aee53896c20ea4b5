// The "String" type: a growable byte string that is also a file with a
// position and a line counter, and a sequence of characters.
#include "support/doh/doh_string.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace doh_detail;

namespace {

// Implements the String type as a byte buffer with a length, a read and write position, a line
// counter and a cached hash, and plugs its functions into the type tables near the end.
// Constructors go through new_string and growth through reserve_text, which may move the buffer.
// The text is kept ended by a NUL just after its length, and a change to it resets hash_key to -1.
// Insertions and deletions before the position shift it and the line count, so both still fit the
// same character.
extern const doh_type_info string_type;

int count_newlines(const char* text, int n) {
  return static_cast<int>(std::count(text, text + n, '\n'));
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Sum of two lengths, refused past INT_MAX.
int length_sum(int a, int b) {
  // Stops one short of INT_MAX, so a caller can still add 1 for the terminating NUL.
  if (b > INT_MAX - 1 - a) throw std::bad_alloc();
  return a + b;
}

DOH* new_string(const char* text, int length, int capacity) {
  auto* s = new doh_string_data{nullptr, 1, capacity, length, -1, length, nullptr};
  try {
    s->text = static_cast<char*>(checked_malloc(capacity));
    if (length > 0) std::memcpy(s->text, text, length);
    s->text[length] = '\0';
    return doh_obj_malloc(&string_type, s);
  } catch (...) {
    std::free(s->text);
    delete s;
    throw;
  }
}

DOH* string_copy_of(const char* text, int length) {
  return new_string(text, length, std::max(16, length_sum(length, 1)));
}

// Growing the buffer frees it, so a text taken from it must be copied first.
bool in_buffer(const doh_string_data* s, const void* text) {
  const auto t = reinterpret_cast<uintptr_t>(text);
  const auto b = reinterpret_cast<uintptr_t>(s->text);
  return t >= b && t < b + static_cast<uintptr_t>(s->capacity);
}

void* string_data_slot(DOH* p) {
  doh_string_data* s = string_data(p);
  s->text[s->length] = '\0';
  return s->text;
}

DOH* string_str(DOH* p) {
  doh_string_data* s = string_data(p);
  return string_copy_of(s->text, s->length);
}

int string_len(DOH* p) {
  return string_data(p)->length;
}

int string_hashval(DOH* p) {
  doh_string_data* s = string_data(p);
  if (s->hash_key >= 0) return s->hash_key;
  uint32_t h = 0;
  // Only the first 50 bytes count, so longer strings with the same start share a hash. Each step
  // multiplies by 32: "ab" gives 97 * 32 + 98 = 3202. The mask keeps the result at 0 or above,
  // leaving -1 free to mean not computed.
  const int n = std::min(s->length, 50);
  for (int i = 0; i < n; ++i)
    h = h * 32 + static_cast<uint32_t>(static_cast<signed char>(s->text[i]));
  s->hash_key = static_cast<int>(h & 0x7FFFFFFF);
  return s->hash_key;
}

int string_cmp(DOH* a, DOH* b) {
  const doh_string_data* x = string_data(a);
  const doh_string_data* y = string_data(b);
  const int n = std::min(x->length, y->length);
  for (int i = 0; i < n; ++i) {
    // Bytes compare as signed, so 0x80 and above sort before ASCII. When one string is the start
    // of the other, the shorter comes first.
    const auto cx = static_cast<signed char>(x->text[i]);
    const auto cy = static_cast<signed char>(y->text[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return x->length == y->length ? 0 : (x->length < y->length ? -1 : 1);
}

DOH* string_copy(DOH* p) {
  doh_string_data* s = string_data(p);
  DOH* copy = new_string(s->text, s->length, s->capacity);
  doh_string_data* c = string_data(copy);
  c->position = s->position;
  c->line = s->line;
  c->file = s->file;
  doh_incref(c->file);
  return copy;
}

void string_clear(DOH* p) {
  doh_string_data* s = string_data(p);
  s->length = 0;
  s->position = 0;
  s->line = 1;
  s->hash_key = -1;
  s->text[0] = '\0';
}

int string_dump(DOH* p, DOH* file) {
  doh_string_data* s = string_data(p);
  int written = 0;
  while (written < s->length) {
    const int n = doh_write(file, s->text + written, s->length - written);
    if (n < 0) return n;
    if (n == 0) return -1;  // no progress: the file refuses the data
    written += n;
  }
  return written;
}

void string_del(DOH* p) {
  doh_string_data* s = string_data(p);
  doh_delete(s->file);
  std::free(s->text);
  delete s;
}

void string_append(DOH* p, const char* text, int length) {
  doh_string_data* s = string_data(p);
  const int old_length = s->length;
  const int new_length = length_sum(old_length, length);
  // Growth starts slightly before the buffer is full. With capacity 16 and length 10, 3 more bytes
  // fit, while 4 give 15 >= 15 and double the buffer; 100 more give 112, as 32 would not be
  // enough.
  if (new_length + 1 >= s->capacity - 1) {
    int capacity = doubled(s->capacity);
    if (capacity <= new_length + 1) capacity = length_sum(new_length, 2);
    reserve_text(s, capacity);
  }
  std::memmove(s->text + old_length, text, length);
  s->length = new_length;
  s->text[new_length] = '\0';
  s->hash_key = -1;
  // A position at the old end follows the new text, so further writes append; one inside the text
  // stays for a reader.
  if (s->position >= old_length) {
    s->line += count_newlines(s->text + old_length, length);
    s->position = new_length;
  }
}

int string_insertitem(DOH* p, int index, const DOH* item) {
  doh_string_data* s = string_data(p);
  const text_view v = text_of(item);
  std::string own;
  const char* text = v.text;
  // The item can be this very string: growing or shifting the buffer would free or move the bytes
  // being inserted, so they are copied out first.
  if (in_buffer(s, text)) text = own.assign(v.text, v.length).data();
  if (index == DOH_END) {
    string_append(p, text, v.length);
    return 0;
  }
  index = std::clamp(index, 0, s->length);
  const int length = length_sum(s->length, v.length);
  int capacity = s->capacity;
  while (capacity <= length) capacity = doubled(capacity);
  reserve_text(s, capacity);
  std::memmove(s->text + index + v.length, s->text + index, s->length - index + 1);
  std::memcpy(s->text + index, text, v.length);
  s->length = length;
  s->hash_key = -1;
  // A position at or after the insertion point moves on with the character it stood before.
  if (s->position >= index) {
    s->line += count_newlines(text, v.length);
    s->position += v.length;
  }
  return 0;
}

int string_delitem(DOH* p, int index) {
  doh_string_data* s = string_data(p);
  if (s->length == 0) return 0;
  if (index == DOH_END) index = s->length - 1;
  if (index == DOH_BEGIN) index = 0;
  if (index < 0 || index >= s->length) return 0;
  const char removed = s->text[index];
  std::memmove(s->text + index, s->text + index + 1, s->length - index);
  --s->length;
  s->hash_key = -1;
  if (index < s->position) {
    --s->position;
    if (removed == '\n') --s->line;
  }
  return 0;
}

int string_delslice(DOH* p, int start, int end) {
  doh_string_data* s = string_data(p);
  if (s->length == 0) return 0;
  if (end == DOH_END) end = s->length;
  if (start == DOH_BEGIN) start = 0;
  // The slice runs from start up to but not including end. Bounds outside the text are pulled in,
  // and an end before start deletes nothing.
  start = std::clamp(start, 0, s->length);
  end = std::clamp(end, start, s->length);
  const int n = end - start;
  if (n == 0) return 0;
  // Newlines are counted before the memmove below overwrites them. Deleting 1 to 4 from "abcdef"
  // with the position at 2 leaves "aef" and the position at 1; a position of 5 becomes 2.
  if (end <= s->position) {
    s->line -= count_newlines(s->text + start, n);
    s->position -= n;
  } else if (start < s->position) {
    // The position lay inside the deleted text: it moves to where that was.
    s->line -= count_newlines(s->text + start, s->position - start);
    s->position = start;
  }
  std::memmove(s->text + start, s->text + end, s->length - end + 1);
  s->length -= n;
  s->hash_key = -1;
  return 0;
}

int string_read(DOH* p, void* buffer, int count) {
  doh_string_data* s = string_data(p);
  const int n = std::max(0, std::min(count, s->length - s->position));
  std::memcpy(buffer, s->text + s->position, n);
  s->position += n;
  return n;
}

int string_write(DOH* p, const void* buffer, int count) {
  doh_string_data* s = string_data(p);
  if (s->position > s->length) s->position = s->length;
  std::string own;
  const char* data = static_cast<const char*>(buffer);
  if (in_buffer(s, data)) data = own.assign(data, count).data();
  // Overwrites from the position and extends the text if needed: "XYZ" written at 3 in "hello"
  // gives "helXYZ" with length 6. A write that ends inside the text leaves the rest in place.
  const int end = length_sum(s->position, count);
  if (s->capacity < end + 1) reserve_text(s, end + 1);
  std::memmove(s->text + s->position, data, count);
  if (end > s->length) {
    s->length = end;
    s->text[end] = '\0';
  }
  s->position = end;
  s->hash_key = -1;
  return count;
}

int string_putc(DOH* p, int ch) {
  doh_string_data* s = string_data(p);
  const char c = static_cast<char>(ch);
  if (s->position < s->length) {
    s->text[s->position++] = c;
  } else {
    if (s->length > s->capacity - 2) reserve_text(s, doubled(s->capacity));
    s->text[s->length++] = c;
    s->text[s->length] = '\0';
    s->position = s->length;
  }
  s->hash_key = -1;
  if (c == '\n') ++s->line;
  return ch;
}

int string_getc(DOH* p) {
  doh_string_data* s = string_data(p);
  if (s->position >= s->length) return -1;
  const char c = s->text[s->position++];
  if (c == '\n') ++s->line;
  return static_cast<signed char>(c);
}

// Only steps back; ch is not stored. The line count relies on ch, so the caller has to pass the
// character it just read.
int string_ungetc(DOH* p, int ch) {
  doh_string_data* s = string_data(p);
  if (ch == -1 || s->position == 0) return -1;
  --s->position;
  if (ch == '\n') --s->line;
  return ch;
}

int string_seek(DOH* p, long offset, int whence) {
  doh_string_data* s = string_data(p);
  int64_t base = s->position;
  if (whence == 0) base = 0;
  // From the end, offset counts backwards: 3 in a string of 10 leads to 7. Targets are held
  // between 0 and the last character, so 0 leads to 9, not 10.
  if (whence == 2) {
    base = s->length;
    offset = -offset;
  }
  const int64_t last = s->length > 0 ? s->length - 1 : 0;
  const int target = static_cast<int>(std::clamp<int64_t>(base + offset, 0, last));
  // Moves one character at a time so that each newline crossed adjusts the line count.
  while (s->position < target)
    if (s->text[s->position++] == '\n') ++s->line;
  while (s->position > target)
    if (s->text[--s->position] == '\n') --s->line;
  return 0;
}

long string_tell(DOH* p) {
  return string_data(p)->position;
}

void string_chop(DOH* p) {
  doh_string_data* s = string_data(p);
  while (s->length > 0 && is_space(s->text[s->length - 1])) {
    if (s->position >= s->length) {
      --s->position;
      if (s->text[s->length - 1] == '\n') --s->line;
    }
    --s->length;
  }
  s->text[s->length] = '\0';
  s->hash_key = -1;
}

void string_setfile(DOH* p, const DOH* file) {
  set_file_field(string_data(p)->file, file);
}
// Gives out the string's own file object without adding a reference, so a caller who keeps it has
// to take one.
DOH* string_getfile(DOH* p) {
  return string_data(p)->file;
}
void string_setline(DOH* p, int line) {
  string_data(p)->line = line;
}
int string_getline(DOH* p) {
  return string_data(p)->line;
}

const doh_list_methods string_list_methods = {
    nullptr, nullptr, string_delitem, string_insertitem, string_delslice, nullptr, nullptr};
const doh_file_methods string_file_methods = {string_read,   string_write, string_putc, string_getc,
                                              string_ungetc, string_seek,  string_tell, nullptr};
const doh_string_methods string_string_methods = {string_replace, string_chop};

// The name is also a key: doh_memory_stats counts strings by comparing it with "String".
const doh_type_info string_type = {"String",
                                   string_del,
                                   string_copy,
                                   string_clear,
                                   string_str,
                                   string_data_slot,
                                   string_dump,
                                   string_len,
                                   string_hashval,
                                   string_cmp,
                                   string_setfile,
                                   string_getfile,
                                   string_setline,
                                   string_getline,
                                   nullptr,
                                   &string_list_methods,
                                   &string_file_methods,
                                   &string_string_methods,
                                   nullptr,
                                   nullptr};

}  // namespace

namespace doh_detail {

void reserve_text(doh_string_data* s, int capacity) {
  // Never shrinks. A throw from checked_realloc leaves text and capacity as they were, but success
  // may move the buffer, so pointers into it must be taken again.
  if (capacity <= s->capacity) return;
  s->text = static_cast<char*>(checked_realloc(s->text, capacity));
  s->capacity = capacity;
}

}  // namespace doh_detail

DOH* doh_new_string(const DOH* text) {
  if (!text) return new_string("", 0, 16);
  const text_view v = text_of(text);
  return string_copy_of(v.text, v.length);
}

DOH* doh_new_string_n(const DOH* text, int n) {
  if (!text || n <= 0) return doh_new_string(nullptr);
  const text_view v = text_of(text);
  // Yields exactly n bytes, filling with NULs when the source is shorter: "ab" with n = 5 copies 2
  // and clears 4, three of fill and the terminator.
  DOH* str = new_string("", 0, std::max(16, length_sum(n, 1)));
  doh_string_data* d = string_data(str);
  const int copied = std::min(n, v.length);
  std::memcpy(d->text, v.text, copied);
  std::memset(d->text + copied, 0, n - copied + 1);
  d->length = d->position = n;
  return str;
}

DOH* doh_new_stringf(const DOH* format, ...) {
  DOH* s = doh_new_string(nullptr);
  // The copy keeps the format readable even if a %S argument releases the object it came from.
  const std::string f(text_of(format).text, text_of(format).length);
  va_list args;
  va_start(args, format);
  try {
    doh_vprintf(s, f.c_str(), args);
  } catch (...) {
    va_end(args);
    doh_delete(s);
    throw;
  }
  va_end(args);
  return s;
}

int doh_string_cmp(const DOH* a, const DOH* b) {
  const text_view x = text_of(a);
  const text_view y = text_of(b);
  // Bytes compare as unsigned here, unlike in string_cmp, so 0x80 and above sort after ASCII. Only
  // the shorter length is compared; equal starts are settled by length below.
  const int c = std::memcmp(x.text, y.text, std::min(x.length, y.length));
  if (c != 0) return c < 0 ? -1 : 1;
  return x.length == y.length ? 0 : (x.length < y.length ? -1 : 1);
}

int doh_strncmp(const DOH* a, const DOH* b, int n) {
  return n <= 0 ? 0 : std::strncmp(text_of(a).text, text_of(b).text, n);
}

char* doh_strstr(const DOH* a, const DOH* b) {
  // The result points into the text of a, so it is stale once that text is moved or freed.
  return const_cast<char*>(std::strstr(text_of(a).text, text_of(b).text));
}

char* doh_strchr(const DOH* a, int ch) {
  return const_cast<char*>(std::strchr(text_of(a).text, ch));
}
