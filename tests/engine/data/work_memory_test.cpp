#include "engine/data/work_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/grouping/hyper_cube.h"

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

// The process's resident bytes.
long resident_bytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The VmFlags line of the mapping that holds `at`, from /proc/self/smaps.
std::string mapping_flags(const void* at) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2)
      inside = from <= address && address < to;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return line + " ";
  }
  return "";
}

// A cube of work-sized columns gives the cache back when freed; the one-record
// shape a storage reader builds and frees while reading a header does not, so
// the work after it runs in the cached pages.
TEST(WorkMemory, OnlyAFreedCubeOfLargeColumnsGivesTheCachedPagesBack) {
  release_work_memory(acquire_work_memory(4 * kMB));
  EXPECT_GE(cached_work_memory(), 4 * kMB);
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(1, 3, 2));
  cube = nullptr;
  EXPECT_GE(cached_work_memory(), 4 * kMB);
  cube = new HyperCube(1u << 16, 1, 1);
  cube = nullptr;
  EXPECT_EQ(cached_work_memory(), 0u);
}

// After a cube is freed its columns' pages leave the process, also once
// earlier frees have raised the C heap's threshold for mappings.
TEST(WorkMemory, AFreedCubeLeavesNoResidentColumns) {
  constexpr unsigned kRecords = 2u << 20;
  for (int round = 0; round < 3; ++round) {
    const long before = resident_bytes();
    {
      PTDirectSmartPtr<HyperCube> cube(new HyperCube(kRecords, 2, 2));
      for (unsigned d = 0; d < 2; ++d) std::memset(cube->codes(d), 1, kRecords * sizeof(int));
      for (unsigned f = 0; f < 2; ++f) std::memset(cube->facts(f), 1, kRecords * sizeof(double));
      EXPECT_GE(resident_bytes() - before, static_cast<long>(40 * kMB));
    }
    EXPECT_LT(resident_bytes() - before, static_cast<long>(12 * kMB)) << "round " << round;
  }
}

// Opened arena memory is charged against the commit limit as malloc's is:
// without that, blocks the machine cannot back are granted and the process
// is killed when it writes them.
TEST(WorkMemory, OpenedArenaMemoryIsChargedAgainstTheCommitLimit) {
  void* block = acquire_work_memory(kMB);
  const std::string flags = mapping_flags(block);
  EXPECT_NE(flags.find(" ac "), std::string::npos) << flags;
  EXPECT_EQ(flags.find(" nr "), std::string::npos) << flags;
  release_work_memory(block);

  int mode = -1;
  std::ifstream("/proc/sys/vm/overcommit_memory") >> mode;
  if (mode == 1) GTEST_SKIP() << "the system grants any amount of memory";
  std::ifstream meminfo("/proc/meminfo");
  std::size_t machine = 0;
  for (std::string line; std::getline(meminfo, line);) {
    std::string key;
    std::size_t kb = 0;
    std::istringstream(line) >> key >> kb;
    if (key == "MemTotal:" || key == "SwapTotal:") machine += kb << 10;
  }
  EXPECT_THROW(acquire_work_memory(machine + (std::size_t{1} << 30)), std::bad_alloc);
  release_work_memory(acquire_work_memory(kMB));
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a limit of the address space (ulimit -v) the arena sets aside what
// the limit allows and keeps caching; a block past it is a mapping of its
// own marked for huge pages, and one past the limit fails cleanly. Runs in
// a new process, so that the arena is made under the limit; exits 0 when all
// holds.
[[noreturn]] void run_under_address_space_limit() {
  const rlim_t two_gb = rlim_t{2} << 30;
  const rlimit limit{two_gb, two_gb};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(9);
  void* block = acquire_work_memory(64 * kMB);
  std::memset(block, 1, 64 * kMB);
  release_work_memory(block);
  if (cached_work_memory() < 64 * kMB) _exit(1);
  if (acquire_work_memory(64 * kMB) != block) _exit(2);
  void* most = acquire_work_memory(900 * kMB);
  void* beyond = acquire_work_memory(256 * kMB);
  if (mapping_flags(beyond).find(" hg ") == std::string::npos) _exit(3);
  try {
    acquire_work_memory(std::size_t{30} << 30);
    _exit(4);
  } catch (const std::bad_alloc&) {
  }
  release_work_memory(beyond);
  release_work_memory(most);
  _exit(0);
}

TEST(WorkMemoryDeathTest, UnderAnAddressSpaceLimitTheArenaStillServes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_under_address_space_limit(), ::testing::ExitedWithCode(0), "");
}
#endif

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
