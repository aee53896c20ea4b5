/*
 * Checks object storage, reference counts, interned strings, meta attributes and the generic calls
 * that accept both objects and plain pointers. Pools and interned strings are shared by the whole
 * process, so tests that need an untouched library run in a child process, where FRESH_CHECK takes
 * the place of the usual expectations. The other tests share one process and avoid assumptions
 * about what else is alive.
 */
#include "support/doh/doh.h"
#include "tests/support/doh/doh_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

using doh_test::owned;
using doh_test::str;
using doh_test::text;

namespace {

// Record counts of the pools, newest first, as doh_memory_stats prints them.
std::vector<long> pool_sizes() {
  // The statistics are printed to standard output rather than returned, so the output is captured
  // and the record count is picked from each pool line.
  testing::internal::CaptureStdout();
  doh_memory_stats(false);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<long> sizes;
  const std::regex line(R"(Pool +[0-9a-f]+: size = +(\d+)\.)");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    sizes.push_back(std::stol((*it)[1]));
  return sizes;
}

TEST(DohPool, FirstPoolDoublesWhenFullAndFreedRecordsComeFirst) {
  // The threadsafe style runs the test binary anew for the child, so no objects from earlier tests
  // are in its pools.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // None takes one record and the 4095 strings take the rest of the first 4096, so the next string
  // opens a pool of 8192. A freed record is handed out again before unused ones, whatever the
  // type: the list lands at the address of the deleted string.
  EXPECT_EXIT(
      {
        FRESH_CHECK(pool_sizes().empty());
        std::vector<DOH*> objects;
        for (int i = 0; i < 4095; ++i)
          objects.push_back(doh_new_string(nullptr));  // None is the 4096th
        FRESH_CHECK(pool_sizes() == std::vector<long>({4096}));
        objects.push_back(doh_new_string(nullptr));
        FRESH_CHECK(pool_sizes() == std::vector<long>({8192, 4096}));

        DOH* freed = objects[10];
        doh_delete(freed);
        DOH* again = doh_new_list();
        FRESH_CHECK(again == freed);
        FRESH_CHECK(std::string(doh_type_name(doh_type_of(again))) == "List");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(DohPool, ShutdownFreesEverythingOnlyWhenNothingIsReferenced) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Shutdown returns an object that is still referenced, or null once everything is freed. The
  // steps hold one blocker at a time: an extra reference on None, then one on an interned string,
  // then a live hash. The string "released" has no extra reference and does not block. After the
  // successful shutdown the pointers obtained before it are dead, so the restart works only with
  // new objects.
  EXPECT_EXIT(
      {
        FRESH_CHECK(doh_shutdown() == nullptr);  // nothing started yet

        DOH* none = doh_none();
        doh_incref(none);
        FRESH_CHECK(doh_shutdown() == none);
        doh_delete(none);

        DOH* key = doh_intern("kept");
        doh_incref(key);
        DOH* other = doh_intern("released");
        FRESH_CHECK(doh_shutdown() == key);
        doh_delete(key);

        DOH* live = doh_new_hash();
        FRESH_CHECK(doh_shutdown() == live);
        FRESH_CHECK(pool_sizes().size() == 1);
        doh_delete(live);

        FRESH_CHECK(doh_shutdown() == nullptr);
        FRESH_CHECK(pool_sizes().empty());
        (void)other;

        // The library starts again from scratch.
        DOH* s = doh_new_string("again");
        FRESH_CHECK(pool_sizes() == std::vector<long>({4096}));
        FRESH_CHECK(doh_intern("kept") != nullptr);
        doh_delete(s);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(DohPool, MemoryStatsCollectsLiveObjects) {
  owned list(doh_new_list());
  testing::internal::CaptureStdout();
  owned collected(doh_memory_stats(true));
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("\nObject types\n    Strings   : "));
  // Other objects may be alive in this process, so the test looks for its own list by address
  // instead of counting. The collecting list must leave itself out.
  bool found = false;
  for (int i = 0; i < doh_len(collected.get()); ++i) {
    EXPECT_NE(doh_list_get(collected.get(), i), collected.get());
    found = found || doh_list_get(collected.get(), i) == list.get();
  }
  EXPECT_TRUE(found);
}

TEST(DohPool, InternedStringOutlivesItsReleases) {
  DOH* s = doh_intern("doh-pool-interned");
  EXPECT_EQ(doh_intern("doh-pool-interned"), s);
  EXPECT_EQ(doh_refcount(s), 1);
  // Releasing an interned string takes its count from 1 to 0 and no lower. The string stays valid
  // and can be looked up again, whereas an ordinary string released twice aborts.
  doh_delete(s);
  EXPECT_EQ(doh_refcount(s), 0);
  doh_delete(s);
  EXPECT_EQ(doh_refcount(s), 0);
  EXPECT_EQ(text(s), "doh-pool-interned");
  EXPECT_EQ(doh_intern("doh-pool-interned"), s);
}

TEST(DohPool, CountsAndCopies) {
  owned s(doh_new_string("abc"));
  EXPECT_EQ(doh_refcount(s.get()), 1);
  doh_incref(s.get());
  EXPECT_EQ(doh_refcount(s.get()), 2);
  doh_delete(s.get());
  doh_set_userflag(s.get(), true);
  // A set flag reads back as -1, not 1, so callers have to test for nonzero.
  EXPECT_EQ(doh_get_userflag(s.get()), -1);
  EXPECT_EQ(doh_refcount(s.get()), 1);  // the flag bits do not disturb the count
  doh_set_userflag(s.get(), false);
  EXPECT_EQ(doh_get_userflag(s.get()), 0);

  // Plain text carries no count; -2 marks a pointer that is not an object.
  EXPECT_EQ(doh_refcount("abc"), -2);
  EXPECT_EQ(doh_copy(nullptr), nullptr);
  EXPECT_EQ(doh_copy("abc"), nullptr);

  DOH* none = doh_none();
  owned none_copy(doh_copy(none));
  // None is a single shared object, so copying it gives the same pointer.
  EXPECT_EQ(none_copy.get(), none);
  EXPECT_EQ(str(none), "<None>");
}

TEST(DohPool, MetaAttributesFollowCopies) {
  owned s(doh_new_string("x"));
  // An object without meta attributes gives an empty list, while a plain pointer, checked at the
  // end, gives null.
  owned empty(doh_meta_keys(s.get()));
  EXPECT_EQ(doh_len(empty.get()), 0);
  EXPECT_EQ(doh_getmeta(s.get(), "colour"), nullptr);
  EXPECT_EQ(doh_setmeta(s.get(), "colour", "red"), 0);
  EXPECT_EQ(text(doh_getmeta(s.get(), "colour")), "red");

  owned copy(doh_copy(s.get()));
  EXPECT_EQ(text(doh_getmeta(copy.get(), "colour")), "red");
  // The copy has its own set of meta attributes, so a deletion on the original leaves the copy's
  // "colour" in place.
  EXPECT_EQ(doh_delmeta(s.get(), "colour"), 1);
  EXPECT_EQ(doh_getmeta(s.get(), "colour"), nullptr);
  EXPECT_EQ(text(doh_getmeta(copy.get(), "colour")), "red");
  owned keys(doh_meta_keys(copy.get()));
  EXPECT_EQ(doh_len(keys.get()), 1);

  EXPECT_EQ(doh_setmeta(const_cast<char*>("plain"), "colour", "red"), 0);
  EXPECT_EQ(doh_meta_keys(const_cast<char*>("plain")), nullptr);
}

TEST(DohGeneric, QueriesOnObjectsAndPlainPointers) {
  owned s(doh_new_string("hello"));
  owned h(doh_new_hash());
  int target = 0;
  owned v(doh_new_void(&target, nullptr));

  // Pointers that are not objects are treated as C text: their length is the string length and
  // their data is the pointer itself. They have no type, and their hash value is 0.
  EXPECT_EQ(doh_len(nullptr), 0);
  EXPECT_EQ(doh_len("four"), 4);
  EXPECT_EQ(doh_len(s.get()), 5);
  EXPECT_EQ(doh_data("plain"), static_cast<const void*>("plain"));
  EXPECT_EQ(doh_data(h.get()), nullptr);
  EXPECT_EQ(doh_data(v.get()), &target);
  EXPECT_EQ(doh_hashval("x"), 0);
  EXPECT_EQ(doh_type_of("x"), nullptr);
  EXPECT_STREQ(doh_type_name(nullptr), "<NIL>");
  EXPECT_STREQ(doh_type_name(doh_type_of(v.get())), "VoidObj");
  EXPECT_EQ(str("plain"), "plain");
  EXPECT_THAT(str(v.get()), testing::MatchesRegex("<Object 'VoidObj' at [0-9a-f]+>"));

  EXPECT_TRUE(doh_is_mapping(h.get()));
  EXPECT_FALSE(doh_is_mapping("x"));
  // One string object answers as sequence, file and string alike, so these queries do not exclude
  // each other.
  EXPECT_TRUE(doh_is_sequence(s.get()));
  EXPECT_TRUE(doh_is_file(s.get()));
  EXPECT_TRUE(doh_is_string(s.get()));
  EXPECT_FALSE(doh_is_string(h.get()));

  // Operations a type lacks give their defaults.
  EXPECT_EQ(doh_getattr(s.get(), "k"), nullptr);
  EXPECT_EQ(doh_setattr(s.get(), "k", "v"), 0);
  EXPECT_EQ(doh_list_get(h.get(), 0), nullptr);
  EXPECT_EQ(doh_list_insert(h.get(), 0, "v"), -1);
  EXPECT_EQ(doh_getc(h.get()), -1);
  EXPECT_EQ(doh_close(h.get()), 0);
  EXPECT_EQ(doh_close(s.get()), 0);
  EXPECT_EQ(doh_dump(h.get(), s.get()), 0);
  EXPECT_EQ(doh_replace(h.get(), "a", "b", DOH_REPLACE_ANY), 0);
  EXPECT_EQ(doh_getline(nullptr), 0);
}

TEST(DohGeneric, Compare) {
  owned a(doh_new_string("a"));
  owned b(doh_new_string("b"));
  owned h(doh_new_hash());
  owned l(doh_new_list());
  // Null sorts before text, and text compares the same whether it is an object or a C string. A
  // hash and a list give 1 in both directions, so the result is no ordering across different
  // types. The byte 0xe9 counts as 233, above 'a' at 97; as a signed char it would be negative and
  // sort first.
  struct Case {
    const DOH* x;
    const DOH* y;
    int expected;
  } cases[] = {
      {a.get(), b.get(), -1}, {b.get(), a.get(), 1}, {a.get(), "a", 0},  {"a", b.get(), -1},
      {nullptr, nullptr, 0},  {"a", nullptr, 1},     {nullptr, "a", -1}, {h.get(), l.get(), 1},
      {l.get(), h.get(), 1},  {"\xe9", "a", 1},  // bytes compare unsigned
  };
  for (const Case& c : cases) EXPECT_EQ(doh_compare(c.x, c.y), c.expected);
}

TEST(DohGeneric, FileOperationsReachCFiles) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(doh_write(f, "ab\n", 3), 3);
  EXPECT_EQ(doh_putc('c', f), 'c');
  EXPECT_EQ(doh_tell(f), 4);
  // C streams opened for update need a reposition between writing and reading.
  EXPECT_EQ(doh_seek(f, 0, SEEK_SET), 0);
  EXPECT_EQ(doh_getc(f), 'a');
  // Puts the character back, so the line read next is the full "ab" and not just "b".
  EXPECT_EQ(doh_ungetc('a', f), 'a');
  owned line(doh_read_line(f));
  EXPECT_EQ(text(line.get()), "ab");
  EXPECT_EQ(doh_close(f), 0);
}

TEST(DohGeneric, ImpossibleSizesThrowBadAlloc) {
  // Only one character is really there, so the size has to be refused before any text is copied.
  EXPECT_THROW(doh_new_string_n("x", INT_MAX), std::bad_alloc);
}

TEST(DohFatal, ReleasingANonObjectAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static int not_an_object = 0;
  // The message is matched as a regular expression against what the child writes to standard
  // error.
  EXPECT_DEATH(doh_delete(&not_an_object), "DOH: Fatal error. Attempt to delete a non-doh object.");
}

TEST(DohFatal, ReleasingTwiceAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first release brings the count to 0 and frees the string; the second finds the 0 and
  // reports it in the message before aborting.
  EXPECT_DEATH(
      {
        DOH* s = doh_new_string("x");
        doh_delete(s);
        doh_delete(s);
      },
      "DOH: Fatal error on delete. Object=0x[0-9a-f]+, Refcount=0.");
}

}  // namespace
