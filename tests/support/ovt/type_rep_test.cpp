/*
 * Covers how a record type is laid out from its field list and how that layout then drives
 * initialisation, null indicators, text conversion and printing. Constructing an SType validates
 * the layout, places the fields one after another without padding, reserves room for a null map if
 * asked, parses defaults and resolves nested record types by name. The tests then read offsets
 * back from the type and look at raw buffers, so they check the actual byte positions. Bad layouts
 * must fail during construction with a specific code.
 */
#include "support/ovt/type_rep.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/ovt/field.h"
#include "support/ovt/ovt_error.h"
#include "support/ovt/struct_ref.h"
#include "support/ovt/type.h"
#include "tests/support/ovt/layout_builder.h"

namespace {

using namespace ovt;

using namespace ovt_test;

// {int32 a, double b, char[10] c}
SLayout abc(unsigned flags) {
  return layout({Item(id_int32, 0, 0, "a"), Item(id_double, 0, 0, "b"), Item(id_char, 10, 0, "c")},
                flags);
}

// The numbered names keep the fields distinct, since a repeated non-empty name is refused.
SLayout many_int32(int n, unsigned flags = 0) {
  SLayout l;
  l.flags = flags;
  for (int i = 0; i < n; ++i) l.items.emplace_back(id_int32, 0, 0, "f" + std::to_string(i));
  return l;
}

// Returns 0 if nothing was thrown. An exception of a type other than Error passes through and
// fails the test, so the template argument also checks the class.
template <class Error = ovt_error>
int code_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.code();
  }
  return 0;
}

