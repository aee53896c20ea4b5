/*
 * Exercises the per-level store of cached fact values, in which each cache line has an entry that
 * is set up first and gets its column when it is first read. Entries are either local to one
 * object or shared with its copies, and the tests follow both kinds through set-up, change of
 * mode, copying and clearing.
 */
#include "engine/facts/level_fact_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/formula/calc_error_value.h"

namespace {

using KVOLAP::LevelFactData;
using LevelData = PTDirectSmartPtr<LevelFactData>;

TEST(LevelFactData, ColumnsAreMadeOnFirstUse) {
  LevelData four(new LevelFactData(4));
  four->setup_cache(2, nullptr, false, true);
  EXPECT_EQ(four->index.size(), 3u);
  const double* values = four->values(2);
  // Four groups have five cells. The empty mark is a NaN, which never equals itself, so the bits
  // are compared.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[i]), 0x7FF8F00000000000u);
  EXPECT_EQ(four->index[2].values, values);
  const int* ranks = four->ranks(2);
  EXPECT_EQ(ranks[0], -1);
  EXPECT_EQ(ranks[3], -1);
  LevelData one(new LevelFactData(1));
  one->setup_cache(0, nullptr, true, true);
  // A single group needs no ranking: its rank is 0 from the start instead of the -1 for not
  // computed.
  EXPECT_EQ(one->ranks(0)[0], 0);
}

TEST(LevelFactData, SetupKeepsComputedCellsUnlessTheModeChanges) {
  double column[3] = {1, 2, 3};
  LevelData data(new LevelFactData(2));
  data->setup_cache(0, nullptr, false, true);
  data->values(0)[1] = 42;
  // Repeating the same set-up must not wipe the 42 stored above.
  data->setup_cache(0, nullptr, false, true);
  EXPECT_EQ(data->values(0)[1], 42);
  EXPECT_EQ(data->index[0].flags, LevelFactData::kSetUp | LevelFactData::kLazy);

  data->setup_cache(1, column, true, true);
  EXPECT_EQ(data->values(1), column) << "an external column is used as it is";
  data->setup_cache(1, nullptr, true, true);
  EXPECT_TRUE(KVOLAP::is_not_computed(data->values(1)[0]))
      << "switching to an own column resets the entry";

  data->clear_cache(5);  // not set up: nothing happens
  data->clear_cache(0);
  EXPECT_FALSE(data->is_set_up(0));
  EXPECT_EQ(data->index[0].values, nullptr);
}

TEST(LevelFactData, CopiesShareTheSharedEntries) {
  LevelData original(new LevelFactData(3));
  original->setup_cache(0, nullptr, true, true);
  original->setup_cache(1, nullptr, false, true);
  original->values(0)[2] = 7;
  original->values(1)[2] = 8;
  LevelData copy(new LevelFactData(*original));
  // A copy starts without entries of its own, so each line has to be set up again before it is
  // read.
  EXPECT_TRUE(copy->index.empty());
  copy->setup_cache(0, nullptr, true, true);
  copy->setup_cache(1, nullptr, false, true);
  EXPECT_EQ(copy->values(0)[2], 7) << "shared values survive the copy";
  EXPECT_TRUE(KVOLAP::is_not_computed(copy->values(1)[2])) << "local ones do not";
  copy->clear_cache(0);
  EXPECT_EQ((*original->shared)[0].values, nullptr) << "clearing a shared entry clears it for both";
  original->clear_all();
  EXPECT_TRUE(original->shared->empty());
}

}  // namespace
