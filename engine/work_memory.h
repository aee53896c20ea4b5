// Memory for the engine's large work arrays: the record and key levels of
// permutations, the sorter's buffers and the fact value caches of levels.
//
// Blocks of 128 KB and more go back, when freed, to a cache that the
// whole process shares (up to kWorkCacheLimit bytes), and later requests of
// about the same size take them again. A new slice thus reuses the pages of
// the arrays that the previous slice or a finished sort gave back, instead
// of having the system fault in and clear fresh pages, which costs more
// than the work done in them. The cache is never returned to the system
// before the process ends. Thread-safe. Memory comes uninitialised.
// work_array<T> owns such a block of plain values.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/simple_vector.h"

namespace KVOLAP {

// The most bytes the cache keeps.
constexpr std::size_t kWorkCacheLimit = std::size_t{256} << 20;

// A block of at least `bytes` bytes (64-byte aligned). Throws std::bad_alloc.
void* acquire_work_memory(std::size_t bytes);
// Gives back a block from acquire_work_memory; null does nothing.
void release_work_memory(void* block) noexcept;
// The bytes the cache holds now.
std::size_t cached_work_memory();

// An owned array of n plain values, uninitialised; movable, not copyable.
template <class T>
class work_array {
  static_assert(std::is_trivial_v<T>);

 public:
  work_array() = default;
  explicit work_array(std::size_t n)
      : data_(n ? static_cast<T*>(acquire_work_memory(n * sizeof(T))) : nullptr), size_(n) {}

  T* begin() const { return data_.get(); }
  T* end() const { return data_.get() + size_; }
  T* get() const { return data_.get(); }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) const { return data_.get()[i]; }
  simple_slice<T> slice() const { return {begin(), end()}; }
  // The same block as n values of U. REQUIRES: n * sizeof(U) <= size() * sizeof(T).
  template <class U>
  work_array<U> recast(std::size_t n) && {
    static_assert(std::is_trivial_v<U> && alignof(U) <= 64);
    size_ = 0;
    return work_array<U>(reinterpret_cast<U*>(data_.release()), n);
  }

 private:
  template <class U>
  friend class work_array;
  work_array(T* data, std::size_t n) : data_(data), size_(n) {}

  struct release {
    void operator()(T* p) const { release_work_memory(p); }
  };
  std::unique_ptr<T, release> data_;
  std::size_t size_ = 0;
};

}  // namespace KVOLAP
