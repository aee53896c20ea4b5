// DOHPP: the class-based face of DOH objects.
//
// Each holder owns exactly one reference to one DOH object: making a holder
// from an existing object or copying a holder adds a reference, the
// destructor releases it; holders that create their object own its first
// reference. The free functions look items up, check an object's kind and
// convert string objects, turning every DOH failure into a standard exception
// with a fixed message: the wrong kind of object is std::domain_error, an
// index outside a sequence std::out_of_range, a missing key or
// meta-attribute std::runtime_error. Used from one thread at a time.
#pragma once

#include "support/doh/doh.h"

#include <climits>

namespace DOHPP {

// Releases a DOH object; the second argument is unused.
void DOH_release(DOH* obj, void* unused);

class DOHObject {
 public:
  explicit DOHObject(DOH* obj) : obj_(obj) { doh_incref(obj_); }
  DOHObject(const DOHObject& other) : obj_(other.obj_) { doh_incref(obj_); }
  DOHObject& operator=(const DOHObject& other) {
    doh_incref(other.obj_);
    doh_delete(obj_);
    obj_ = other.obj_;
    return *this;
  }
  ~DOHObject() { doh_delete(obj_); }

  DOH* get() const { return obj_; }
  // A holder of the value under the key; throws when it is missing.
  DOHObject item(const DOH* key) const;
  // REQUIRES: the meta-attribute exists (else std::runtime_error).
  DOH* meta(const char* name) const;

 protected:
  struct adopt_t {};
  // Takes over the caller's reference to a new object.
  DOHObject(DOH* obj, adopt_t) : obj_(obj) {}

  DOH* obj_;
};

class DOHStringObject : public DOHObject {
 public:
  explicit DOHStringObject(DOH* obj) : DOHObject(obj) {}
  // A new string printed with doh_vprintf (%s takes objects and C strings).
  explicit DOHStringObject(const char* format, ...);
};

class DOHListObject : public DOHObject {
 public:
  explicit DOHListObject(DOH* obj) : DOHObject(obj) {}
  // A new list holding `item` `count` times.
  DOHListObject(int count, const DOH* item);

  // A negative index counts from the end.
  DOH* operator[](int index) const;
  DOHObject item(int index) const { return DOHObject((*this)[index]); }
  // INT_MAX appends; other indexes must address an element.
  int insert(int index, const DOH* item) const;
};

class DOHHashObject : public DOHObject {
 public:
  explicit DOHHashObject(DOH* obj) : DOHObject(obj) {}
};

class DOHVoidObject : public DOHObject {
 public:
  explicit DOHVoidObject(DOH* obj) : DOHObject(obj) {}

 protected:
  DOHVoidObject(DOH* obj, adopt_t adopt) : DOHObject(obj, adopt) {}
};

// A Void that owns a T: the T is deleted when the Void object is freed.
template <class T>
class DOHPtrObject : public DOHVoidObject {
 public:
  explicit DOHPtrObject(T* ptr) : DOHVoidObject(make(ptr), adopt_t{}) {}
  T* pointer() const { return static_cast<T*>(doh_data(obj_)); }

 private:
  static void destroy(void* p) { delete static_cast<T*>(p); }
  static DOH* make(T* ptr) {
    try {
      return doh_new_void(ptr, destroy);
    } catch (...) {
      delete ptr;
      throw;
    }
  }
};

// A Void holding one reference to a counted T, released when the Void is freed.
template <class T>
class DOHSmartPtr : public DOHVoidObject {
 public:
  explicit DOHSmartPtr(T* ptr) : DOHVoidObject(make(ptr), adopt_t{}) {}
  T* pointer() const { return static_cast<T*>(doh_data(obj_)); }

 private:
  static void release(void* p) { static_cast<T*>(p)->decrement(); }
  static DOH* make(T* ptr) {
    ptr->increment();
    try {
      return doh_new_void(ptr, release);
    } catch (...) {
      ptr->decrement();
      throw;
    }
  }
};

// Scope guards for the temporary DOH object made from a plain value while it
// is stored or looked up.
template <class T>
struct TypeTraits;

template <>
struct TypeTraits<const char*> {
  class RefGuard {
   public:
    explicit RefGuard(const char* value);
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;
    ~RefGuard() { DOH_release(obj_, nullptr); }
    DOH* get() const { return obj_; }

   private:
    DOH* obj_;
  };
};

template <>
struct TypeTraits<int> {
  class RefGuard {
   public:
    explicit RefGuard(int value);
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;
    ~RefGuard() { DOH_release(obj_, nullptr); }
    DOH* get() const { return obj_; }

   private:
    DOH* obj_;
  };
};

template <>
struct TypeTraits<double> {
  class RefGuard {
   public:
    explicit RefGuard(double value);
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;
    ~RefGuard() { DOH_release(obj_, nullptr); }
    DOH* get() const { return obj_; }

   private:
    DOH* obj_;
  };
};

// A value that already is a DOH object: passed on, nothing to release.
template <>
struct TypeTraits<const void*> {
  class RefGuard {
   public:
    explicit RefGuard(const void* value) : obj_(const_cast<void*>(value)) {}
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;
    DOH* get() const { return obj_; }

   private:
    DOH* obj_;
  };
};

// Lookups by key: key objects or C strings.
DOH* get_item(DOH* obj, const DOH* key);
// Null when the key is missing; never throws.
DOH* find_item(DOH* obj, const char* key);
// 1 when an existing key was updated, 0 when one was added.
int set_item(DOH* obj, DOH* key, const DOH* value);
int set_item(DOH* obj, const char* key, const DOH* value);

DOH* check_string_or_none(DOH* obj);
DOH* check_list_or_none(DOH* obj);
DOH* check_hash_or_none(DOH* obj);
const char* to_cstring(DOH* obj);
// Whole text read with base 0 (decimal, 0x hexadecimal, leading-0 octal).
int to_int(DOH* obj);
double to_double(DOH* obj);

[[noreturn]] void throw_sequence_error(DOH* obj);
[[noreturn]] void throw_mapping_error(DOH* obj, const DOH* key);

// Prints the type name and the text; flag bit 0 adds the address, bit 1 the
// reference count.
int describe_object(DOH* file, int flags, DOH* obj, const char* text);

}  // namespace DOHPP
