/*
 * Grows storage for fixed-size objects chunk by chunk, keeping the chunks in a null-terminated
 * pointer table that the destructor walks.
 */
#include "engine/stack_mem_mgr.h"

#include <cstdlib>
#include <new>

#include "engine/work_memory.h"

namespace KVOLAP {

StackMemMgr::StackMemMgr(unsigned object_size, unsigned chunk_bytes) : object_size_(object_size) {
  unsigned n = object_size ? chunk_bytes / object_size : 8;
  if (n < 8) n = 8;
  // Rounds n up to a power of two: n = 100 gives shift_ 7 and mask_ 127.
  shift_ = 1;
  for (unsigned m = n - 1; m >> 1; m >>= 1) ++shift_;
  mask_ = (1u << shift_) - 1;
}

StackMemMgr::~StackMemMgr() {
  if (!table_) return;
  for (unsigned char** p = table_; *p; ++p) release_work_memory(*p);
  std::free(table_);
}

void StackMemMgr::grow() {
  const unsigned k = count_ >> shift_;
  auto** table =
      static_cast<unsigned char**>(std::realloc(table_, (k + 2) * sizeof(unsigned char*)));
  if (!table) throw std::bad_alloc();
  table_ = table;
  // Ends the table before the acquisition, so the destructor's walk stops here if that throws.
  table_[k] = nullptr;
  table_[k] = static_cast<unsigned char*>(
      acquire_work_memory(static_cast<std::size_t>(per_chunk()) * object_size_));
  table_[k + 1] = nullptr;
}

}  // namespace KVOLAP
