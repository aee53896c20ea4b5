/*
 * Checks the record that each of four libraries returns from its own library_record(), then
 * formats one record's fields as a banner line.
 */
#include "support/library_version.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pvarn/format.h"

namespace {

TEST(LibraryVersion, RecordsOfTheFourLibraries) {
  struct Row {
    const pvarn::library_record_t& record;
    const char* name;
    // One byte per part above a zero low byte: 0x03052200 holds 3, 5 and 0x22, which is 34, to
    // match "3.5.34".
    std::uint32_t version;
    const char* text;
  };
  const Row rows[] = {
      {pvarn::library_record(), "pvarn", 0x03052200, "3.5.34"},
      {ovt::library_record(), "ovt", 0x02061a00, "2.6.26"},
      {qxvds::library_record(), "qxvds", 0x01000b00, "1.0.11"},
      {KVOLAP::library_record(), "kvolap", 0x01041d00, "1.4.29"},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(r.record.name, r.name);
    EXPECT_EQ(r.record.version, r.version) << r.name;
    EXPECT_STREQ(r.record.version_text, r.text);
    EXPECT_STRNE(r.record.title, "");
  }
  // Two calls must yield the same object, not equal copies.
  EXPECT_EQ(&pvarn::library_record(), &pvarn::library_record());
  const auto& engine = KVOLAP::library_record();
  EXPECT_EQ(pvarn::strprintf("  %s %s (0x%x) %s\n", engine.name, engine.version_text,
                             engine.version, engine.title),
            "  kvolap 1.4.29 (0x1041d00) OLAP Cube Engine\n");
}

}  // namespace
