/*
 * Checks the doh library's list object: index rules for inserting, reading, replacing and
 * deleting, growth, iteration, sorting and text output. Most tests build a list of one-letter
 * strings with list_of and compare the joined text, so a wrong position shows up as a changed
 * word.
 */
#include "support/doh/doh.h"
#include "tests/support/doh/doh_test_support.h"

#include <gtest/gtest.h>

#include <string>

using doh_test::owned;
using doh_test::str;
using doh_test::text;

namespace {

std::string joined(DOH* list) {
  std::string out;
  for (int i = 0; i < doh_len(list); ++i) out += text(doh_list_get(list, i));
  return out;
}

owned list_of(const char* items) {
  owned l(doh_new_list());
  for (const char* p = items; *p; ++p) {
    // The buffer is reused on each pass, so the list has to make its own string object from the
    // text.
    const char item[2] = {*p, 0};
    doh_list_insert(l.get(), DOH_END, item);
  }
  return l;
}

TEST(DohList, InsertionIndexes) {
  // With three items, any index from 3 up appends, and so does -2; the other negative values, -1
  // and -5, insert at the front.
  struct Case {
    int index;
    const char* expected;
  } cases[] = {{100, "abcX"}, {3, "abcX"}, {-2, "abcX"}, {-5, "Xabc"},
               {-1, "Xabc"},  {0, "Xabc"}, {1, "aXbc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    owned l = list_of("abc");
    EXPECT_EQ(doh_list_insert(l.get(), c.index, "X"), 0);
    EXPECT_EQ(joined(l.get()), c.expected);
  }
  owned l = list_of("abc");
  EXPECT_EQ(doh_list_insert(l.get(), 0, nullptr), -1);
}

TEST(DohList, GrowsPastEightItemsAndKeepsThem) {
  owned l = list_of("abcdefgh");
  EXPECT_EQ(doh_list_insert(l.get(), DOH_END, "i"), 0);
  EXPECT_EQ(joined(l.get()), "abcdefghi");
}

TEST(DohList, ReadSetDeleteWithIndexConventions) {
  owned l = list_of("abc");
  EXPECT_EQ(text(doh_list_get(l.get(), DOH_BEGIN)), "a");
  EXPECT_EQ(text(doh_list_get(l.get(), DOH_END)), "c");
  EXPECT_EQ(doh_list_get(l.get(), 3), nullptr);  // out of range reads nothing
  EXPECT_EQ(doh_list_get(l.get(), -7), nullptr);

  owned value(doh_new_string("B"));
  // Without this extra reference the list and the local holder would share a single one, and both
  // would release it.
  doh_incref(value.get());  // set takes over a reference
  EXPECT_EQ(doh_list_set(l.get(), 1, value.get()), 0);
  EXPECT_EQ(doh_refcount(value.get()), 2);
  EXPECT_EQ(doh_list_set(l.get(), 1, nullptr), -1);
  EXPECT_EQ(doh_list_set(l.get(), 9, "z"), -1);
  EXPECT_EQ(joined(l.get()), "aBc");

  EXPECT_EQ(doh_list_delete(l.get(), DOH_END), 0);
  EXPECT_EQ(doh_list_delete(l.get(), DOH_BEGIN), 0);
  EXPECT_EQ(doh_list_delete(l.get(), 5), -1);
  EXPECT_EQ(joined(l.get()), "B");
  // Removing the neighbours leaves the count alone; only the clear below gives up the list's
  // reference.
  EXPECT_EQ(doh_refcount(value.get()), 2);
  doh_clear(l.get());
  EXPECT_EQ(doh_refcount(value.get()), 1);
}

TEST(DohList, IterationCopyAndSort) {
  owned l = list_of("cab");
  std::string seen;
  for (DOH* item = doh_first_item(l.get()); item; item = doh_next_item(l.get())) seen += text(item);
  EXPECT_EQ(seen, "cab");
  EXPECT_EQ(doh_next_item(l.get()), nullptr);

  owned c(doh_copy(l.get()));
  EXPECT_EQ(doh_list_get(c.get(), 0), doh_list_get(l.get(), 0));
  // A copy duplicates the list but shares its items, so each item is held once by either list.
  EXPECT_EQ(doh_refcount(doh_list_get(c.get(), 0)), 2);

  // Sorting reorders only this list's item slots, so the copy keeps "cab". The result is 1 for a
  // list and 0 for something that cannot be sorted, such as plain text.
  EXPECT_EQ(doh_list_sort(l.get()), 1);
  EXPECT_EQ(joined(l.get()), "abc");
  EXPECT_EQ(joined(c.get()), "cab");
  EXPECT_EQ(doh_list_sort(const_cast<char*>("text")), 0);
}

TEST(DohList, TextAndDump) {
  owned l = list_of("ab");
  EXPECT_EQ(str(l.get()), "List[ a, b ]\n");
  owned empty(doh_new_list());
  EXPECT_EQ(str(empty.get()), "List[  ]\n");

  owned out(doh_new_string(nullptr));
  // The dump writes the items without brackets or separators and returns the number of characters,
  // here 2.
  EXPECT_EQ(doh_dump(l.get(), out.get()), 2);
  EXPECT_EQ(text(out.get()), "ab");

  doh_list_insert(l.get(), DOH_END, l.get());
  EXPECT_NE(str(l.get()).find(", List("), std::string::npos);  // no endless recursion
  // The list holds a reference to itself, which has to go or its count could not reach zero.
  doh_list_delete(l.get(), DOH_END);
}

}  // namespace
