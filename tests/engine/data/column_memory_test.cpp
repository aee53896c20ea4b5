#include "engine/data/column_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace KVOLAP {
namespace {

// Every byte asked for is usable (the sanitizers see any shortfall) on both
// sides of the huge page size, and each block is freed as what it is.
TEST(ColumnMemory, BlocksAroundTheHugePageSize) {
  constexpr std::size_t huge = std::size_t{2} << 20;
  for (const std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, huge - 1, huge, huge + 1, 5 * huge + 12345}) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<unsigned char*>(allocate_column_memory(bytes));
    ASSERT_NE(p, nullptr);
    if (bytes) {
      std::memset(p, 0xA5, bytes);
      EXPECT_EQ(p[bytes - 1], 0xA5);
    }
    free_column_memory(p, bytes);
  }
  free_column_memory(nullptr, huge);
}

}  // namespace
}  // namespace KVOLAP