TEST(StructType, ComputesOffsetsAndNullMaps) {
  struct Case {
    const char* what;
    SLayout layout;
    std::vector<int> offsets;
    int data_size;
    int map_offset;
    int map_size;
  };
  // The data of abc takes 4 + 8 + 10 = 22 bytes, and a leading map shifts the fields by its size,
  // so c starts at 16 + 12 = 28. A bit map takes 16 bytes (128 fields) unless compact, when it
  // grows in 4-byte steps: 3 fields need 4 bytes and 40 need 8. For 200 fields even the fixed form
  // grows, to 28 bytes or 224 bits. Byte maps use one byte per field, with 32 as the fixed size.
  const Case cases[] = {
      {"one field", layout({Item(id_int32, 0, 0, "a")}), {0}, 4, 0, 0},
      {"bit map first", abc(nullmap_present), {16, 20, 28}, 22, 0, 16},
      {"compact bit map", abc(nullmap_present | nullmap_compact), {4, 8, 16}, 22, 0, 4},
      {"byte map", abc(nullmap_present | nullmap_bytes), {32, 36, 44}, 22, 0, 32},
      {"compact byte map",
       abc(nullmap_present | nullmap_bytes | nullmap_compact),
       {3, 7, 15},
       22,
       0,
       3},
      {"map at end", abc(nullmap_present | nullmap_at_end), {0, 4, 12}, 22, 22, 16},
      {"40 fields compact", many_int32(40, nullmap_present | nullmap_compact), {8, 12}, 160, 0, 8},
      // More fields than a fixed map covers: the map grows to cover them all.
      {"200 fields, bits", many_int32(200, nullmap_present), {28, 32}, 800, 0, 28},
      {"40 fields, bytes", many_int32(40, nullmap_present | nullmap_bytes), {40, 44}, 160, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SType t("", c.layout);
    // Only the leading fields are listed in each case, so a long layout needs no full table.
    for (size_t i = 0; i < c.offsets.size(); ++i)
      EXPECT_EQ(t->field(static_cast<int>(i)).offset, c.offsets[i]);
    EXPECT_EQ(t->data_size(), c.data_size);
    EXPECT_EQ(t->nullmap().offset(), c.map_offset);
    EXPECT_EQ(t->nullmap().size(), c.map_size);
    EXPECT_EQ(t->size(), c.data_size + c.map_size);
    // The index equal to field_count() may be read: it holds an end entry whose descriptor is the
    // null type.
    EXPECT_EQ(t->field(t->field_count()).desc().scalar_id(), id_null);  // the table's end
  }
}

TEST(StructType, NullMapIndicatorsStayInsideTheMap) {
  for (unsigned kind : {0u, unsigned{nullmap_bytes}}) {
    SCOPED_TRACE(kind);
    // 256 is the largest number of fields allowed, so index 255 tests the very end of the map.
    const SType t("", many_int32(256, nullmap_present | kind));
    std::vector<unsigned char> record(static_cast<size_t>(t->size()), 0);
    const SNullMap& map = t->nullmap();
    map.set(record.data(), 255, true);
    EXPECT_TRUE(map.test(record.data(), 255));
    EXPECT_FALSE(map.test(record.data(), 254));
    // Field data is untouched: every indicator lies before the first field.
    for (int i = t->field(0).offset; i < t->size(); ++i)
      EXPECT_EQ(record[static_cast<size_t>(i)], 0);
    // Index -1 addresses all indicators at once, for setting as well as clearing.
    map.set(record.data(), -1, true);
    EXPECT_TRUE(map.test(record.data(), 0));
    map.set(record.data(), -1, false);
    EXPECT_FALSE(map.test(record.data(), 255));
    // An index past the last field reads as not null.
    EXPECT_FALSE(map.test(record.data(), 256));
  }
  const SType bytes("", abc(nullmap_present | nullmap_bytes));
  std::vector<unsigned char> record(static_cast<size_t>(bytes->size()), 0);
  bytes->nullmap().set(record.data(), 2, true);
  // Byte maps store the characters '1' and '0', not the numbers 1 and 0.
  EXPECT_EQ(record[2], '1');
  bytes->nullmap().set(record.data(), 1, false);
  EXPECT_EQ(record[1], '0');
  // This byte is still a plain zero from the buffer, which also reads as not null.
  EXPECT_FALSE(bytes->nullmap().test(record.data(), 0));
}

TEST(StructType, RefusesBadLayouts) {
  EXPECT_EQ(code_of<registration_error>([] { SType("", SLayout()); }), 0x101);
  // 257 fields is one over the limit; the next check accepts exactly 256.
  EXPECT_EQ(code_of<registration_error>([] { SType("", many_int32(257)); }), 0x305);
  EXPECT_NO_THROW(SType("", many_int32(256)));
  EXPECT_EQ(code_of<registration_error>([] { SType("", layout({Item(id_int32, -1, 0, "a")})); }),
            0x108);
  // Each field is valid alone, but INT_MAX + 2 bytes does not fit an int, so the total has to be
  // checked as it grows.
  EXPECT_EQ(code_of<registration_error>([] {
              SType("", layout({Item(id_char, INT_MAX, 0, "a"), Item(id_char, 2, 0, "b")}));
            }),
            0x108);
  EXPECT_EQ(code_of<registration_error>([] { SType("9bad", many_int32(1)); }), 0x102);
  try {
    // The first and third fields clash. The message names both the field and the type.
    SType("T", layout({Item(id_int32, 0, 0, "a"), Item(id_int32, 0, 0, "b"),
                       Item(id_int32, 0, 0, "a")}));
    FAIL();
  } catch (const registration_error& e) {
    EXPECT_EQ(e.code(), 0x10A);
    EXPECT_STREQ(e.what(), "Duplicated field name <a> in the <T> type description");
  }
  EXPECT_EQ(SType(qualified_name("T"))->type_id(), 0);  // nothing was registered
  // Empty names are exempt from the duplicate check, and names differing in case count as
  // different.
  EXPECT_NO_THROW(SType("", layout({Item(id_int32, 0, 0, ""), Item(id_int32, 0, 0, "")})));
  EXPECT_NO_THROW(SType("", layout({Item(id_int32, 0, 0, "a"), Item(id_int32, 0, 0, "A")})));
}

TEST(StructType, ParsesDefaults) {
  const SType t("", layout({Item(id_int32, 0, 0, "n", "12"), Item(id_char, 8, 0, "s", "abcdefghij"),
                            Item(id_int32, 0, 0, "none")}));
  int32_t n;
  // The default is stored already converted to the field's type and reached through an untyped
  // pointer, so it is copied out.
  std::memcpy(&n, t->field(0).default_value, 4);
  EXPECT_EQ(n, 12);
  // The text is cut to 7 characters to leave room for the terminator in char[8].
  EXPECT_STREQ(static_cast<const char*>(t->field(1).default_value), "abcdefg");
  EXPECT_EQ(t->field(2).default_value, nullptr);
  // The whole text has to be consumed: "12" would parse, but the trailing x makes the default
  // invalid.
  EXPECT_EQ(
      code_of<registration_error>([] { SType("", layout({Item(id_int32, 0, 0, "n", "12x")})); }),
      0x109);
}

TEST(StructType, InitialisesRecords) {
  const SType t("",
                layout({Item(id_int16, 0, declared_max, "hi", "5"), Item(id_int16, 0, 0, "keep"),
                        Item(id_int16, 0, 0, "dflt", "7"), Item(id_int16, 0, declared_zero, "z")},
                       nullmap_present | nullmap_compact));
  // The 0xAB pattern makes it visible which bytes an initialisation leaves alone.
  std::vector<unsigned char> bytes(static_cast<size_t>(t->size()), 0xAB);
  const StructPtr rec(t, bytes.data());
  auto value = [&](int i) {
    int16_t v;
    std::memcpy(&v, bytes.data() + t->field(i).offset, 2);
    return v;
  };
  // A declared fill wins over a default, so hi becomes 32767 and not 5. The field keep has neither
  // and retains its old bytes, dflt gets 7 and z gets 0.
  rec.init(init_declared);
  EXPECT_EQ(value(0), 32767);
  EXPECT_EQ(value(1), static_cast<int16_t>(0xABAB));
  EXPECT_EQ(value(2), 7);
  EXPECT_EQ(value(3), 0);

  rec.init(init_null);  // only the map changes
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t->nullmap().test(bytes.data(), i));
  EXPECT_EQ(value(0), 32767);
  // Filling with real values also clears the null indicators set just before.
  rec.init(init_min);
  EXPECT_FALSE(t->nullmap().test(bytes.data(), 1));
  EXPECT_EQ(value(1), -32768);

  const SType plain("", many_int32(2));
  int32_t two[2] = {3, 4};
  StructPtr(plain, two).init(init_null);  // no map: zero-filled
  EXPECT_EQ(two[0], 0);
  EXPECT_EQ(two[1], 0);
  // A nonzero value in the last field alone is enough to make the record non-blank.
  two[1] = 9;
  EXPECT_FALSE(plain->is_blank(two, 1));
  two[1] = 0;
  EXPECT_TRUE(plain->is_blank(two, 1));
  two[0] = 1;
  EXPECT_FALSE(plain->is_blank(two, 1));
}

