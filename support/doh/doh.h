// DOH: reference-counted dynamic objects (strings, lists, hashes, Void
// wrappers) reached through plain pointers and a table of operations per type.
//
// Ownership: every object starts with one reference, owned by its creator;
// `doh_delete` releases one. Containers hold one reference to each object
// stored in them; readers (getattr, getitem) return borrowed pointers. Where a
// parameter is `const DOH*`, a plain C string is accepted in place of an
// object (the file operations also accept a C `FILE*`). A pointer is a DOH
// object exactly when it addresses a live record of one of the object pools.
//
// Allocation failure throws std::bad_alloc. Releasing a non-object or an
// object whose count is already 0 aborts the process with a message.
// Not thread safe: the library keeps process-wide state and is used from one
// thread at a time.
#pragma once

#include <cstdarg>
#include <cstddef>

using DOH = void;

struct doh_hash_methods {
  DOH* (*getattr)(DOH* obj, const DOH* key);
  int (*setattr)(DOH* obj, const DOH* key, const DOH* value);
  int (*delattr)(DOH* obj, const DOH* key);
  DOH* (*firstkey)(DOH* obj);
  DOH* (*nextkey)(DOH* obj);
  DOH* (*keys)(DOH* obj);
};

struct doh_list_methods {
  DOH* (*getitem)(DOH* obj, int index);
  int (*setitem)(DOH* obj, int index, const DOH* value);
  int (*delitem)(DOH* obj, int index);
  int (*insertitem)(DOH* obj, int index, const DOH* value);
  int (*delslice)(DOH* obj, int start, int end);
  DOH* (*firstitem)(DOH* obj);
  DOH* (*nextitem)(DOH* obj);
};

struct doh_file_methods {
  int (*read)(DOH* obj, void* buffer, int count);
  int (*write)(DOH* obj, const void* buffer, int count);
  int (*putc)(DOH* obj, int ch);
  int (*getc)(DOH* obj);
  int (*ungetc)(DOH* obj, int ch);
  int (*seek)(DOH* obj, long offset, int whence);
  long (*tell)(DOH* obj);
  int (*close)(DOH* obj);
};

struct doh_string_methods {
  int (*replace)(DOH* obj, const char* token, const char* replacement, int flags);
  void (*chop)(DOH* obj);
};

// One static table per type; an empty entry means "not supported".
struct doh_type_info {
  const char* name;
  void (*del)(DOH* obj);
  DOH* (*copy)(DOH* obj);
  void (*clear)(DOH* obj);
  DOH* (*str)(DOH* obj);
  void* (*data)(DOH* obj);
  int (*dump)(DOH* obj, DOH* file);
  int (*len)(DOH* obj);
  int (*hashval)(DOH* obj);
  int (*cmp)(DOH* a, DOH* b);
  void (*setfile)(DOH* obj, const DOH* file);
  DOH* (*getfile)(DOH* obj);
  void (*setline)(DOH* obj, int line);
  int (*getline)(DOH* obj);
  const doh_hash_methods* hash_methods;
  const doh_list_methods* list_methods;
  const doh_file_methods* file_methods;
  const doh_string_methods* string_methods;
  void* reserved1;
  void* reserved2;
};

// Flags of doh_replace.
inline constexpr int DOH_REPLACE_ANY = 0x01;
inline constexpr int DOH_REPLACE_NOQUOTE = 0x02;
inline constexpr int DOH_REPLACE_ID = 0x04;
inline constexpr int DOH_REPLACE_FIRST = 0x08;
inline constexpr int DOH_REPLACE_ID_BEGIN = 0x10;
inline constexpr int DOH_REPLACE_ID_END = 0x20;

// List index conventions: DOH_BEGIN is the first position, DOH_END the end
// (insertion) or the last element (reading, deleting).
inline constexpr int DOH_BEGIN = -1;
inline constexpr int DOH_END = -2;

using doh_encoder = DOH* (*)(DOH* obj);

// --- Objects and pools -----------------------------------------------------
DOH* doh_obj_malloc(const doh_type_info* type, void* data);
void doh_obj_free(DOH* obj);
bool doh_check(const DOH* ptr);
void doh_incref(DOH* obj);
void doh_delete(DOH* obj);
DOH* doh_copy(const DOH* obj);
void doh_clear(DOH* obj);
void doh_init();
DOH* doh_none();
DOH* doh_intern(const char* text);
// Null when everything was freed; otherwise an object still referenced.
DOH* doh_shutdown();
DOH* doh_memory_stats(bool collect);
void doh_set_userflag(DOH* obj, bool on);
int doh_get_userflag(DOH* obj);

