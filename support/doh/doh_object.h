// The DOH object record and the helpers the DOH sources share; not for users
// of the library (they go through doh.h).
//
// A record lives in an object pool and is owned by the pool; `data` is owned
// by the record's type (freed by its del slot).
#pragma once

#include "support/doh/doh.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct doh_object {
  void* data;  // type's structure; next free record while on the free list
  const doh_type_info* type;
  DOH* meta;
  // bit 0 interned, bit 1 printing, bit 2 reserved, bit 3 user flag,
  // bits 4..31 the reference count as a signed 28-bit number.
  uint32_t flags;
};

namespace doh_detail {

inline constexpr uint32_t kInterned = 0x1;
inline constexpr uint32_t kPrinting = 0x2;
inline constexpr uint32_t kUserFlag = 0x8;
inline constexpr uint32_t kLowBits = 0xF;
inline constexpr uint32_t kOneRef = 16;

inline doh_object* obj(const DOH* p) {
  return static_cast<doh_object*>(const_cast<DOH*>(p));
}
inline int refcount_of(const doh_object* o) {
  return static_cast<int32_t>(o->flags) >> 4;
}
inline void set_refcount(doh_object* o, int count) {
  o->flags = (o->flags & kLowBits) | (static_cast<uint32_t>(count) << 4);
}

// malloc/realloc that throw std::bad_alloc instead of returning null.
void* checked_malloc(size_t size);
void* checked_realloc(void* ptr, size_t size);

// The text of an object for reading: a string object's buffer with its length,
// or a C string; an empty view for null.
struct text_view {
  const char* text;
  int length;
};
text_view text_of(const DOH* p);

// Capacity growth without int overflow (throws std::bad_alloc past INT_MAX).
int doubled(int capacity);

// Stores a source file name object in a container's field: a C string becomes
// a new string; the new file gains a reference and the old one is released.
void set_file_field(DOH*& field, const DOH* file);

// Locale-free number text: shortest round-trip double, plain int.
std::string number_text(double value);
std::string number_text(long value);
// Reads a double like strtod in the "C" locale; *end is set past the number
// (to text when nothing was read).
double parse_double(const char* text, const char** end);

}  // namespace doh_detail
