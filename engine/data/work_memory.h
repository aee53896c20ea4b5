// Memory for the engine's large work arrays: the record and key levels of
// permutations, the sorter's buffers, the fact value caches of levels, the
// pages of a data set's records and a storage reader's buffers.
//
// Blocks of kWorkArenaMin bytes and more come from an arena that the whole process
// shares and that keeps the pages of freed blocks (up to kWorkCacheLimit
// bytes): neighbouring free blocks merge, and a later block is cut from
// them, whatever its size. A new slice thus works in the pages that the
// import, the previous slice or a finished sort gave back, instead of having
// the system fault in and clear fresh pages, which costs more than the work
// done in them. Thread-safe. Memory comes uninitialised.
// work_array<T> owns such a block of plain values.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/data/simple_vector.h"

namespace KVOLAP {

// The most bytes the cache keeps idle: room for what an import of a few
// million records leaves (its records' pages, about 120 MB for 3 million
// records of five fields) and for a slice's levels and sort buffers over
// them (about 70 MB), while a process that has viewed a cube holds no more
// than this unused. Blocks freed past it go back to the system, and all
// cached blocks do when a cube of large columns is freed.
constexpr std::size_t kWorkCacheLimit = std::size_t{256} << 20;
// Blocks from this size on come from the arena, in whole pages; smaller
// ones from the C heap.
constexpr std::size_t kWorkArenaMin = std::size_t{128} << 10;

// A block of at least `bytes` bytes (64-byte aligned). Throws std::bad_alloc.
void* acquire_work_memory(std::size_t bytes);
// Gives back a block from acquire_work_memory; null does nothing.
void release_work_memory(void* block) noexcept;
// The bytes the cache holds now.
std::size_t cached_work_memory();
// Gives every cached block back to the system; a freed cube of large
// columns does so.
void return_cached_work_memory();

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

// Lets a std::vector keep its values in work memory.
template <class T>
struct work_allocator {
  using value_type = T;
  work_allocator() = default;
  template <class U>
  work_allocator(const work_allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(acquire_work_memory(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { release_work_memory(p); }
  friend bool operator==(const work_allocator&, const work_allocator&) { return true; }
};

template <class T>
using work_vector = std::vector<T, work_allocator<T>>;

}  // namespace KVOLAP
