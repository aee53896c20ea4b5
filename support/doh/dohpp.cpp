// DOHPP holders, lookups, checks and conversions.
#include "support/doh/dohpp.h"

#include "support/doh/doh_object.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace DOHPP {

namespace {

// The text belongs to the held object, so it must be used while the holder is alive.
const char* object_text(const DOHObject& holder) {
  return static_cast<const char*>(doh_data(holder.get()));
}

// Releases a new object if construction of its holder fails.
struct owned {
  DOH* object;
  ~owned() { doh_delete(object); }
  // Hands the reference to the caller; clearing `object` keeps the destructor from dropping it.
  DOH* release() {
    DOH* o = object;
    object = nullptr;
    return o;
  }
};

DOH* new_printed_string(const char* format, va_list args) {
  owned s{doh_new_string(nullptr)};
  doh_vprintf(s.object, format, args);
  return s.release();
}

// Each insert at INT_MAX appends. If one fails, the guard releases the partly filled list as the
// exception leaves. A count of zero or less gives an empty list.
DOH* new_filled_list(int count, const DOH* item) {
  owned list{doh_new_list()};
  for (int i = 0; i < count; ++i)
    if (doh_list_insert(list.object, INT_MAX, item) < 0) throw_sequence_error(list.object);
  return list.release();
}

}  // namespace

void DOH_release(DOH* obj, void*) {
  doh_delete(obj);
}

DOHObject DOHObject::item(const DOH* key) const {
  return DOHObject(get_item(obj_, key));
}

DOH* DOHObject::meta(const char* name) const {
  DOH* value = doh_getmeta(obj_, name);
  // The temporary holder lives until the exception has been constructed, and std::runtime_error
  // keeps its own copy of the message.
  if (!value)
    throw std::runtime_error(object_text(DOHStringObject("meta-attribute '%s' not found", name)));
  return value;
}

// The variable arguments can only be read in the body, so the base starts with null and `obj_` is
// set once the string has been printed. va_end has to run on the throwing path as well as the
// normal one.
DOHStringObject::DOHStringObject(const char* format, ...) : DOHObject(nullptr, adopt_t{}) {
  va_list args;
  va_start(args, format);
  try {
    obj_ = new_printed_string(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

DOHListObject::DOHListObject(int count, const DOH* item)
    : DOHObject(new_filled_list(count, item), adopt_t{}) {}

// With 3 elements, index -1 becomes 2, while -4 becomes -1 and throws. No reference is added here;
// item() wraps the result in a holder that adds one.
DOH* DOHListObject::operator[](int index) const {
  const int n = doh_len(obj_);
  if (index < 0) index += n;
  DOH* item = index >= 0 && index < n ? doh_list_get(obj_, index) : nullptr;
  if (!item) throw_sequence_error(obj_);
  return item;
}

int DOHListObject::insert(int index, const DOH* item) const {
  // INT_MAX skips the range check because it means append. An index equal to the length is
  // refused, so an empty list accepts INT_MAX alone.
  if (index != INT_MAX) {
    const int n = doh_len(obj_);
    if (index < 0) index += n;
    if (index < 0 || index >= n) throw_sequence_error(obj_);
  }
  const int result = doh_list_insert(obj_, index, item);
  if (result < 0) throw_sequence_error(obj_);
  return result;
}

TypeTraits<const char*>::RefGuard::RefGuard(const char* value) : obj_(doh_new_string(value)) {}

TypeTraits<int>::RefGuard::RefGuard(int value)
    : obj_(doh_new_string(doh_detail::number_text(static_cast<long>(value)).c_str())) {}

TypeTraits<double>::RefGuard::RefGuard(double value)
    : obj_(doh_new_string(doh_detail::number_text(value).c_str())) {}

DOH* get_item(DOH* obj, const DOH* key) {
  DOH* value = doh_getattr(obj, key);
  if (!value) throw_mapping_error(obj, key);
  return value;
}

DOH* find_item(DOH* obj, const char* key) {
  // The guard keeps the temporary key object alive until the lookup has returned, then releases
  // it.
  TypeTraits<const char*>::RefGuard k(key);
  return doh_getattr(obj, k.get());
}

int set_item(DOH* obj, DOH* key, const DOH* value) {
  if (doh_setattr(obj, key, value) == 1) return 1;
  // A result other than 1 can mean an added key or an object of the wrong kind; this test tells
  // the two apart.
  if (doh_is_mapping(obj)) return 0;
  throw_mapping_error(obj, key);
}

int set_item(DOH* obj, const char* key, const DOH* value) {
  TypeTraits<const char*>::RefGuard k(key);
  return set_item(obj, k.get(), value);
}

DOH* check_string_or_none(DOH* obj) {
  doh_init();
  if (obj == doh_none() || doh_is_string(obj)) return obj;
  throw std::domain_error("object is neither a string nor None");
}

DOH* check_list_or_none(DOH* obj) {
  doh_init();
  if (obj == doh_none() || doh_is_sequence(obj)) return obj;
  throw std::domain_error("object is neither a list nor None");
}

DOH* check_hash_or_none(DOH* obj) {
  doh_init();
  if (obj == doh_none() || doh_is_mapping(obj)) return obj;
  throw std::domain_error("object is neither a hash nor None");
}

const char* to_cstring(DOH* obj) {
  if (!doh_is_string(obj)) throw std::domain_error("object is not a string");
  return static_cast<const char*>(doh_data(obj));
}

int to_int(DOH* obj) {
  const char* text = to_cstring(obj);
  char* end = nullptr;
  // strtol leaves errno alone on success, so an old ERANGE would make a good number look out of
  // range.
  errno = 0;
  const long value = std::strtol(text, &end, 0);
  // A number outside int would come back changed: it is no integer either.
  if (*end || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    throw std::domain_error("object is not an integer");
  return static_cast<int>(value);
}

double to_double(DOH* obj) {
  const char* text = to_cstring(obj);
  const char* end = nullptr;
  const double value = doh_detail::parse_double(text, &end);
  if (*end) throw std::domain_error("object is not a number");
  return value;
}

// Called after an operation has already failed: the object's kind decides whether the index or the
// object itself is reported as the cause.
void throw_sequence_error(DOH* obj) {
  if (doh_is_sequence(obj)) throw std::out_of_range("sequence index is out of range");
  throw std::domain_error("object is not a sequence");
}

void throw_mapping_error(DOH* obj, const DOH* key) {
  if (!doh_is_mapping(obj)) throw std::domain_error("object is not a mapping");
  throw std::runtime_error(object_text(DOHStringObject("mapping key '%s' not found", key)));
}

int describe_object(DOH* file, int flags, DOH* obj, const char* text) {
  const char* name = doh_type_name(doh_type_of(obj));
  const auto address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(obj));
  // Only the two low bits choose the layout; higher bits are ignored. With both set, the address
  // and the reference count share one pair of parentheses.
  switch (flags & 3) {
    case 1:
      return doh_printf(file, "%s(%#lx) %s", name, address, text);
    case 2:
      return doh_printf(file, "%s(%d) %s", name, doh_refcount(obj), text);
    case 3:
      return doh_printf(file, "%s(%#lx, %d) %s", name, address, doh_refcount(obj), text);
    default:
      return doh_printf(file, "%s %s", name, text);
  }
}

}  // namespace DOHPP
