#include "engine/data/work_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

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

// Every block starts with a header that holds its size, header included.
constexpr std::size_t kHeader = 64;
// The address space set aside for the arena; it holds no memory until used.
constexpr std::size_t kArenaReserve = std::size_t{64} << 30;
// Under a limit of the address space the arena takes what the limit allows,
// half of it at most and not less than this.
constexpr std::size_t kArenaReserveFloor = std::size_t{64} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The arena's address space is opened for use in steps of this size.
constexpr std::size_t kArenaOpenStep = std::size_t{32} << 20;

// A free run of the arena: touched pages hold memory the process has
// written, untouched ones were never used or were given back.
struct FreeRun {
  std::size_t bytes;
  bool touched;
};

// Large blocks are laid out in one reserved range of addresses, like a heap
// that never gives back what it has touched (up to kWorkCacheLimit): freed
// blocks merge with free neighbours, and a later block is cut from a free
// run, touched runs first, at the same addresses. Pages that keep their
// addresses keep their mappings, so writing them again costs no page fault;
// pages moved elsewhere or fresh ones would fault again, which costs more
// than the work done in them.
class WorkArena {
 public:
  char* take(std::size_t bytes) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!base_ && !reserve_failed_) reserve();
      if (base_) {
        char* at = cut(bytes);
        if (!at) at = extend(bytes);
        if (at) {
          ZERVA_UNPOISON(at, bytes);
          return at;
        }
      }
    }
    // Out of arena: a mapping of its own, unmapped when given back.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    if (bytes >= kHugePage) madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<char*>(p);
  }

  void give_back(char* at, std::size_t bytes) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (base_ && at >= base_ && at < base_ + reserved_) {
        ZERVA_POISON(at, bytes);
        if (touched_ + bytes <= kWorkCacheLimit) {
          touched_ += bytes;
          add(at, bytes, true);
        } else {
          madvise(at, bytes, MADV_DONTNEED);
          add(at, bytes, false);
        }
        return;
      }
    }
    munmap(at, bytes);
  }

  // Every touched free run goes back to the system, and the opened steps
  // past the last block in use stop counting against the commit limit.
  void clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::map<char*, FreeRun> runs;
    runs.swap(free_);
    for (auto& [at, run] : runs) {
      if (run.touched) madvise(at, run.bytes, MADV_DONTNEED);
      add(at, run.bytes, false);
    }
    touched_ = 0;
    if (!base_) return;
    const auto offset = static_cast<std::size_t>(top_ - base_);
    char* unused = base_ + (offset + kArenaOpenStep - 1) / kArenaOpenStep * kArenaOpenStep;
    if (unused < open_ &&
        mmap(unused, static_cast<std::size_t>(open_ - unused), PROT_NONE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
      open_ = unused;
  }

  std::size_t touched() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return touched_;
  }

 private:
  // Sets the arena's addresses aside: inaccessible, they cost no memory and
  // no commit charge. Steps opened for use are charged as any writable
  // private memory is (no MAP_NORESERVE), so a block the machine cannot back
  // fails here with std::bad_alloc instead of the process being killed when
  // it writes. Under a limit of the address space (ulimit -v, containers,
  // batch schedulers) the arena takes half of the limit at most, less when
  // that fails, down to a floor.
  void reserve() {
    std::size_t size = kArenaReserve;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      size = std::min<std::size_t>(size, limit.rlim_cur / 2 / kArenaOpenStep * kArenaOpenStep);
    for (; size >= kArenaReserveFloor; size /= 2) {
      void* p = mmap(nullptr, size + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) continue;
      // Opened steps start on huge page boundaries.
      const auto start = reinterpret_cast<std::uintptr_t>(p);
      base_ = top_ = open_ = static_cast<char*>(p) + ((kHugePage - start % kHugePage) % kHugePage);
      reserved_ = size;
      return;
    }
    reserve_failed_ = true;
  }

  // The smallest free run that holds the block, touched runs first; its
  // head is the block. Null when none does.
  char* cut(std::size_t bytes) {
    auto best = free_.end();
    for (auto r = free_.begin(); r != free_.end(); ++r) {
      if (r->second.bytes < bytes) continue;
      if (best == free_.end() || r->second.touched > best->second.touched ||
          (r->second.touched == best->second.touched && r->second.bytes < best->second.bytes))
        best = r;
    }
    if (best == free_.end()) return nullptr;
    char* at = best->first;
    const FreeRun rest{best->second.bytes - bytes, best->second.touched};
    if (rest.touched) touched_ -= bytes;
    free_.erase(best);
    if (rest.bytes) free_.emplace(at + bytes, rest);
    return at;
  }

  // The block at the arena's end, over the free run that ends there if any;
  // null when the arena is full.
  char* extend(std::size_t bytes) {
    char* at = top_;
    if (!free_.empty()) {
      auto last = std::prev(free_.end());
      if (last->first + last->second.bytes == top_) at = last->first;
    }
    const std::size_t from_top = bytes - static_cast<std::size_t>(top_ - at);
    if (from_top > static_cast<std::size_t>(base_ + reserved_ - top_)) return nullptr;
    char* end = top_ + from_top;
    if (end > open_) {
      const std::size_t room = static_cast<std::size_t>(base_ + reserved_ - open_);
      std::size_t step = (static_cast<std::size_t>(end - open_) + kArenaOpenStep - 1) /
                         kArenaOpenStep * kArenaOpenStep;
      if (step > room) step = room;
      if (mprotect(open_, step, PROT_READ | PROT_WRITE) != 0) return nullptr;
      // Only a hint: without transparent huge pages the arena keeps small
      // pages. Huge pages cut the first writes' faults by a factor of 512.
      madvise(open_, step, MADV_HUGEPAGE);
      open_ += step;
    }
    if (at != top_) {
      auto last = std::prev(free_.end());
      if (last->second.touched) touched_ -= last->second.bytes;
      free_.erase(last);
    }
    top_ = end;
    return at;
  }

  // Adds a free run, merged with neighbours of its kind; an untouched run at
  // the end goes back into the unused range.
  void add(char* at, std::size_t bytes, bool touched) {
    auto next = free_.lower_bound(at);
    if (next != free_.begin()) {
      auto prev = std::prev(next);
      if (prev->second.touched == touched && prev->first + prev->second.bytes == at) {
        at = prev->first;
        bytes += prev->second.bytes;
        free_.erase(prev);
      }
    }
    if (next != free_.end() && next->second.touched == touched && at + bytes == next->first) {
      bytes += next->second.bytes;
      free_.erase(next);
    }
    if (!touched && at + bytes == top_)
      top_ = at;
    else
      free_.emplace(at, FreeRun{bytes, touched});
  }

  std::mutex mutex_;
  std::map<char*, FreeRun> free_;  // by address
  char* base_ = nullptr;           // the reserved range
  char* top_ = nullptr;            // the first byte never handed out since
  char* open_ = nullptr;           // the end of the readable and writable part
  std::size_t reserved_ = 0;       // the bytes from base_ set aside
  std::size_t touched_ = 0;        // the bytes of touched free runs
  bool reserve_failed_ = false;
};

