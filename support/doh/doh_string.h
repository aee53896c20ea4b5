// The structure behind a DOH "String" object, shared by the string sources.
// The object owns `text`; `position` is the file read and write position
// (0 to length) and `line` the line it stands on.
#pragma once

#include "support/doh/doh_object.h"

namespace doh_detail {

struct doh_string_data {
  DOH* file;
  int line;
  int capacity;
  int length;
  int hash_key;  // -1 until computed
  int position;
  char* text;
};

inline doh_string_data* string_data(const DOH* p) {
  return static_cast<doh_string_data*>(obj(p)->data);
}

// Makes room for at least `capacity` bytes.
void reserve_text(doh_string_data* s, int capacity);

int string_replace(DOH* p, const char* token, const char* replacement, int flags);

}  // namespace doh_detail
