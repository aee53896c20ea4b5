// Generic DOH operations: dispatch through an object's type table, with
// C strings and FILE pointers accepted where a plain pointer makes sense.
#include "support/doh/doh_object.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace doh_detail;

namespace {

// Routes each generic operation to the handler in the object's type table and picks a fallback
// result when the type has none. The lookups here return null for a pointer that is not a DOH
// object, so most entry points need a single test before they call a handler. What a plain pointer
// then means depends on the group: the text and comparison functions read it as a C string, the
// file functions as a FILE pointer, and the hash and list functions refuse it. Typed attribute
// accessors are layered on doh_getattr and doh_setattr, and meta-attributes reuse the hash
// functions on a second hash attached to the object.
const doh_type_info* type_of(const DOH* p) {
  return doh_check(p) ? obj(p)->type : nullptr;
}

const doh_hash_methods* hash_of(const DOH* p) {
  const doh_type_info* t = type_of(p);
  return t ? t->hash_methods : nullptr;
}

const doh_list_methods* list_of(const DOH* p) {
  const doh_type_info* t = type_of(p);
  return t ? t->list_methods : nullptr;
}

const doh_file_methods* file_of(const DOH* p) {
  const doh_type_info* t = type_of(p);
  return t ? t->file_methods : nullptr;
}

FILE* as_file(DOH* p) {
  return static_cast<FILE*>(p);
}

// Value of an attribute when it is a string object, else null.
const char* string_value(DOH* obj, const DOH* key) {
  DOH* value = doh_getattr(obj, key);
  return doh_is_string(value) ? static_cast<const char*>(doh_data(value)) : nullptr;
}

// Stores a new object under the key; the hash keeps the only reference.
int set_new(DOH* obj, const DOH* key, DOH* value) {
  // When obj is not a hash nothing takes a reference, and the release below then disposes of the
  // value.
  const int result = doh_setattr(obj, key, value);
  doh_delete(value);
  return result;
}

}  // namespace

namespace doh_detail {

// Objects that are not strings, and null, give an empty view rather than a null pointer, so
// callers can use the data without a test. The view borrows the text and is good only while the
// source is unchanged.
text_view text_of(const DOH* p) {
  if (!p) return {"", 0};
  if (doh_check(p)) {
    if (!doh_is_string(p)) return {"", 0};
    return {static_cast<const char*>(doh_data(p)), doh_len(p)};
  }
  const size_t n = std::strlen(static_cast<const char*>(p));
  // Lengths are held as int, so a longer C string is refused rather than truncated by the cast.
  if (n > INT_MAX) throw std::bad_alloc();
  return {static_cast<const char*>(p), static_cast<int>(n)};
}

int doubled(int capacity) {
  // Tested before multiplying because signed overflow is undefined. With a 32-bit int, 1073741823
  // still doubles and 1073741824 throws.
  if (capacity > INT_MAX / 2) throw std::bad_alloc();
  return capacity * 2;
}

void set_file_field(DOH*& field, const DOH* file) {
  // A C string is turned into a new string object, which already carries the reference the field
  // will hold.
  DOH* f = file && !doh_check(file) ? doh_new_string(file) : const_cast<DOH*>(file);
  // The same pointer came back, so the field needs a reference of its own. It is taken before the
  // old value is released, otherwise setting a field to the object it already holds could destroy
  // that object.
  if (f == file) doh_incref(f);
  doh_delete(field);
  field = f;
}

}  // namespace doh_detail

// Duplicates the object through its type's handler and then its meta hash by the same route, so
// later changes to the copy's meta-attributes do not show up in the original. Returns null for
// plain pointers and for types without a copy handler.
DOH* doh_copy(const DOH* p) {
  const doh_type_info* t = type_of(p);
  if (!t || !t->copy) return nullptr;
  DOH* copy = t->copy(const_cast<DOH*>(p));
  if (DOH* meta = obj(p)->meta) {
    try {
      obj(copy)->meta = doh_copy(meta);
    } catch (...) {
      // The half-built copy has no other owner yet.
      doh_delete(copy);
      throw;
    }
  }
  return copy;
}

