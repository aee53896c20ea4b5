/*
 * Checks a pool that stores equal texts once, so that equal pointers mean equal texts, and keeps a
 * writable code word with each. The converters, one reading through a char pointer and one reading
 * a bounded array, must output the very pointer that intern() gives for the same text.
 */
#include "engine/data/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/data_converter.h"

namespace {

using namespace KVOLAP;

const char* convert(const DataConverter& conv, const void* src) {
  const char* out = nullptr;
  conv.convert(&out, src);
  return out;
}

TEST(StringTable, PoolsEachTextOnceWithItsCodeWordBeforeIt) {
  StringTable pool;
  const char* a = pool.intern("a");
  const char* b = pool.intern("b");
  EXPECT_EQ(pool.intern("a"), a);
  EXPECT_NE(a, b);
  const char* empty = pool.intern("");
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(pool.size(), 3u);
  EXPECT_EQ(StringTable::code_of(a), 0);
  // Writes the stored word itself, so a later intern() of the same text finds the 7 again; the
  // text after the word must stay intact.
  StringTable::code_of(b) = 7;
  EXPECT_EQ(StringTable::code_of(pool.intern("b")), 7);
  EXPECT_STREQ(b, "b");
}

TEST(StringTable, ConvertersPoolPointersAndBoundedArrays) {
  StringTable pool;
  const StringPtrConverter from_pointer(&pool);
  const char* text = "abc";
  const char* null_text = nullptr;
  EXPECT_EQ(convert(from_pointer, &text), pool.intern("abc"));
  EXPECT_EQ(convert(from_pointer, &null_text), pool.intern(""))
      << "a missing text is the empty text";

  const String2StrPtrConverter from_array(&pool, 4);
  const char full[6] = {'w', 'x', 'y', 'z', 'q', 0};
  const char short_text[4] = "ab";
  EXPECT_STREQ(convert(from_array, full), "wxyz") << "an array without NUL ends at its capacity";
  EXPECT_EQ(convert(from_array, short_text), convert(from_array, "ab"));
  // The four texts are "abc", the empty one, "wxyz" and "ab".
  EXPECT_EQ(pool.size(), 4u);
}

TEST(StringTable, TextsDifferingInAnyOneCharacterPoolApart) {
  StringTable pool;
  std::size_t texts = 0;
  // Each length adds its base and one variant per position, length + 1 texts, so every position
  // must count in the comparison of texts.
  for (std::size_t length = 1; length <= 18; ++length) {
    const std::string base(length, 'k');
    const char* pooled = pool.intern(base.data(), length);
    ++texts;
    for (std::size_t i = 0; i < length; ++i) {
      std::string other = base;
      other[i] = 'K';
      EXPECT_NE(pool.intern(other.data(), length), pooled) << length << " " << i;
      ++texts;
    }
    // A fresh copy at another address must still give the first pointer, since content decides.
    EXPECT_EQ(pool.intern(std::string(base).data(), length), pooled) << length;
  }
  EXPECT_EQ(pool.size(), texts);
}

}  // namespace
