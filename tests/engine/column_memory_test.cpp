#include "engine/column_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace KVOLAP {
namespace {

// Every byte asked for is usable (the sanitizers see any shortfall), and a
// block of a huge page or more starts on a huge page boundary.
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
    if (bytes >= huge) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % huge, 0u);
    }
    std::free(p);
  }
}

}  // namespace
}  // namespace KVOLAP