void doh_clear(DOH* p) {
  const doh_type_info* t = type_of(p);
  if (t && t->clear) t->clear(p);
}

void* doh_data(const DOH* p) {
  // A plain pointer is its own data, which lets callers pass a C string or a string object alike.
  if (!doh_check(p)) return const_cast<DOH*>(p);
  const doh_type_info* t = obj(p)->type;
  return t->data ? t->data(const_cast<DOH*>(p)) : nullptr;
}

int doh_len(const DOH* p) {
  // This does not recurse: text_of measures plain pointers itself and calls back here only for
  // string objects.
  if (!doh_check(p)) return text_of(p).length;
  const doh_type_info* t = obj(p)->type;
  return t->len ? t->len(const_cast<DOH*>(p)) : 0;
}

int doh_hashval(const DOH* p) {
  const doh_type_info* t = type_of(p);
  return t && t->hashval ? t->hashval(const_cast<DOH*>(p)) : 0;
}

// The caller owns the result in each case: a new string for a plain pointer, the type's own
// rendering, or a placeholder with type name and address.
DOH* doh_str(const DOH* p) {
  const doh_type_info* t = type_of(p);
  if (!t) return doh_new_string(p);
  if (t->str) return t->str(const_cast<DOH*>(p));
  DOH* s = doh_new_string(nullptr);
  try {
    doh_printf(s, "<Object '%s' at %lx>", t->name,
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  } catch (...) {
    doh_delete(s);
    throw;
  }
  return s;
}

const doh_type_info* doh_type_of(const DOH* p) {
  return type_of(p);
}

const char* doh_type_name(const doh_type_info* type) {
  return type ? type->name : "<NIL>";
}

int doh_dump(DOH* p, DOH* file) {
  const doh_type_info* t = type_of(p);
  return t && t->dump ? t->dump(p, file) : 0;
}

bool doh_is_mapping(const DOH* p) {
  return hash_of(p) != nullptr;
}
bool doh_is_sequence(const DOH* p) {
  return list_of(p) != nullptr;
}
bool doh_is_file(const DOH* p) {
  return file_of(p) != nullptr;
}
bool doh_is_string(const DOH* p) {
  const doh_type_info* t = type_of(p);
  return t && t->string_methods;
}

// Gives 0 for equal. Null sorts before everything else, so null against "a" is -1 and "a" against
// null is 1. An object and a C string are compared as text.
int doh_compare(const DOH* a, const DOH* b) {
  if (doh_check(a) && doh_check(b)) {
    const doh_type_info* t = obj(a)->type;
    // Objects of different types, or of a type without a cmp handler, give 1 whichever comes
    // first. That means "not equal" and is no ordering; without cmp an object does not even equal
    // itself.
    return t == obj(b)->type && t->cmp ? t->cmp(const_cast<DOH*>(a), const_cast<DOH*>(b)) : 1;
  }
  if (!a && !b) return 0;
  if (!b) return 1;
  if (!a) return -1;
  return doh_string_cmp(a, b);
}

// --- Hash methods ----------------------------------------------------------

DOH* doh_getattr(DOH* p, const DOH* key) {
  const doh_hash_methods* m = hash_of(p);
  return m && m->getattr ? m->getattr(p, key) : nullptr;
}

int doh_setattr(DOH* p, const DOH* key, const DOH* value) {
  const doh_hash_methods* m = hash_of(p);
  // The 0 for something that is not a hash is also what the Hash type returns for a newly added
  // key, so it does not signal failure.
  return m && m->setattr ? m->setattr(p, key, value) : 0;
}

int doh_delattr(DOH* p, const DOH* key) {
  const doh_hash_methods* m = hash_of(p);
  return m && m->delattr ? m->delattr(p, key) : 0;
}

DOH* doh_firstkey(DOH* p) {
  const doh_hash_methods* m = hash_of(p);
  return m && m->firstkey ? m->firstkey(p) : nullptr;
}

DOH* doh_nextkey(DOH* p) {
  const doh_hash_methods* m = hash_of(p);
  return m && m->nextkey ? m->nextkey(p) : nullptr;
}

DOH* doh_keys(DOH* p) {
  const doh_hash_methods* m = hash_of(p);
  return m && m->keys ? m->keys(p) : nullptr;
}

// Parses the leading decimal digits of the stored text: "12abc" gives 12 and "0x1F" gives 0. A
// missing or non-string attribute also gives 0, so callers cannot tell it from a stored zero.
long doh_getattr_int(DOH* p, const DOH* key) {
  const char* text = string_value(p, key);
  return text ? std::strtol(text, nullptr, 10) : 0;
}

double doh_getattr_double(DOH* p, const DOH* key) {
  const char* text = string_value(p, key);
  const char* end;
  return text ? parse_double(text, &end) : 0.0;
}

// The pointer leads into the stored string object, so the caller must not free it and must not
// keep it once the attribute is replaced or deleted.
char* doh_getattr_cstring(DOH* p, const DOH* key) {
  return const_cast<char*>(string_value(p, key));
}

void* doh_getattr_data(DOH* p, const DOH* key) {
  DOH* value = doh_getattr(p, key);
  return value ? doh_data(value) : nullptr;
}

// Numbers are stored as text, which is why doh_getattr_int can read them back and string functions
// can use them directly.
int doh_setattr_int(DOH* p, const DOH* key, int value) {
  return set_new(p, key, doh_new_string(number_text(static_cast<long>(value)).c_str()));
}

int doh_setattr_double(DOH* p, const DOH* key, double value) {
  return set_new(p, key, doh_new_string(number_text(value).c_str()));
}

// A null value still stores a string object here, whereas a null passed to doh_setattr on a Hash
// deletes the key.
int doh_setattr_cstring(DOH* p, const DOH* key, const char* value) {
  return set_new(p, key, doh_new_string(value));
}

int doh_setattr_void(DOH* p, const DOH* key, void* value) {
  return set_new(p, key, doh_new_void(value, nullptr));
}

// --- List methods ----------------------------------------------------------

DOH* doh_list_get(DOH* p, int index) {
  const doh_list_methods* m = list_of(p);
  return m && m->getitem ? m->getitem(p, index) : nullptr;
}

int doh_list_set(DOH* p, int index, const DOH* value) {
  const doh_list_methods* m = list_of(p);
  // List changes report -1 when the object has no such handler, unlike the hash functions, which
  // fall back to 0.
  return m && m->setitem ? m->setitem(p, index, value) : -1;
}

int doh_list_delete(DOH* p, int index) {
  const doh_list_methods* m = list_of(p);
  return m && m->delitem ? m->delitem(p, index) : -1;
}

int doh_list_insert(DOH* p, int index, const DOH* value) {
  const doh_list_methods* m = list_of(p);
  return m && m->insertitem ? m->insertitem(p, index, value) : -1;
}

int doh_list_delete_slice(DOH* p, int start, int end) {
  const doh_list_methods* m = list_of(p);
  return m && m->delslice ? m->delslice(p, start, end) : -1;
}

DOH* doh_first_item(DOH* p) {
  const doh_list_methods* m = list_of(p);
  return m && m->firstitem ? m->firstitem(p) : nullptr;
}

DOH* doh_next_item(DOH* p) {
  const doh_list_methods* m = list_of(p);
  return m && m->nextitem ? m->nextitem(p) : nullptr;
}

// --- File methods ----------------------------------------------------------

int doh_read(DOH* p, void* buffer, int count) {
  // A negative count must be stopped here: fread takes a size_t, so -1 would turn into a huge
  // length. doh_write has the same test for fwrite.
  if (!p || count < 0) return -1;
  // In this group any pointer that is not a DOH object is taken to be an open FILE, so a C string
  // must not be passed.
  if (!doh_check(p)) return static_cast<int>(std::fread(buffer, 1, count, as_file(p)));
  const doh_file_methods* m = file_of(p);
  return m && m->read ? m->read(p, buffer, count) : -1;
}

int doh_write(DOH* p, const void* buffer, int count) {
  if (!p || count < 0) return -1;
  if (!doh_check(p)) return static_cast<int>(std::fwrite(buffer, 1, count, as_file(p)));
  const doh_file_methods* m = file_of(p);
  return m && m->write ? m->write(p, buffer, count) : -1;
}

int doh_seek(DOH* p, long offset, int whence) {
  if (!p) return -1;
  if (!doh_check(p)) return std::fseek(as_file(p), offset, whence);
  const doh_file_methods* m = file_of(p);
  return m && m->seek ? m->seek(p, offset, whence) : -1;
}

long doh_tell(DOH* p) {
  if (!p) return -1;
  if (!doh_check(p)) return std::ftell(as_file(p));
  const doh_file_methods* m = file_of(p);
  return m && m->tell ? m->tell(p) : -1;
}

int doh_getc(DOH* p) {
  if (!p) return -1;
  if (!doh_check(p)) return std::fgetc(as_file(p));
  const doh_file_methods* m = file_of(p);
  // Callers that loop until EOF also stop on an object that cannot be read, since EOF is -1 on the
  // usual C libraries.
  return m && m->getc ? m->getc(p) : -1;
}

int doh_putc(int ch, DOH* p) {
  if (!p) return -1;
  if (!doh_check(p)) return std::fputc(ch, as_file(p));
  const doh_file_methods* m = file_of(p);
  return m && m->putc ? m->putc(p, ch) : -1;
}

int doh_ungetc(int ch, DOH* p) {
  if (!p) return -1;
  if (!doh_check(p)) return std::ungetc(ch, as_file(p));
  const doh_file_methods* m = file_of(p);
  return m && m->ungetc ? m->ungetc(p, ch) : -1;
}

int doh_close(DOH* p) {
  // Closing null counts as success, while the other file functions report -1 for it.
  if (!p) return 0;
  if (!doh_check(p)) return std::fclose(as_file(p));
  const doh_file_methods* m = file_of(p);
  return m && m->close ? m->close(p) : 0;
}

// --- String methods --------------------------------------------------------

int doh_replace(DOH* p, const char* token, const char* replacement, int flags) {
  // Only string objects can be edited in place; for a C string nothing is changed and 0 is
  // returned. Passing this test also guarantees that the string_methods pointer read next is not
  // null.
  if (!token || !doh_is_string(p)) return 0;
  const doh_string_methods* m = obj(p)->type->string_methods;
  return m->replace ? m->replace(p, token, replacement ? replacement : "", flags) : 0;
}

void doh_chop(DOH* p) {
  if (!doh_is_string(p)) return;
  const doh_string_methods* m = obj(p)->type->string_methods;
  if (m->chop) m->chop(p);
}

// --- Source position -------------------------------------------------------

void doh_setfile(DOH* p, const DOH* file) {
  const doh_type_info* t = type_of(p);
  if (t && t->setfile) t->setfile(p, file);
}

DOH* doh_getfile(DOH* p) {
  const doh_type_info* t = type_of(p);
  return t && t->getfile ? t->getfile(p) : nullptr;
}

void doh_setline(DOH* p, int line) {
  const doh_type_info* t = type_of(p);
  if (t && t->setline) t->setline(p, line);
}

int doh_getline(DOH* p) {
  const doh_type_info* t = type_of(p);
  return t && t->getline ? t->getline(p) : 0;
}

// --- Meta-attributes -------------------------------------------------------

DOH* doh_getmeta(DOH* p, const DOH* name) {
  return doh_check(p) ? doh_getattr(obj(p)->meta, name) : nullptr;
}

int doh_setmeta(DOH* p, const DOH* name, const DOH* value) {
  if (!doh_check(p)) return 0;
  // The meta hash is created on the first set, so objects without meta-attributes carry only a
  // null pointer.
  if (!obj(p)->meta) obj(p)->meta = doh_new_hash();
  return doh_setattr(obj(p)->meta, name, value);
}

int doh_delmeta(DOH* p, const DOH* name) {
  return doh_check(p) ? doh_delattr(obj(p)->meta, name) : 0;
}

// An object without a meta hash gives a new empty list, so the result can be iterated directly;
// null is returned only for a pointer that is not an object.
DOH* doh_meta_keys(DOH* p) {
  if (!doh_check(p)) return nullptr;
  return obj(p)->meta ? doh_keys(obj(p)->meta) : doh_new_list();
}
