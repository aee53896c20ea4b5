/*
 * Checks the order a topological sorter produces, where add(a, b) means b must come before a.
 * Edges build up in one sorter across calls, sorting leaves them intact, and vertices on or behind
 * a cycle are omitted from the output and counted by left_out.
 */
#include "support/pvarn/topological_sorter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

std::vector<int> sorted(pvarn::topological_sorter& sorter) {
  std::vector<int> out(sorter.vertex_count());
  // The buffer has room for every vertex, but a cycle makes sort write fewer; its returned end
  // pointer gives the real length.
  out.resize(static_cast<std::size_t>(sorter.sort(out.data()) - out.data()));
  return out;
}

TEST(TopologicalSorter, PrerequisitesComeFirst) {
  pvarn::topological_sorter sorter;
  sorter.add(0, 1);
  sorter.add(1, 2);
  EXPECT_EQ(sorted(sorter), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(sorter.left_out(), 0u);
  EXPECT_EQ(sorted(sorter), (std::vector<int>{2, 1, 0}));  // sorting again gives the same

  sorter.add(2, 0);  // closes a cycle
  EXPECT_EQ(sorted(sorter), std::vector<int>{});
  EXPECT_EQ(sorter.left_out(), 3u);
}

TEST(TopologicalSorter, SourcesInIncreasingOrderEdgesNewestFirst) {
  pvarn::topological_sorter sorter;
  sorter.add(3, 0);
  sorter.add(1, 0);
  sorter.add(2, 4);
  sorter.add(5, 5);  // a self-loop is a cycle
  sorter.add(6, 5);  // behind the cycle
  // 0 and 4 need nothing, so they lead; 0 then frees 1 before 3, its newer edge first, and 4 frees
  // 2.
  EXPECT_EQ(sorted(sorter), (std::vector<int>{0, 4, 1, 3, 2}));
  EXPECT_EQ(sorter.left_out(), 2u);
}

TEST(TopologicalSorter, NegativeNumbersOnlyAddTheOtherVertex) {
  pvarn::topological_sorter sorter;
  sorter.add(2, -1);
  sorter.add(-1, 4);
  EXPECT_EQ(sorter.vertex_count(), 5u);
  EXPECT_EQ(sorted(sorter), (std::vector<int>{0, 1, 2, 3, 4}));
  try {
    sorter.add(-1, -1);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "The node number is out of range");
  }
}

}  // namespace
