// File helpers over DOH file-like objects (and FILE pointers): writing in
// full, copying, splitting, reading lines; and the registry of encoders.
#include "support/doh/doh_string.h"

#include <cstdio>
#include <vector>

using namespace doh_detail;

namespace {

DOH* encoders = nullptr;  // name -> Void holding a doh_encoder

// Releases an object when its scope ends unless it was handed over.
struct owned {
  DOH* object;
  ~owned() { doh_delete(object); }
  DOH* release() {
    DOH* o = object;
    object = nullptr;
    return o;
  }
};

}  // namespace

int doh_write_all(DOH* file, const void* buffer, int count) {
  const char* data = static_cast<const char*>(buffer);
  int written = 0;
  while (written < count) {
    const int n = doh_write(file, data + written, count - written);
    if (n <= 0) return -1;  // a write that makes no progress would never finish
    written += n;
  }
  return written;
}

int doh_printv(DOH* file, ...) {
  va_list args;
  va_start(args, file);
  int total = 0;
  DOH* none = doh_none();
  for (DOH* item = va_arg(args, DOH*); item && item != none; item = va_arg(args, DOH*)) {
    const int n = doh_check(item) ? doh_dump(item, file) : doh_write(file, item, doh_len(item));
    if (n < 0) {
      total = -1;
      break;
    }
    total += n;
  }
  va_end(args);
  return total;
}

int doh_copy_to(DOH* input, DOH* output) {
  if (!input || !output) return 0;
  std::vector<char> chunk(16384);
  int total = 0;
  while (true) {
    const int n = doh_read(input, chunk.data(), static_cast<int>(chunk.size()));
    if (n <= 0) break;
    if (doh_write_all(output, chunk.data(), n) < 0) return -1;
    total += n;
  }
  return total;
}

DOH* doh_split(DOH* file, int separator, int max_splits) {
  owned list{doh_new_list()};
  if (doh_is_string(file)) doh_seek(file, 0, SEEK_SET);
  int c = 0;
  while (c != EOF) {
    owned piece{doh_new_string(nullptr)};
    do c = doh_getc(file);
    while (c != EOF && c == separator);
    while (c != EOF && (c != separator || max_splits == 0)) {
      doh_putc(c, piece.object);
      c = doh_getc(file);
    }
    doh_list_insert(list.object, DOH_END, piece.object);
    if (max_splits > 0) --max_splits;
  }
  return list.release();
}

DOH* doh_read_line(DOH* file) {
  owned line{doh_new_string(nullptr)};
  bool read_any = false;
  for (int c = doh_getc(file); c != EOF; c = doh_getc(file)) {
    read_any = true;
    if (c == '\n') break;
    if (c != '\r') doh_putc(c, line.object);
  }
  return read_any ? line.release() : nullptr;
}

void doh_register_encoder(const char* name, doh_encoder encoder) {
  if (!encoders) encoders = doh_new_hash();
  owned fn{doh_new_void(reinterpret_cast<void*>(encoder), nullptr)};
  doh_setattr(encoders, name, fn.object);
}

DOH* doh_encode(const char* name, DOH* obj) {
  DOH* fn = encoders ? doh_getattr(encoders, name) : nullptr;
  if (!fn) return doh_copy(obj);
  const auto encoder = reinterpret_cast<doh_encoder>(doh_data(fn));
  if (doh_is_string(obj)) {
    // Seeking back could not restore a position at the end of the text (seek
    // stops before the last character), so the position is put back as it was.
    doh_string_data* s = string_data(obj);
    const int position = s->position;
    const int line = s->line;
    doh_seek(obj, 0, SEEK_SET);
    DOH* result = encoder(obj);
    s->position = std::min(position, s->length);
    s->line = line;
    return result;
  }
  const long position = doh_tell(obj);
  doh_seek(obj, 0, SEEK_SET);
  DOH* result = encoder(obj);
  doh_seek(obj, position, SEEK_SET);
  return result;
}
