/*
 * Checks a pool that hands out fixed-size objects from chunks: how many objects fit a chunk, where
 * each object lies and what happens once objects are given back. An object's index fixes its
 * place, index / per_chunk() being the chunk and index % per_chunk() the slot in it. The tests
 * therefore hold allocate(), at() and chunk() against each other.
 */
#include "engine/data/stack_mem_mgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using KVOLAP::StackMemMgr;

TEST(StackMemMgr, ChunksHoldAPowerOfTwoOfAtLeastEightObjects) {
  struct Case {
    unsigned size, chunk_bytes, per_chunk;
  };
  // Chunk bytes divided by object size is rounded up to a power of two: 0x4000 / 3 is 5461 and
  // gives 8192, 81 / 9 gives 16, and 4 / 1 is raised to the minimum of 8.
  for (const Case& c :
       {Case{8, 0x4000, 2048}, Case{1, 0x4000, 16384}, Case{4, 0x4000, 4096}, Case{3, 0x4000, 8192},
        Case{1, 4, 8}, Case{3000, 0x4000, 8}, Case{9, 81, 16}}) {
    EXPECT_EQ(StackMemMgr(c.size, c.chunk_bytes).per_chunk(), c.per_chunk)
        << c.size << " " << c.chunk_bytes;
  }
}

TEST(StackMemMgr, AddressesFollowTheChunksAndNeverMove) {
  StackMemMgr pages(8, 0x4000);
  EXPECT_EQ(pages.chunk(0), nullptr) << "nothing is allocated before the first object";
  std::vector<void*> seen;
  // One object more than the 2048 of a chunk, so the last one opens chunk 1.
  for (unsigned i = 0; i < 2049; ++i) {
    void* p = pages.allocate();
    *static_cast<unsigned long long*>(p) = i;
    seen.push_back(p);
  }
  EXPECT_EQ(pages.count(), 2049u);
  ASSERT_NE(pages.chunk(1), nullptr);
  EXPECT_EQ(pages.chunk(2), nullptr);
  EXPECT_EQ(seen[2048], pages.chunk(1));
  EXPECT_EQ(seen[2047], pages.chunk(0) + 2047 * 8);
  for (unsigned i = 0; i < 2049; i += 511) {
    EXPECT_EQ(pages.at(i), seen[i]);
    EXPECT_EQ(*static_cast<unsigned long long*>(pages.at(i)), i);
  }
  unsigned visited = 0;
  pages.for_each_chunk(2049, [&](const unsigned char* chunk, unsigned first, unsigned n) {
    EXPECT_EQ(chunk, pages.at(first));
    visited += n;
  });
  EXPECT_EQ(visited, 2049u);
}

TEST(StackMemMgr, ObjectsGivenBackReuseTheirChunks) {
  StackMemMgr pages(8, 64);  // 8 objects a chunk
  for (unsigned i = 0; i < 24; ++i) pages.allocate();
  const unsigned char* chunks[] = {pages.chunk(0), pages.chunk(1), pages.chunk(2)};
  // Objects 0 to 2 stay; the next 21 allocations fill indices 3 to 23 of the same three chunks,
  // and only the 25th object needs a fourth.
  pages.release_to(3);
  for (unsigned i = 3; i < 24; ++i) EXPECT_EQ(pages.allocate(), pages.at(i));
  for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(pages.chunk(k), chunks[k]) << k;
  EXPECT_EQ(pages.chunk(3), nullptr);
  pages.allocate();
  EXPECT_NE(pages.chunk(3), nullptr);
  EXPECT_EQ(pages.at(24), pages.chunk(3));
}

}  // namespace
