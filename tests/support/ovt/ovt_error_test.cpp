/*
 * Checks the table that turns error codes into text and the exception classes that carry a code
 * with a message. A code given alone takes its message from that table, and both survive being
 * caught as a base class or copied.
 */
#include "support/ovt/ovt_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OvtErrorText, TableAndItsEnds) {
  struct Row {
    unsigned code;
    const char* text;
  };
  // The digits above the low byte pick a group and the low byte an entry, so 0x10A is entry 0x0A
  // of group 1. An empty entry gives "", which differs from the text for a code outside the table.
  const Row rows[] = {
      {0x000, "Common error"},
      {0x005, "Namespace does not exist"},
      {0x002, ""},  // empty entries are part of the table
      {0x309, ""},
      {0x10A, "Duplicate field name"},
      {0x208, "Duplicate fields"},
      {0x307, "Cannot create new typespace - too many typespaces"},
      {0x404, "Incompatible field types"},
      {0x406, "Unsupported operation"},
      // one past the end of each group, and codes outside every group
      {0x007, "<unknown error>"},
      {0x10D, "<unknown error>"},
      {0x20B, "<unknown error>"},
      {0x30A, "<unknown error>"},
      {0x409, "<unknown error>"},
      {0x4FF, "<unknown error>"},
      {0x500, "<unknown error>"},
      {0xFFFFFFFF, "<unknown error>"},
  };
  for (const Row& r : rows) EXPECT_STREQ(ovt::error_text(r.code), r.text) << std::hex << r.code;
}

TEST(OvtError, FamilyKeepsCodeAndMessage) {
  try {
    throw ovt::incompatible_error(0x404, "Types <string_ptr> and <int32 > are not compatible");
  } catch (const ovt::ovt_error& e) {
    EXPECT_EQ(e.code(), 0x404);
    EXPECT_STREQ(e.what(), "Types <string_ptr> and <int32 > are not compatible");
  }
  try {
    throw ovt::registration_error(0x308);
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Cannot create new type - the typespace is full");
    // std::logic_error has no code(), so the cast crosses to ovt_error and throws std::bad_cast if
    // the object isn't one.
    EXPECT_EQ(dynamic_cast<const ovt::ovt_error&>(e).code(), 0x308);
  }
  const ovt::ovt_error original(0x102);
  const ovt::ovt_error copy = original;
  EXPECT_EQ(copy.code(), 0x102);
  EXPECT_STREQ(copy.what(), "Invalid type name");
}

}  // namespace
