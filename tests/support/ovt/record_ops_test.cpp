/*
 * Exercises whole-record assignment, comparison and printing, plus the copying of one field at a
 * time, on plain C arrays and byte buffers viewed through a type. Each test builds its types from
 * layouts, binds them to memory with StructPtr or CStructPtr, runs the operation and checks the
 * bytes, sign, text or error that results. The record references hold no data of their own, so
 * results are read straight from the arrays behind them. Structure decides whether two types may
 * be combined; their names matter just for the error texts.
 */
#include "support/ovt/record_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/ovt/field.h"
#include "support/ovt/ovt_error.h"
#include "support/ovt/type.h"
#include "tests/support/ovt/layout_builder.h"

namespace {

using namespace ovt;

using namespace ovt_test;

// field1_flags reaches only the middle field b, while type_flags applies to the record as a whole,
// so a test can put the same modifier at either level.
SLayout three_int32(unsigned field1_flags = 0, unsigned type_flags = 0) {
  return layout(
      {Item(id_int32, 0, 0, "a"), Item(id_int32, 0, field1_flags, "b"), Item(id_int32, 0, 0, "c")},
      type_flags);
}

std::string text_of(const StructRef& r) {
  std::ostringstream out;
  out << r;
  return out.str();
}

TEST(RecordAssign, CopiesBetweenEqualStructures) {
  const SType x("assign::X", three_int32());
  const SType y("assign::Y", three_int32());
  int32_t a[3] = {1, 2, 3}, b[3] = {};
  const StructPtr ra(x, a);
  // Assigning a record to itself must leave it intact, both through one reference and through two
  // that share an address.
  assign_record(ra, ra);
  assign_record(StructPtr(x, a), CStructPtr(x, a));
  EXPECT_EQ(a[2], 3);
  assign_record(StructPtr(y, b), CStructPtr(x, a));
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[2], 3);
  // Equal structure: compared field by field.
  EXPECT_EQ(compare_records(CStructPtr(x, a), CStructPtr(y, b), 0), 0);
  // Field a still ties at 1, so b decides: 2 against 5 gives a negative result.
  b[1] = 5;
  EXPECT_LT(compare_records(CStructPtr(x, a), CStructPtr(y, b), 0), 0);
  // The struct type as a descriptor does the same for arrays of records.
  int32_t two[6] = {1, 2, 3, 4, 5, 6}, copy[6] = {};
  // The destination's descriptor does the work and takes the source's as its first argument; the
  // counts are in records, so 2 covers six integers.
  y->convert(*x, copy, 2, two, 2);
  EXPECT_EQ(copy[5], 6);
  EXPECT_EQ(y->compare(*x, copy, 2, two, 2, 0), 0);
  // Arrays of 2 and 1 records are refused rather than compared over the shorter length.
  EXPECT_THROW(y->compare(*x, copy, 2, two, 1, 0), incompatible_error);
  EXPECT_THROW(y->convert(*scalar_desc(id_int32), copy, 1, two, 1), incompatible_error);
}

TEST(RecordAssign, RefusesDifferentStructures) {
  const SType x("mismatch::X", three_int32());
  const SType z("mismatch::Z", layout({Item(id_double, 0, 0, "d")}));
  int32_t a[3] = {};
  double d = 0;
  try {
    // The text names the source first and the destination second, the reverse of the argument
    // order.
    assign_record(StructPtr(z, &d), CStructPtr(x, a));
    FAIL();
  } catch (const incompatible_error& e) {
    EXPECT_EQ(e.code(), 0x403);
    EXPECT_STREQ(e.what(), "Attempt to assign mismatch::X to mismatch::Z");
  }
  try {
    compare_records(CStructPtr(z, &d), CStructPtr(x, a), 0);
    FAIL();
  } catch (const incompatible_error& e) {
    EXPECT_EQ(e.code(), 0x403);
    EXPECT_STREQ(e.what(), "Attempt to compare mismatch::Z with mismatch::X");
  }
  try {
    // A default CStructPtr has no data. It fails with its own code, 0x002, and not as a structure
    // mismatch.
    assign_record(StructPtr(x, a), CStructPtr());
    FAIL();
  } catch (const ovt_error& e) {
    EXPECT_EQ(e.code(), 0x002);
  }
}

