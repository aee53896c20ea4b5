/*
 * Checks the text and stream helpers of the doh library: splitting, reading lines, copying between
 * objects and printing argument lists. Strings serve as in-memory streams with a read position, so
 * the tests rewind a new string before reading from it, except for split, which starts at the
 * beginning by itself.
 */
#include "support/doh/doh.h"
#include "tests/support/doh/doh_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using doh_test::owned;
using doh_test::text;

namespace {

std::vector<std::string> items(DOH* list) {
  std::vector<std::string> out;
  for (int i = 0; i < doh_len(list); ++i) out.push_back(text(doh_list_get(list, i)));
  return out;
}

TEST(DohIo, Split) {
  struct Case {
    const char* text;
    int max_splits;
    std::vector<std::string> expected;
  } cases[] = {
      {"a,b,c", -1, {"a", "b", "c"}},
      {",,a,,b,", -1, {"a", "b", ""}},
      {"a,b,c", 1, {"a", "b,c"}},
      {"a,b,c", 0, {"a,b,c"}},
      {"", -1, {""}},
  };
  // Leading and repeated separators are skipped, but a trailing one leaves an empty last piece:
  // ",,a,,b," gives "a", "b", "". A limit of -1 means no limit, and 0 returns the whole text as
  // one piece.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    owned s(doh_new_string(c.text));  // at its end: split reads from the start
    owned pieces(doh_split(s.get(), ',', c.max_splits));
    EXPECT_EQ(items(pieces.get()), c.expected);
  }
}

TEST(DohIo, ReadLine) {
  owned s(doh_new_string("one\r\ntwo\n\nthree"));
  doh_seek(s.get(), 0, SEEK_SET);
  std::vector<std::string> lines;
  // Each line is a new object that the caller must release; null marks the end. The last line
  // counts even without a newline.
  while (DOH* line = doh_read_line(s.get())) {
    lines.push_back(text(line));
    doh_delete(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
}

TEST(DohIo, CopyWriteAllAndPrintv) {
  const std::string big(40000, 'z');
  owned in(doh_new_string(big.c_str()));
  owned out(doh_new_string(nullptr));
  doh_seek(in.get(), 0, SEEK_SET);
  EXPECT_EQ(doh_copy_to(in.get(), out.get()), 40000);
  EXPECT_EQ(text(out.get()), big);
  EXPECT_EQ(doh_copy_to(nullptr, out.get()), 0);

  owned h(doh_new_hash());
  EXPECT_EQ(doh_write_all(h.get(), "abc", 3), -1);
  // The first copy left the source at its end, so no write to the hash is attempted and the result
  // is 0, not -1.
  EXPECT_EQ(doh_copy_to(in.get(), h.get()), 0);  // nothing left to read

  owned list(doh_new_list());
  doh_list_insert(list.get(), DOH_END, "l1");
  doh_list_insert(list.get(), DOH_END, "l2");
  owned word(doh_new_string("w"));
  owned printed(doh_new_string(nullptr));
  // The list contributes its items and doh_none ends the arguments, so "after" is not printed: 1 +
  // 1 + 2 + 2 = 6 characters.
  EXPECT_EQ(doh_printv(printed.get(), "c", word.get(), list.get(), doh_none(), "after", nullptr),
            6);
  EXPECT_EQ(text(printed.get()), "cwl1l2");
}

}  // namespace
