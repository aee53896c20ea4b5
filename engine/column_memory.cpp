#include "engine/column_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace KVOLAP {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block would waste too much of its last huge page.
constexpr std::size_t kHugeBlockMin = kHugePage;

}  // namespace

void* allocate_column_memory(std::size_t bytes) {
  if (bytes < kHugeBlockMin) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  // Only a hint: without transparent huge pages the block keeps small pages.
  madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

}  // namespace KVOLAP