TEST(StructType, FillsCopiesAndTexts) {
  const SType t("", layout({Item(id_int32, 0, 0, "a"), Item(id_char, 4, 0, "s")}));
  std::vector<unsigned char> recs(static_cast<size_t>(2 * t->size()), 1);
  // Counts are in records, so both are filled and must come out identical byte for byte.
  t->fill(recs.data(), 2, fill_max);
  EXPECT_EQ(std::memcmp(recs.data(), recs.data() + t->size(), static_cast<size_t>(t->size())), 0);
  // The fields consume the text in turn: a stops at the first non-digit with 42, and s takes
  // "xyz", which just fits char[4] with its terminator.
  EXPECT_EQ(t->from_string(recs.data(), 1, "42xyz", 5), 5);
  EXPECT_EQ(t->to_string(recs.data(), 1), "42xyz");
  // "x" cannot start an int32, so nothing is consumed.
  EXPECT_EQ(t->from_string(recs.data(), 1, "x", 1), 0);
}

TEST(StructType, PrintsDeclarationsAndFindsFields) {
  const SType t("", layout({Item(id_int32, 0, 0, "a"), Item(id_double, 0, 0, "b")}));
  std::ostringstream out;
  // Printing through the type lists its declarations and needs no data, hence the null pointer.
  t->print(out, nullptr, 1);
  EXPECT_EQ(out.str(), "{ int32 a double b }");
  // The result points into the type's own field table, so it is valid only while the type lives.
  EXPECT_EQ(t->find_field("b"), &t->field(1));
  EXPECT_EQ(t->find_field("A"), nullptr);

  std::ostringstream decl;
  const SType q("", layout({Item(id_int32, 4, cmp_abs | declared_max, "qty")}));
  // Modifiers come between type and name, then the count, then the fill or default.
  decl << SFieldDesc(&q->field(0));
  EXPECT_EQ(decl.str(), "int32 abs qty[4] = max");
  std::ostringstream with_default;
  const SType d("", layout({Item(id_double, 0, cmp_inv, "x", "2.5")}));
  with_default << SFieldDesc(&d->field(0));
  EXPECT_EQ(with_default.str(), "double inv x = 2.5");
}

TEST(StructType, ResolvesRecordFieldsByName) {
  const SType inner("resolve::T", layout({Item(id_int16, 0, 0, "v"), Item(id_int16, 0, 0, "w")}));
  const SType outer("resolve::S", layout({Item(id_int32, 0, 0, "a"), Item(id_struct, 0, 0, "T"),
                                          Item(id_int32, 0, 0, "b")}));
  // The bare name T was found in resolve, the scope of the outer type, and the field uses that
  // very type object as its descriptor.
  EXPECT_EQ(&outer->field(1).desc(), inner.get());
  // The int32 takes 4 bytes and the nested record two int16 values, another 4, so b starts at 8.
  EXPECT_EQ(outer->field(2).offset, 8);
  const SType qualified("resolve::Q", layout({Item(id_struct, 0, 0, "resolve::T")}));
  EXPECT_EQ(&qualified->field(0).desc(), inner.get());

  // An unknown type name gives the void type: no bytes.
  const SType missing("", layout({Item(id_int32, 0, 0, "a"), Item(id_struct, 0, 0, "nowhere"),
                                  Item(id_int32, 0, 0, "b")}));
  EXPECT_EQ(missing->field(1).desc().size(), 0);
  EXPECT_EQ(missing->field(2).offset, 4);

  try {
    // An unknown qualifier is an error, while the unknown plain name above quietly became a field
    // without bytes.
    SType("resolve::U", layout({Item(id_struct, 0, 0, "other::T")}));
    FAIL();
  } catch (const ovt_error& e) {
    EXPECT_EQ(e.code(), 0x004);
    EXPECT_STREQ(e.what(), "Invalid namespace qualifier <other> in name <other::T>");
  }
}

}  // namespace
