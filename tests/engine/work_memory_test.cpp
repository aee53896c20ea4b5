#include "engine/work_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace KVOLAP {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

TEST(WorkMemory, ALargeBlockServesTheNextRequestOfAboutItsSize) {
  // An odd size that blocks other tests of this process left in the cache
  // do not come near.
  constexpr std::size_t kSize = 37 * kMB + 12345;
  void* block = acquire_work_memory(kSize);
  std::memset(block, 0x5A, kSize);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
  release_work_memory(block);
  void* again = acquire_work_memory(kSize - 100);
  EXPECT_EQ(again, block);
  release_work_memory(again);
  // More than twice its size is not handed out for a small request.
  void* small = acquire_work_memory(kSize / 2 - kMB);
  EXPECT_NE(small, block);
  void* smaller = acquire_work_memory(kSize - 2 * kMB);
  EXPECT_EQ(smaller, block);
  std::memset(smaller, 0, kSize - 2 * kMB);
  release_work_memory(small);
  release_work_memory(smaller);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(WorkMemoryDeathTest, AUseOfACachedBlockIsStillReportedByTheSanitizer) {
  void* block = acquire_work_memory(kMB);
  release_work_memory(block);
  EXPECT_DEATH(static_cast<volatile char*>(block)[100] = 1, "use-after-poison");
  release_work_memory(acquire_work_memory(kMB));
}
#endif

TEST(WorkMemory, SmallBlocksAreFreedAndTheCacheStaysUnderItsLimit) {
  const std::size_t before = cached_work_memory();
  release_work_memory(acquire_work_memory(1000));
  release_work_memory(acquire_work_memory(0));
  release_work_memory(nullptr);
  EXPECT_EQ(cached_work_memory(), before);

  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(acquire_work_memory(kWorkCacheLimit / 4));
  for (void* b : blocks) release_work_memory(b);
  EXPECT_LE(cached_work_memory(), kWorkCacheLimit);
  EXPECT_GE(cached_work_memory(), kWorkCacheLimit / 2);
}

}  // namespace
}  // namespace KVOLAP