// Made on first use and never destroyed: blocks may come back from objects
// that static destructors free, in any order.
WorkArena& work_arena() {
  static WorkArena* const instance = new WorkArena;
  return *instance;
}

std::size_t work_page_size() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t& size_of(void* raw) {
  return *static_cast<std::size_t*>(raw);
}

}  // namespace

void* acquire_work_memory(std::size_t bytes) {
  const std::size_t page = work_page_size();
  if (bytes > static_cast<std::size_t>(-1) - kHeader - page) throw std::bad_alloc();
  // aligned_alloc takes whole multiples of the alignment.
  std::size_t size = ((bytes ? bytes : 1) + 2 * kHeader - 1) / kHeader * kHeader;
  void* raw = nullptr;
  if (size >= kWorkArenaMin) {
    size = (size + page - 1) / page * page;
    raw = work_arena().take(size);
  } else {
    raw = std::aligned_alloc(kHeader, size);
    if (!raw) throw std::bad_alloc();
  }
  size_of(raw) = size;
  return static_cast<char*>(raw) + kHeader;
}

void release_work_memory(void* block) noexcept {
  if (!block) return;
  char* raw = static_cast<char*>(block) - kHeader;
  const std::size_t size = size_of(raw);
  if (size >= kWorkArenaMin)
    work_arena().give_back(raw, size);
  else
    std::free(raw);
}

std::size_t cached_work_memory() {
  return work_arena().touched();
}

void return_cached_work_memory() {
  work_arena().clear();
}

}  // namespace KVOLAP
