/*
 * Checks two forms of the ELF string hash, one adding characters as signed values and one as
 * unsigned, each through its zero-terminated and its counted overload.
 */
#include "support/pvarn/elf_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(ElfHash, KnownValuesOfBothForms) {
  struct Case {
    const char* text;
    std::uint32_t signed_form;
    std::uint32_t classic_form;
  };
  // "abc" goes 0x61, 0x672, 0x6783. With "\xE9", -23 is 0xFFFFFFE9; folding the top four bits down
  // and clearing them leaves 0x0FFFFF19.
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0x6783, 0x6783},
      {"\xE9", 0x0FFFFF19, 0xE9},  // 0xE9 is added as -23
      {"geo::point", 0x0E118474, 0x0E118474},
      {"The quick brown fox jumps over the lazy dog", 0x04280C57, 0x04280C57},
      {"caf\xC3\xA9 cr\xC3\xA8me", 0x0028C485, 0x0036F485},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(pvarn::elf_hash(c.text), c.signed_form);
    EXPECT_EQ(pvarn::elf_hash(c.text, std::strlen(c.text)), c.signed_form);
    EXPECT_EQ(pvarn::classic_elf_hash(c.text), c.classic_form);
    EXPECT_EQ(pvarn::classic_elf_hash(c.text, std::strlen(c.text)), c.classic_form);
  }
}

TEST(ElfHash, BlockFormTakesEmbeddedZeros) {
  const char block[] = {'a', '\0', 'b'};
  // The zero still shifts the hash: 0x61, 0x610, then 0x6100 + 0x62.
  EXPECT_EQ(pvarn::elf_hash(block, 3), 0x6162u);
  EXPECT_EQ(pvarn::elf_hash(block), pvarn::elf_hash("a"));
}

}  // namespace
