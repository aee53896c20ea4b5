#include "engine/work_memory.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A cached block is poisoned while it waits, so a use after release is still
// reported under the address sanitizer.
#define ZERVA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZERVA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZERVA_POISON(p, n) ((void)(p), (void)(n))
#define ZERVA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace KVOLAP {

namespace {

// Every block starts with a header that holds its usable size.
constexpr std::size_t kHeader = 64;
// Blocks from this size on (where the allocator would map fresh pages for
// each) are cached; their sizes are rounded up to whole units so that arrays
// of about one size share blocks.
constexpr std::size_t kCachedMin = std::size_t{128} << 10;
constexpr std::size_t kUnit = std::size_t{64} << 10;
// A cached block serves a request of at least this share of its size.
constexpr std::size_t kMaxWaste = 2;

struct Block {
  std::size_t size;
  void* raw;
};

class WorkCache {
 public:
  // A cached block of at least `size` bytes and at most kMaxWaste times it, or null.
  void* take(std::size_t size) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t best = blocks_.size();
    for (std::size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i].size >= size && blocks_[i].size <= size * kMaxWaste &&
          (best == blocks_.size() || blocks_[i].size < blocks_[best].size))
        best = i;
    if (best == blocks_.size()) return nullptr;
    void* raw = blocks_[best].raw;
    bytes_ -= blocks_[best].size;
    blocks_[best] = blocks_.back();
    blocks_.pop_back();
    return raw;
  }
  // Keeps the block when it fits under the limit.
  bool keep(std::size_t size, void* raw) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (bytes_ + size > kWorkCacheLimit) return false;
    blocks_.push_back({size, raw});
    bytes_ += size;
    return true;
  }
  std::size_t bytes() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  std::mutex mutex_;
  std::vector<Block> blocks_;
  std::size_t bytes_ = 0;
};

// Made on first use and never destroyed: blocks may come back from objects
// that static destructors free, in any order.
WorkCache& cache() {
  static WorkCache* const instance = new WorkCache;
  return *instance;
}

std::size_t& size_of(void* raw) {
  return *static_cast<std::size_t*>(raw);
}

}  // namespace

void* acquire_work_memory(std::size_t bytes) {
  std::size_t size = bytes ? bytes : 1;
  void* raw = nullptr;
  if (size >= kCachedMin) {
    size = (size + kUnit - 1) / kUnit * kUnit;
    raw = cache().take(size);
    if (raw) {
      size = size_of(raw);
      ZERVA_UNPOISON(static_cast<char*>(raw) + kHeader, size);
    }
  }
  if (!raw) {
    if (size > static_cast<std::size_t>(-1) - 2 * kHeader) throw std::bad_alloc();
    // aligned_alloc takes whole multiples of the alignment.
    size = (size + kHeader - 1) / kHeader * kHeader;
    raw = std::aligned_alloc(kHeader, size + kHeader);
    if (!raw) throw std::bad_alloc();
    size_of(raw) = size;
  }
  return static_cast<char*>(raw) + kHeader;
}

void release_work_memory(void* block) noexcept {
  if (!block) return;
  void* raw = static_cast<char*>(block) - kHeader;
  const std::size_t size = size_of(raw);
  if (size >= kCachedMin) {
    ZERVA_POISON(block, size);
    if (cache().keep(size, raw)) return;
    ZERVA_UNPOISON(block, size);
  }
  std::free(raw);
}

std::size_t cached_work_memory() {
  return cache().bytes();
}

}  // namespace KVOLAP
