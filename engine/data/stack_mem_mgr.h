// Allocator of fixed-size objects that are never freed one by one.
//
// Objects live in chunks of a power-of-two number of objects; object i lies in
// chunk i >> shift at (i & mask) * object size. Chunk memory is raw and never
// moves, so addresses stay valid while more objects are handed out. Chunks
// are cut from blocks of work memory that grow with the allocator (each as
// large as all before it, up to 32 MB), so that a large column lies in a few
// large blocks and its first writes take few page faults. Everything is
// freed when the allocator dies; the pages of large blocks then serve later
// work arrays. Used by one thread at a time.
#pragma once

#include <cstddef>
#include <vector>

namespace KVOLAP {

class StackMemMgr {
 public:
  // Computes the chunk capacity; allocates nothing.
  StackMemMgr(unsigned object_size, unsigned chunk_bytes);
  StackMemMgr(const StackMemMgr&) = delete;
  StackMemMgr& operator=(const StackMemMgr&) = delete;
  ~StackMemMgr();

  // The next object's address; throws std::bad_alloc with the count unchanged.
  void* allocate() {
    if ((count_ & mask_) == 0) grow();
    void* p = at(count_);
    ++count_;
    return p;
  }
  // Gives back the objects from n on; their chunks stay and serve the next
  // objects. REQUIRES: n <= count().
  void release_to(unsigned n) { count_ = n; }
  // REQUIRES: i < count().
  void* at(unsigned i) const {
    return table_[i >> shift_] + static_cast<std::size_t>(i & mask_) * object_size_;
  }

  unsigned count() const { return count_; }
  unsigned object_size() const { return object_size_; }
  unsigned per_chunk() const { return mask_ + 1; }
  // The first object of chunk k; null past the last chunk.
  unsigned char* chunk(unsigned k) const { return table_ ? table_[k] : nullptr; }

  // Calls f(chunk start, first object number, objects) for the objects 0 .. n - 1,
  // chunk by chunk, so that loops over objects run on plain arrays.
  // REQUIRES: n <= count().
  template <class F>
  void for_each_chunk(unsigned n, F&& f) const {
    const unsigned per = per_chunk();
    for (unsigned k = 0, first = 0; first < n; ++k, first += per)
      f(table_[k], first, n - first < per ? n - first : per);
  }

 private:
  void grow();

  unsigned object_size_;
  unsigned shift_;
  unsigned mask_;
  unsigned count_ = 0;
  unsigned chunks_ = 0;
  unsigned char** table_ = nullptr;  // one entry per chunk, then null
  unsigned char* spare_ = nullptr;   // the unused chunks at the end of the last block
  unsigned spare_chunks_ = 0;
  std::vector<void*> blocks_;
};

}  // namespace KVOLAP