TEST(RecordCompare, AppliesModifiers) {
  const SType plain("", three_int32());
  const SType inverted_type("", three_int32(0, cmp_inv));
  const SType reversed_type("", three_int32(0, cmp_reverse));
  const SType inverted_field("", three_int32(cmp_inv));
  // Field a ties, b says greater (5 > 3) and c says less (0 < 9), so the sign shows which field
  // decided: forward order stops at b, reverse order starts at c.
  int32_t a[3] = {1, 5, 0}, b[3] = {1, 3, 9};
  auto cmp = [&](const SType& t, int modifiers) {
    return compare_records(CStructPtr(t, a), CStructPtr(t, b), modifiers);
  };
  EXPECT_EQ(cmp(plain, 0), 1);
  EXPECT_EQ(cmp(plain, cmp_inv), -1);
  EXPECT_EQ(cmp(inverted_type, 0), -1);
  EXPECT_EQ(cmp(inverted_type, cmp_inv), 1);  // the type's and the call's bits toggle
  EXPECT_EQ(cmp(reversed_type, 0), -1);       // field c decides
  EXPECT_EQ(cmp(plain, cmp_reverse), -1);
  // Inverting b alone is enough to turn the result, because b is the field that decides.
  EXPECT_EQ(cmp(inverted_field, 0), -1);
  const CStructPtr same(plain, a);
  EXPECT_EQ(compare_records(same, same, 0), 0);

  // With cmp_abs on s, "Abc" and "aBC" tie regardless of letter case, and n decides with 1 < 2.
  const SType text("", layout({Item(id_char, 4, cmp_abs, "s"), Item(id_int32, 0, 0, "n")}));
  struct Rec {
    char s[4];
    int32_t n;
  } __attribute__((packed)) r1 = {"Abc", 1}, r2 = {"aBC", 2};
  EXPECT_EQ(compare_records(CStructPtr(text, &r1), CStructPtr(text, &r2), 0), -1);
}

TEST(RecordText, PrintsValues) {
  const SType t("", layout({Item(id_int32, 0, 0, "a"), Item(id_int32, 0, 0, "b")},
                           nullmap_present | nullmap_compact));
  std::vector<unsigned char> rec(static_cast<size_t>(t->size()), 0);
  const StructPtr r(t, rec.data());
  r.init(init_zero);
  const int32_t one = 1;
  // The null map comes before the fields here, so the position of a value has to be taken from the
  // type.
  std::memcpy(rec.data() + t->field(0).offset, &one, 4);
  t->nullmap().set(rec.data(), 1, true);
  EXPECT_EQ(text_of(r), " 1 <NULL> ");

  const SType arrays("", layout({Item(id_int16, 3, 0, "v"), Item(id_char, 8, 0, "s"),
                                 Item(id_int32, 1, 0, "one")}));
  // Record fields follow each other without padding: v takes 6 bytes and s takes 8, so one sits at
  // 14. An unpacked struct would move it to 16.
  struct {
    int16_t v[3];
    char s[8];
    int32_t one;
  } __attribute__((packed)) values = {{1, 2, 3}, "abc", 7};
  // A count of 1 still prints as an array, {7}, whereas a count of 0 in the layout means a plain
  // value without braces.
  EXPECT_EQ(text_of(CStructPtr(arrays, &values)), " {1 2 3} abc {7} ");
  std::ostringstream field;
  // Printed alone, a field lacks the blanks that the record puts around its values.
  SField(CStructPtr(arrays, &values), 0).print(field);
  EXPECT_EQ(field.str(), "{1 2 3}");
}

TEST(RecordField, AssignsValuesAndNullStates) {
  const SType with_map(
      "", layout({Item(id_int32, 0, 0, "a"), Item(id_double, 0, 0, "d")}, nullmap_present));
  const SType without("", layout({Item(id_int64, 0, 0, "x")}));
  std::vector<unsigned char> src(static_cast<size_t>(with_map->size()), 0);
  const StructPtr s(with_map, src.data());
  s.init(init_zero);
  const double d = 2.75;
  std::memcpy(src.data() + with_map->field(1).offset, &d, sizeof d);
  int64_t x = -1;
  const StructPtr dest(without, &x);
  SField(dest, 0).assign(SField(s, 1));
  EXPECT_EQ(x, 2);  // converted as a C cast
  // The double still holds 2.75, so the zero that follows can only come from the indicator.
  with_map->nullmap().set(src.data(), 1, true);
  SField(dest, 0).assign(SField(s, 1));
  EXPECT_EQ(x, 0);  // a null source zeroes a destination without indicators

  std::vector<unsigned char> back(static_cast<size_t>(with_map->size()), 0);
  const StructPtr b(with_map, back.data());
  // A destination that has indicators takes over the null state, even though the field types
  // differ (double to int32).
  SField(b, 0).assign(SField(s, 1));
  EXPECT_TRUE(with_map->nullmap().test(back.data(), 0));
  const SType strings("", layout({Item(id_string_ptr, 0, 0, "p")}));
  const char* p = "7";
  EXPECT_THROW(SField(dest, 0).assign(SField(CStructPtr(strings, &p), 0)), incompatible_error);
}

}  // namespace