// --- Generic queries -------------------------------------------------------
void* doh_data(const DOH* obj);
int doh_len(const DOH* obj);
int doh_hashval(const DOH* obj);
DOH* doh_str(const DOH* obj);
int doh_refcount(const DOH* obj);
const doh_type_info* doh_type_of(const DOH* obj);
const char* doh_type_name(const doh_type_info* type);
int doh_dump(DOH* obj, DOH* file);
bool doh_is_mapping(const DOH* obj);
bool doh_is_sequence(const DOH* obj);
bool doh_is_file(const DOH* obj);
bool doh_is_string(const DOH* obj);
int doh_compare(const DOH* a, const DOH* b);

// --- Hash methods ----------------------------------------------------------
DOH* doh_getattr(DOH* obj, const DOH* key);
int doh_setattr(DOH* obj, const DOH* key, const DOH* value);
int doh_delattr(DOH* obj, const DOH* key);
DOH* doh_firstkey(DOH* obj);
DOH* doh_nextkey(DOH* obj);
DOH* doh_keys(DOH* obj);
long doh_getattr_int(DOH* obj, const DOH* key);
double doh_getattr_double(DOH* obj, const DOH* key);
char* doh_getattr_cstring(DOH* obj, const DOH* key);
void* doh_getattr_data(DOH* obj, const DOH* key);
int doh_setattr_int(DOH* obj, const DOH* key, int value);
int doh_setattr_double(DOH* obj, const DOH* key, double value);
int doh_setattr_cstring(DOH* obj, const DOH* key, const char* value);
int doh_setattr_void(DOH* obj, const DOH* key, void* value);

// --- List methods ----------------------------------------------------------
DOH* doh_list_get(DOH* obj, int index);
int doh_list_set(DOH* obj, int index, const DOH* value);
int doh_list_delete(DOH* obj, int index);
int doh_list_insert(DOH* obj, int index, const DOH* value);
int doh_list_delete_slice(DOH* obj, int start, int end);
DOH* doh_first_item(DOH* obj);
DOH* doh_next_item(DOH* obj);

// --- File methods (a pointer that is not an object is a FILE*) -------------
int doh_read(DOH* obj, void* buffer, int count);
int doh_write(DOH* obj, const void* buffer, int count);
int doh_seek(DOH* obj, long offset, int whence);
long doh_tell(DOH* obj);
int doh_getc(DOH* obj);
int doh_putc(int ch, DOH* obj);
int doh_ungetc(int ch, DOH* obj);
int doh_close(DOH* obj);

// --- String methods --------------------------------------------------------
int doh_replace(DOH* obj, const char* token, const char* replacement, int flags);
void doh_chop(DOH* obj);

// --- Source position -------------------------------------------------------
void doh_setfile(DOH* obj, const DOH* file);
DOH* doh_getfile(DOH* obj);
void doh_setline(DOH* obj, int line);
int doh_getline(DOH* obj);

// --- Meta-attributes -------------------------------------------------------
DOH* doh_getmeta(DOH* obj, const DOH* name);
int doh_setmeta(DOH* obj, const DOH* name, const DOH* value);
int doh_delmeta(DOH* obj, const DOH* name);
DOH* doh_meta_keys(DOH* obj);

// --- Printing and file helpers ---------------------------------------------
// Formats into a file-like object. %s and %S take a DOH object or a C string,
// "%(name)s" passes the text through the named encoder. Numbers always use ".".
int doh_vprintf(DOH* file, const char* format, va_list args);
int doh_printf(DOH* file, const char* format, ...);
int doh_write_all(DOH* file, const void* buffer, int count);
// Items end at a null pointer or the None object.
int doh_printv(DOH* file, ...);
int doh_copy_to(DOH* input, DOH* output);
DOH* doh_split(DOH* file, int separator, int max_splits);
DOH* doh_read_line(DOH* file);
void doh_register_encoder(const char* name, doh_encoder encoder);
DOH* doh_encode(const char* name, DOH* obj);

// --- Types -----------------------------------------------------------------
DOH* doh_new_hash();
DOH* doh_new_list();
DOH* doh_new_string(const DOH* text);
DOH* doh_new_string_n(const DOH* text, int n);
DOH* doh_new_stringf(const DOH* format, ...);
DOH* doh_new_void(void* ptr, void (*destructor)(void*));
int doh_string_cmp(const DOH* a, const DOH* b);
int doh_strncmp(const DOH* a, const DOH* b, int n);
char* doh_strstr(const DOH* a, const DOH* b);
char* doh_strchr(const DOH* a, int ch);
int doh_list_sort(DOH* obj);
