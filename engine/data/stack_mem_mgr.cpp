/*
 * Sizes the chunks and adds one whenever allocate() reaches a chunk boundary that no existing
 * chunk covers.
 */
#include "engine/data/stack_mem_mgr.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/data/work_memory.h"

namespace KVOLAP {
namespace {

constexpr std::size_t kMaxBlockBytes = std::size_t{32} << 20;

}  // namespace

StackMemMgr::StackMemMgr(unsigned object_size, unsigned chunk_bytes) : object_size_(object_size) {
  unsigned n = object_size ? chunk_bytes / object_size : 8;
  if (n < 8) n = 8;
  // Rounds up to a power of two: 20-byte objects in 16384 bytes give 819, so shift_ becomes 10 and
  // a chunk holds 1024.
  shift_ = 1;
  for (unsigned m = n - 1; m >> 1; m >>= 1) ++shift_;
  mask_ = (1u << shift_) - 1;
}

StackMemMgr::~StackMemMgr() {
  for (void* block : blocks_) release_work_memory(block);
  std::free(table_);
}

void StackMemMgr::grow() {
  const unsigned k = count_ >> shift_;
  if (k < chunks_) return;  // a chunk kept by release_to
  auto** table =
      static_cast<unsigned char**>(std::realloc(table_, (k + 2) * sizeof(unsigned char*)));
  if (!table) throw std::bad_alloc();
  table_ = table;
  table_[k] = nullptr;
  const std::size_t chunk_bytes = std::size_t{per_chunk()} * object_size_;
  if (spare_chunks_ == 0) {
    const std::size_t most =
        chunk_bytes ? std::max<std::size_t>(kMaxBlockBytes / chunk_bytes, 1) : 1;
    // Blocks of 1, 1, 2 and 4 chunks double the total each time, up to the byte limit.
    const unsigned n = static_cast<unsigned>(std::clamp<std::size_t>(chunks_, 1, most));
    // Reserving first means that push_back() cannot throw and lose the new block.
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(acquire_work_memory(n * chunk_bytes));
    spare_ = static_cast<unsigned char*>(blocks_.back());
    spare_chunks_ = n;
  }
  table_[k] = spare_;
  table_[k + 1] = nullptr;
  spare_ += chunk_bytes;
  --spare_chunks_;
  chunks_ = k + 1;
}

}  // namespace KVOLAP
