#include "engine/work_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/hyper_cube.h"

namespace KVOLAP {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

TEST(WorkMemory, FreedPagesServeLaterBlocksOfAnySizeAtTheSameAddresses) {
  // The blocks below are then the only cached ones.
  return_cached_work_memory();
  constexpr std::size_t kSize = 8 * kMB;
  void* big = acquire_work_memory(2 * kSize);
  std::memset(big, 0x5A, 2 * kSize);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % 64, 0u);
  release_work_memory(big);
  EXPECT_GE(cached_work_memory(), 2 * kSize);
  // Smaller blocks are cut from it, one after the other.
  char* a = static_cast<char*>(acquire_work_memory(kSize));
  char* b = static_cast<char*>(acquire_work_memory(kSize / 2));
  EXPECT_EQ(a, big);
  EXPECT_GE(b, a + kSize);
  EXPECT_LE(b + kSize / 2, a + 2 * kSize);
  std::memset(a, 1, kSize);
  std::memset(b, 2, kSize / 2);
  // Given back, they merge with each other and with the rest: together they
  // serve a block as large as the first again.
  release_work_memory(b);
  release_work_memory(a);
  void* again = acquire_work_memory(2 * kSize);
  EXPECT_EQ(again, big);
  std::memset(again, 3, 2 * kSize);
  release_work_memory(again);
}

TEST(WorkMemory, AFreedCubeGivesTheCachedPagesBack) {
  release_work_memory(acquire_work_memory(4 * kMB));
  EXPECT_GE(cached_work_memory(), 4 * kMB);
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(10, 1, 1));
  cube = nullptr;
  EXPECT_EQ(cached_work_memory(), 0u);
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
