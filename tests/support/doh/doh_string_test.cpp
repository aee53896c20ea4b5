/*
 * Exercises DOH strings as text with a read and write position and a line number that follows it.
 * Most tests build a string, place the position with doh_seek, change the text and then compare
 * both the text and the position. The line number is only exact when the characters went in one at
 * a time, so tests that check it across line feeds start from written rather than from
 * doh_new_string. The last test covers void objects, which wrap a plain pointer and an optional
 * destructor.
 */
#include "support/doh/doh.h"
#include "tests/support/doh/doh_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using doh_test::owned;
using doh_test::str;
using doh_test::text;

namespace {

// A string written character by character, so its line count is exact.
owned written(const char* s) {
  owned out(doh_new_string(nullptr));
  for (const char* p = s; *p; ++p) doh_putc(*p, out.get());
  return out;
}

// Position and line are compared as one value, so a failure shows both together.
struct Where {
  long position;
  int line;
  bool operator==(const Where&) const = default;
};

Where where(DOH* s) {
  return {doh_tell(s), doh_getline(s)};
}

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as Where.
void PrintTo(const Where& w, std::ostream* os) {
  *os << "{pos " << w.position << ", line " << w.line << "}";
}

TEST(DohString, CreationPutsThePositionAtTheEnd) {
  owned s(doh_new_string("abc"));
  EXPECT_EQ(where(s.get()), (Where{3, 1}));
  EXPECT_EQ(doh_getc(s.get()), -1);
  doh_putc('d', s.get());
  EXPECT_EQ(text(s.get()), "abcd");

  owned empty(doh_new_string(nullptr));
  EXPECT_EQ(where(empty.get()), (Where{0, 1}));
  // Asking for more characters than the C string has fills the rest with NULs. They are visible
  // here because text goes by doh_len, not by a terminator.
  owned n(doh_new_string_n("abc", 5));
  EXPECT_EQ(text(n.get()), std::string("abc\0\0", 5));
  owned from_object(doh_new_string_n(s.get(), 2));
  EXPECT_EQ(text(from_object.get()), "ab");
  owned f(doh_new_stringf("%s=%d", "x", 7));
  EXPECT_EQ(text(f.get()), "x=7");
}

TEST(DohString, GetcUngetcAndSeekTrackLines) {
  owned s = written("a\nb\n");
  EXPECT_EQ(where(s.get()), (Where{4, 3}));
  EXPECT_EQ(doh_seek(s.get(), 0, SEEK_SET), 0);
  EXPECT_EQ(where(s.get()), (Where{0, 1}));
  EXPECT_EQ(doh_getc(s.get()), 'a');
  EXPECT_EQ(doh_getc(s.get()), '\n');
  EXPECT_EQ(where(s.get()), (Where{2, 2}));
  // Pushing a line feed back also takes the line number back, from {2, 2} to {1, 1}.
  EXPECT_EQ(doh_ungetc('\n', s.get()), '\n');
  EXPECT_EQ(where(s.get()), (Where{1, 1}));
  EXPECT_EQ(doh_seek(s.get(), 2, SEEK_CUR), 0);
  EXPECT_EQ(where(s.get()), (Where{3, 2}));
  EXPECT_EQ(doh_ungetc(-1, s.get()), -1);
  doh_seek(s.get(), 0, SEEK_SET);
  // Nothing lies before position 0, so there is no room to push a character back.
  EXPECT_EQ(doh_ungetc('x', s.get()), -1);

  owned high(doh_new_string("\xe9"));
  doh_seek(high.get(), 0, SEEK_SET);
  // Characters come back signed: 0xe9 is 233, and 233 - 256 = -23. Callers must therefore compare
  // with -1 for the end and not test for a negative value.
  EXPECT_EQ(doh_getc(high.get()), -23);
  EXPECT_EQ(doh_getc(high.get()), -1);
}

TEST(DohString, SeekClampsInsideTheText) {
  // SEEK_END counts backwards from the length, so offset 1 gives 3 - 1 = 2. Results are clamped to
  // 0 through the last character: offset 0 would give 3 and ends at 2 as well. A seek in a text
  // that isn't empty thus cannot reach the place after the last character, where a new string
  // starts.
  struct Case {
    long offset;
    int whence;
    long expected;
  } cases[] = {{0, SEEK_END, 2},  {1, SEEK_END, 2},  {3, SEEK_END, 0}, {-5, SEEK_SET, 0},
               {10, SEEK_SET, 2}, {-1, SEEK_CUR, 0}, {1, SEEK_CUR, 2}};
  for (const Case& c : cases) {
    owned s(doh_new_string("abc"));
    doh_seek(s.get(), 1, SEEK_SET);
    doh_seek(s.get(), c.offset, c.whence);
    EXPECT_EQ(doh_tell(s.get()), c.expected) << c.offset << " " << c.whence;
  }
  // With no last character to clamp to, the position stays 0 rather than turning negative.
  owned empty(doh_new_string(nullptr));
  doh_seek(empty.get(), 5, SEEK_SET);
  EXPECT_EQ(doh_tell(empty.get()), 0);
}

TEST(DohString, InsertMovesAPositionAtOrAfterIt) {
  // Each case starts from abcd with the position at 2. An insertion at index 2 or lower pushes it
  // on by the two inserted characters and one line, to {4, 2}. Indexes outside the text are
  // clamped, so 100 appends and -7 inserts at the front.
  struct Case {
    int index;
    const char* expected;
    Where after;
  } cases[] = {
      {1, "aX\nbcd", {4, 2}},  // before the position: it moves, counting the line feed
      {2, "abX\ncd", {4, 2}},  // at the position
      {3, "abcX\nd", {2, 1}},  // after it: it stays
      {100, "abcdX\n", {2, 1}},     {-7, "X\nabcd", {4, 2}},
      {DOH_END, "abcdX\n", {2, 1}},  // appending leaves an inner position alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    owned s = written("abcd");
    doh_seek(s.get(), 2, SEEK_SET);
    EXPECT_EQ(doh_list_insert(s.get(), c.index, "X\n"), 0);
    EXPECT_EQ(text(s.get()), c.expected);
    EXPECT_EQ(where(s.get()), c.after);
  }

  owned end = written("ab");
  doh_list_insert(end.get(), DOH_END, "\ncd");
  EXPECT_EQ(where(end.get()), (Where{5, 2}));

  // The source is the string being changed, so its old text must survive the shifting and any
  // growth of the buffer. Inserting ab into itself at 1 gives aabb, and appending that to itself
  // doubles it.
  owned self(doh_new_string("ab"));
  doh_list_insert(self.get(), 1, self.get());
  doh_list_insert(self.get(), DOH_END, self.get());
  EXPECT_EQ(text(self.get()), "aabbaabb");
}

TEST(DohString, GrowingByInsertPutcAndWriteKeepsTheText) {
  owned s(doh_new_string("0123456789abcd"));  // 14 characters, capacity 16
  // The next three characters bring the length to 15, 16 and 17, which passes the capacity once
  // through the insert and putc paths.
  doh_list_insert(s.get(), DOH_END, "e");
  doh_putc('f', s.get());
  doh_putc('g', s.get());
  for (int i = 0; i < 40; ++i) doh_putc('h', s.get());
  EXPECT_EQ(text(s.get()), "0123456789abcdefg" + std::string(40, 'h'));

  owned w(doh_new_string("abc"));
  doh_seek(w.get(), 1, SEEK_SET);
  // Writing at 1 overwrites b and c, then extends the text by two more characters.
  EXPECT_EQ(doh_write(w.get(), "XYZW", 4), 4);
  EXPECT_EQ(text(w.get()), "aXYZW");
  EXPECT_EQ(doh_tell(w.get()), 5);

  char buffer[8] = {};
  doh_seek(w.get(), 3, SEEK_SET);
  // Only two characters remain after position 3, so the read is short. The zeroed buffer supplies
  // the terminator that the comparison needs.
  EXPECT_EQ(doh_read(w.get(), buffer, 8), 2);
  EXPECT_STREQ(buffer, "ZW");
  EXPECT_EQ(doh_read(w.get(), buffer, 8), 0);
}

TEST(DohString, DeletingCharactersAndSlices) {
  owned s = written("a\nbc");
  EXPECT_EQ(where(s.get()), (Where{4, 2}));
  // The removed character is a line feed before the position, so both the position and the line
  // drop by one.
  doh_list_delete(s.get(), 1);
  EXPECT_EQ(text(s.get()), "abc");
  EXPECT_EQ(where(s.get()), (Where{3, 1}));
  doh_list_delete(s.get(), DOH_END);
  doh_list_delete(s.get(), DOH_BEGIN);
  EXPECT_EQ(text(s.get()), "b");
  EXPECT_EQ(doh_tell(s.get()), 1);

  owned t = written("ab\ncd\nef");
  // The end index is exclusive: characters 1 to 3, which are b, the line feed and c, go away. The
  // position falls from 8 to 5 and the line from 3 to 2.
  doh_list_delete_slice(t.get(), 1, 4);
  EXPECT_EQ(text(t.get()), "ad\nef");
  EXPECT_EQ(where(t.get()), (Where{5, 2}));
  doh_seek(t.get(), 0, SEEK_SET);
  doh_list_delete_slice(t.get(), 2, DOH_END);  // after the position: nothing moves
  EXPECT_EQ(text(t.get()), "ad");
  EXPECT_EQ(where(t.get()), (Where{0, 1}));
  doh_list_delete_slice(t.get(), DOH_BEGIN, DOH_END);
  EXPECT_EQ(text(t.get()), "");
  doh_list_delete(t.get(), 0);  // an empty string is left alone

  owned inside = written("abcdef");
  doh_seek(inside.get(), 3, SEEK_SET);
  // A position inside the removed range moves to the start of the range, here from 3 to 1.
  doh_list_delete_slice(inside.get(), 1, 5);
  EXPECT_EQ(text(inside.get()), "af");
  EXPECT_EQ(doh_tell(inside.get()), 1);
}

TEST(DohString, ChopRemovesTrailingSpace) {
  owned s = written("abc \n");
  doh_chop(s.get());
  EXPECT_EQ(text(s.get()), "abc");
  // The trailing line feed was counted, so chopping it returns the line from 2 to 1.
  EXPECT_EQ(where(s.get()), (Where{3, 1}));
  owned blank(doh_new_string(" \t\r\n"));
  doh_chop(blank.get());
  EXPECT_EQ(text(blank.get()), "");
  EXPECT_EQ(doh_tell(blank.get()), 0);
}

// Matches do not overlap: in aaa the search goes on after the first aa and finds no second one.
// For the ID flags, letters, digits and underscores belong to a name, so id1 and x_id are not id.
// ID_BEGIN checks only the left edge, ID_END only the right one. With NOQUOTE a backslash keeps a
// quote from closing, a line feed ends an open quote, and a quote left open at the end of the text
// suppresses all replacements.
TEST(DohString, Replace) {
  struct Case {
    const char* text;
    const char* token;
    // A null replacement deletes the token.
    const char* replacement;
    int flags;
    const char* expected;
    int count;
  } cases[] = {
      {"ab ab", "ab", "x", DOH_REPLACE_FIRST, "x ab", 1},
      {"ab ab", "ab", "x", DOH_REPLACE_ANY, "x x", 2},
      {"aaa", "aa", "b", DOH_REPLACE_ANY, "ba", 1},
      {"a.a", "a", "long", DOH_REPLACE_ANY, "long.long", 2},
      {"a-b", "-", nullptr, DOH_REPLACE_ANY, "ab", 1},
      {"id idx id", "id", "X", DOH_REPLACE_ID, "X idx X", 2},
      {"x_id id1 id", "id", "X", DOH_REPLACE_ID, "x_id id1 X", 1},
      {"id idx xid", "id", "X", DOH_REPLACE_ID_BEGIN, "X Xx xid", 2},
      {"id idx xid", "id", "X", DOH_REPLACE_ID_END, "X idx xX", 2},
      {"id xid", "id", "X", DOH_REPLACE_ID | DOH_REPLACE_ID_END, "X xX", 2},
      {"a \"a\" a", "a", "b", DOH_REPLACE_NOQUOTE, "b \"a\" b", 2},
      {"a 'a\\'a' a", "a", "b", DOH_REPLACE_NOQUOTE, "b 'a\\'a' b", 2},
      {"\"x\" 'a\" a' a", "a", "b", DOH_REPLACE_NOQUOTE, "\"x\" 'a\" a' b", 1},
      {"\"\na", "a", "b", DOH_REPLACE_NOQUOTE, "\"\nb", 1},
      {"a \"a", "a", "b", DOH_REPLACE_NOQUOTE, "a \"a", 0},
      {"abc", "", "x", DOH_REPLACE_ANY, "abc", 0},
      {"abc", "z", "x", DOH_REPLACE_ANY, "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    owned s(doh_new_string(c.text));
    EXPECT_EQ(doh_replace(s.get(), c.token, c.replacement, c.flags), c.count);
    EXPECT_EQ(text(s.get()), c.expected);
    EXPECT_EQ(doh_tell(s.get()), doh_len(s.get()));  // a position at the end follows it
  }
}

TEST(DohString, ReplaceKeepsAPositionBeforeTheChange) {
  owned s(doh_new_string("abcabc"));
  doh_seek(s.get(), 1, SEEK_SET);
  // Both removals, at 2 and 5, lie after position 1.
  doh_replace(s.get(), "c", "", DOH_REPLACE_ANY);
  EXPECT_EQ(text(s.get()), "abab");
  EXPECT_EQ(doh_tell(s.get()), 1);
}

TEST(DohString, HashCompareAndCopy) {
  owned a(doh_new_string("same"));
  owned b = written("sam");
  // Hashing b here matters: it gives the string a cached value that the following putc has to
  // drop.
  EXPECT_NE(doh_hashval(a.get()), doh_hashval(b.get()));
  doh_putc('e', b.get());  // a change drops the cached hash
  EXPECT_EQ(doh_hashval(a.get()), doh_hashval(b.get()));
  owned long1(doh_new_string(std::string(50, 'x').append("1").c_str()));
  owned long2(doh_new_string(std::string(50, 'x').append("2").c_str()));
  EXPECT_EQ(doh_hashval(long1.get()), doh_hashval(long2.get()));  // 50 characters count

  // As a signed character 0xe9 is -23 and sorts before a, which is 97; as an unsigned one it is
  // 233 and sorts after.
  owned high(doh_new_string("\xe9"));
  owned low(doh_new_string("a"));
  EXPECT_EQ(doh_compare(high.get(), low.get()), -1);    // the type compares signed characters
  EXPECT_EQ(doh_string_cmp(high.get(), low.get()), 1);  // the free function unsigned
  EXPECT_EQ(doh_compare(low.get(), a.get()), -1);
  EXPECT_EQ(doh_compare(a.get(), b.get()), 0);

  doh_setfile(b.get(), "f.txt");
  owned c(doh_copy(b.get()));
  EXPECT_EQ(text(c.get()), "same");
  // The copy takes over position, line and file name, not just the text.
  EXPECT_EQ(where(c.get()), where(b.get()));
  EXPECT_EQ(doh_getfile(c.get()), doh_getfile(b.get()));
  doh_clear(c.get());
  EXPECT_EQ(text(c.get()), "");
  EXPECT_EQ(where(c.get()), (Where{0, 1}));
  EXPECT_EQ(str(b.get()), "same");

  EXPECT_EQ(doh_strncmp(a.get(), "samx", 3), 0);
  // The result points at the match and runs on to the end of the text.
  EXPECT_STREQ(doh_strstr(a.get(), "am"), "ame");
  EXPECT_STREQ(doh_strchr(a.get(), 'm'), "me");
}

TEST(DohVoid, DestructorRunsOnceAndCopiesNeverOwn) {
  // The destructor is passed as a plain function, so the lambda cannot capture; a static counter
  // is reachable without a capture.
  static int destroyed = 0;
  int target = 0;
  DOH* v = doh_new_void(&target, [](void* p) {
    EXPECT_NE(p, nullptr);
    ++destroyed;
  });
  // The copy holds the same pointer but no destructor. Whoever keeps a copy must not use the
  // pointer after the original is gone.
  owned copy(doh_copy(v));
  EXPECT_EQ(doh_data(copy.get()), &target);
  doh_delete(v);
  EXPECT_EQ(destroyed, 1);
  copy.reset();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
