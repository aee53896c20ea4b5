#include "engine/data/column_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace KVOLAP {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* allocate_column_memory(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Only a hint: without transparent huge pages the block keeps small pages.
  madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

void free_column_memory(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kHugePage)
    std::free(block);
  else
    munmap(block, bytes);
}

}  // namespace KVOLAP
