/*
 * Checks how names such as "geo::point" are parsed, encoded, cut into prefixes, joined and
 * ordered. The encoded form puts a tag byte before a component, 2 for a scope and 1 for the final
 * name, and serves as the key for comparison. A name can be built from text or from that encoding,
 * and the tests go both ways. Text that can't be parsed gives an empty name, not an exception.
 */
#include "support/ovt/qualified_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ovt::qualified_name;

// The encoded form written readably: tags as '2' and '1'.
std::string readable(const std::string& encoded) {
  std::string out;
  for (char c : encoded) out += c == 1 ? '1' : c == 2 ? '2' : c;
  return out;
}

TEST(QualifiedName, ParsesTexts) {
  struct Case {
    const char* text;
    unsigned options;
    const char* encoded;
    int count;
    // Index in the encoded form just past the name's tag: "2geo1" is 5 bytes, so "point" starts at
    // 5. An empty name has 0.
    int name_offset;
    unsigned flags;
    const char* whole;
  };
  constexpr unsigned A = qualified_name::absolute, S = qualified_name::scoped,
                     N = qualified_name::named;
  // Parsing stops at the first character that can't continue the name, so "geo::point-x" gives
  // geo::point. After "::" a component must follow, or the whole name is empty; allow_scope_suffix
  // keeps the scopes read so far instead. The scope_only option turns a lone "geo" into a scope
  // with no name.
  const Case cases[] = {
      {"geo::point", 0, "2geo1point", 2, 5, S | N, "geo::point"},
      {"point", 0, "1point", 1, 1, N, "point"},
      {"::a", 0, "1a", 1, 1, A | N, "::a"},
      {"::geo::point", 0, "2geo1point", 2, 5, A | S | N, "::geo::point"},
      {"geo::point-x", 0, "2geo1point", 2, 5, S | N, "geo::point"},
      {"a::b c", 0, "2a1b", 2, 3, S | N, "a::b"},
      {"a:b", 0, "1a", 1, 1, N, "a"},
      {"", 0, "", 0, 0, 0, ""},
      {"::", 0, "", 0, 0, 0, ""},
      {"9geo", 0, "", 0, 0, 0, ""},
      {"geo::", 0, "", 0, 0, 0, ""},
      {"geo::9x", 0, "", 0, 0, 0, ""},
      {"a::b::", 0, "", 0, 0, 0, ""},
      {"geo::", qualified_name::allow_scope_suffix, "2geo1", 1, 5, S, "geo"},
      {"geo::9x", qualified_name::allow_scope_suffix, "2geo1", 1, 5, S, "geo"},
      {"a::b::", qualified_name::allow_scope_suffix, "2a2b1", 2, 5, S, "a::b"},
      {"geo", qualified_name::scope_only, "2geo1", 1, 5, S, "geo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const qualified_name n(c.text, c.options);
    EXPECT_EQ(readable(n.encoded()), c.encoded);
    EXPECT_EQ(n.count(), c.count);
    EXPECT_EQ(n.name_offset(), c.name_offset);
    EXPECT_EQ(n.flags(), c.flags);
    EXPECT_EQ(n.text(), c.whole);
    EXPECT_EQ(n.empty(), c.name_offset == 0);
  }
}

TEST(QualifiedName, LengthBytesAndComponentLimit) {
  const qualified_name n("geo::point");
  // A length byte counts the tag too: 3 + 1 for geo and 5 + 1 for point.
  EXPECT_EQ(n.lengths(), std::string("\x04\x06"));
  // A component of 127 characters would store a negative length byte.
  EXPECT_FALSE(qualified_name(std::string(126, 'a')).empty());
  EXPECT_TRUE(qualified_name(std::string(127, 'a')).empty());
  EXPECT_TRUE(qualified_name("x::" + std::string(127, 'a')).empty());
}

TEST(QualifiedName, TextOfComponentRanges) {
  const qualified_name n("::a::b::c");
  EXPECT_EQ(n.lengths().size(), 3u);
  // The range runs from the first index up to, but not including, the second. An end past the last
  // component is clamped, a reversed range is empty, and the leading "::" appears only when the
  // range starts at 0.
  EXPECT_EQ(n.text(1, 2), "b");
  EXPECT_EQ(n.text(1, 99), "b::c");
  EXPECT_EQ(n.text(2, 1), "");
  EXPECT_EQ(n.text(0, 1), "::a");
}

TEST(QualifiedName, Prefixes) {
  const qualified_name n("a::b::c");
  // The flag chooses between the tagged encoding and plain text. The number is the index of the
  // last component to keep: 0 keeps "a", 7 is clamped to the whole name, and -1 drops the final
  // component.
  EXPECT_EQ(readable(n.prefix(true, -1)), "2a2b");
  EXPECT_EQ(n.prefix(false, -1), "a::b");
  EXPECT_EQ(n.prefix(false, 0), "a");
  EXPECT_EQ(n.prefix(false, 7), "a::b::c");
  EXPECT_EQ(qualified_name("c").prefix(true, -1), "");
  EXPECT_EQ(qualified_name().prefix(false, 0), "");

  // A scope made of scope components only, as typespaces are named.
  const qualified_name scope(n.prefix(true, -1), qualified_name::from_encoded);
  EXPECT_EQ(scope.count(), 2);
  EXPECT_EQ(scope.name_offset(), static_cast<int>(scope.encoded().size()));
  EXPECT_EQ(scope.flags(), qualified_name::scoped);
  EXPECT_EQ(scope.text(), "a::b");
}

TEST(QualifiedName, ParsesEncodedForms) {
  const qualified_name round(qualified_name("geo::point").encoded(), qualified_name::from_encoded);
  EXPECT_EQ(round, qualified_name("geo::point"));
  EXPECT_EQ(round.name_offset(), 5);
  EXPECT_EQ(round.flags(), qualified_name::scoped | qualified_name::named);
  // The bad forms are an unknown tag, a character not allowed in a component, an empty scope and a
  // name starting with a digit. The literals are split because a hex escape would otherwise
  // swallow the letters a to f and the digits after it.
  for (const char* bad : {"\x03"
                          "abc",
                          "\x02"
                          "a-b\x01"
                          "c",
                          "\x02\x01"
                          "c",
                          "\x01"
                          "9c"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(qualified_name(bad, qualified_name::from_encoded).empty());
  }
}

TEST(QualifiedName, Joins) {
  struct Case {
    const char* a;
    unsigned options;
    const char* b;
    const char* result;
  };
  // The joined name keeps the scopes of a, and its leading "::" if there is one, and replaces the
  // final name of a with all of b.
  const Case cases[] = {
      {"geo::point", 0, "line", "geo::line"},
      {"geo::", qualified_name::allow_scope_suffix, "map::line", "geo::map::line"},
      {"point", 0, "line", "line"},
      {"::geo::point", 0, "line", "::geo::line"},
      {"point", 0, "geo::line", "geo::line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    qualified_name a(c.a, c.options);
    const qualified_name b(c.b);
    a.join(b);
    EXPECT_EQ(a.text(), c.result);
    EXPECT_EQ(a, qualified_name(c.result));
    EXPECT_EQ(a.name_offset(), qualified_name(c.result).name_offset());
    // Equality ignores a leading "::", so only the flags and the text show that it was kept.
    EXPECT_EQ(a.flags(), qualified_name(c.result).flags());
  }
  qualified_name a("geo::point");
  // Joining an empty name changes nothing.
  a.join(qualified_name());
  EXPECT_EQ(a.text(), "geo::point");
}

TEST(QualifiedName, AbsoluteNamesAreTheSameKey) {
  EXPECT_EQ(qualified_name("::geo::point"), qualified_name("geo::point"));
  // Neither spelling may sort before the other, or an ordered container would hold the same name
  // twice.
  EXPECT_FALSE(qualified_name("geo::point") < qualified_name("::geo::point"));
  EXPECT_TRUE(qualified_name("a") < qualified_name("b"));
  EXPECT_TRUE(qualified_name("b") < qualified_name("a::b"));  // a name tag sorts before a scope tag
}

}  // namespace
