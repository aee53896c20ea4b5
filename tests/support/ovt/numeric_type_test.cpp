/*
 * Checks the numeric scalar types behind their common descriptor interface: names and sizes, text
 * in both directions, comparison, conversion, fills and stream reads. Values travel as raw bytes,
 * so the tables keep them in a Cell, pick a descriptor by type id and pass it the cell's bytes
 * with an element count. Results are then compared byte by byte over the width of the type.
 * Refusals are part of the contract as well: bad text must leave the target alone, and types or
 * counts that don't fit together must throw.
 */
#include "support/ovt/numeric_type.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/ovt/ovt_error.h"
#include "support/ovt/scalar_desc_set.h"
#include "support/ovt/value_type.h"

namespace {

using namespace ovt;

// A value of one scalar type in a 16-byte cell (ldouble takes 10 bytes).
struct Cell {
  // Starts zeroed, so the bytes past a short value are known. T may take at most these 16 bytes.
  unsigned char bytes[16] = {};
  template <class T>
  static Cell of(T v) {
    Cell c;
    // A long double wider than 10 bytes has padding with no defined content, so only its 10 value
    // bytes are copied. Other types are copied whole.
    std::memcpy(c.bytes, &v, sizeof v > 10 && std::is_same_v<T, long double> ? 10 : sizeof v);
    return c;
  }
  template <class T>
  T as() const {
    // Zeroed first because a long double gets only 10 bytes from the cell.
    T v{};
    std::memcpy(&v, bytes, std::is_same_v<T, long double> ? 10 : sizeof v);
    return v;
  }
};

const SScalarDesc& numeric_desc(int id) {
  return *scalar_desc(id);
}

// Ids 0 to 17 are valid and 18 is the first illegal one. Lookups of a name or a size answer an
// illegal id with "illegal" or 0, while asking for a descriptor or building a value type throws
// std::domain_error.
TEST(ScalarTypes, NamesSizesAndIds) {
  EXPECT_EQ(SScalarDescSet::type_name(0), "null");
  EXPECT_EQ(SScalarDescSet::type_name(17), "string_ptr");
  EXPECT_EQ(SScalarDescSet::type_name(18), "illegal");
  EXPECT_EQ(SScalarDescSet::type_name(255), "illegal");
  EXPECT_EQ(SValueType(0, 0).name(), "illegal");
  EXPECT_EQ(SValueType(7, 0).name(), "int32");
  EXPECT_EQ(SValueType(256 + 7, 0).name(), "int32");  // the id is taken as 8 bits
  EXPECT_EQ(scalar_size(12), 10);
  EXPECT_EQ(scalar_size(13), 8);
  EXPECT_EQ(scalar_size(17), static_cast<int>(sizeof(void*)));
  EXPECT_EQ(scalar_size(18), 0);
  EXPECT_THROW(scalar_desc(18), std::domain_error);
  EXPECT_THROW(SValueType(18, 0), std::domain_error);
  // Ties the descriptors to the size table: each must report the id it was fetched by and the size
  // listed for that id.
  for (int id = 0; id < 18; ++id) {
    EXPECT_EQ(numeric_desc(id).scalar_id(), id);
    EXPECT_EQ(numeric_desc(id).size(), scalar_size(id));
  }
}

TEST(NumericType, TextForms) {
  struct Case {
    int id;
    Cell value;
    const char* text;
  };
  // The one-byte types print as numbers, not characters: a byte of 200 gives "200". Doubles show
  // six significant digits, so 3.14159265 becomes "3.14159". Money prints its stored integer with
  // no decimal point.
  const Case cases[] = {
      {id_int32, Cell::of<int32_t>(7), "7"},
      {id_int8, Cell::of<int8_t>(-1), "-1"},
      {id_byte, Cell::of<uint8_t>(200), "200"},
      {id_uint32, Cell::of<uint32_t>(4294967295u), "4294967295"},
      {id_double, Cell::of(3.14159265), "3.14159"},
      {id_double, Cell::of(1e20), "1e+20"},
      {id_float, Cell::of(0.1f), "0.1"},
      {id_ldouble, Cell::of(2.5L), "2.5"},
      {id_uint64, Cell::of(UINT64_MAX), "18446744073709551615"},
      {id_int64, Cell::of(INT64_MIN), "-9223372036854775808"},
      {id_money, Cell::of<int64_t>(-12345), "-12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numeric_desc(c.id).to_string(c.value.bytes, 1), c.text);
    std::ostringstream out;
    numeric_desc(c.id).print(out, c.value.bytes, 1);
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST(NumericType, ParsesText) {
  struct Case {
    int id;
    const char* text;
    int length;
    // Characters consumed, leading spaces and sign included: "  -42" uses 5. Zero means the text
    // was refused.
    int used;
    Cell expected;  // ignored when nothing is used
  };
  // A length of INT32_MAX lets the terminating null end the text. Number text outside the type's
  // range is refused whole, not cut to the digits that fit: "300" for a byte uses 0 characters.
  // The long double row needs every bit of 0.1L, so parsing through a double would fail it where
  // long double is the wider type.
  const Case cases[] = {
      {id_int32, "123abc", 6, 3, Cell::of<int32_t>(123)},
      {id_int32, "abc", 3, 0, {}},
      {id_int32, "  -42", INT32_MAX, 5, Cell::of<int32_t>(-42)},
      {id_int32, "123456", 4, 4, Cell::of<int32_t>(1234)},  // the length bounds the digits
      {id_int32, "2147483648", INT32_MAX, 0, {}},           // outside int32
      {id_int32, "-2147483648", INT32_MAX, 11, Cell::of<int32_t>(INT32_MIN)},
      {id_uint32, "4294967295", INT32_MAX, 10, Cell::of<uint32_t>(4294967295u)},
      {id_uint32, "-1", INT32_MAX, 0, {}},
      {id_byte, "300", 3, 0, {}},  // never its low-order bits
      {id_byte, "255", 3, 3, Cell::of<uint8_t>(255)},
      {id_int8, "-128", 4, 4, Cell::of<int8_t>(-128)},
      {id_int8, "128", 3, 0, {}},
      {id_uint64, "18446744073709551615", INT32_MAX, 20, Cell::of(UINT64_MAX)},
      {id_uint64, "18446744073709551616", INT32_MAX, 0, {}},
      {id_int64, "+7", INT32_MAX, 2, Cell::of<int64_t>(7)},
      {id_double, "1.5e3x", 6, 5, Cell::of(1500.0)},
      {id_double, "1e-20", INT32_MAX, 5, Cell::of(1e-20)},
      {id_double, ".25", 3, 3, Cell::of(0.25)},
      {id_double, "-", 1, 0, {}},
      {id_float, "2.5", 3, 3, Cell::of(2.5f)},
      {id_ldouble, "0.1", 3, 3, Cell::of(0.1L)},
      {id_money, "99", 2, 2, Cell::of<int64_t>(99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(numeric_desc(c.id).to_string(Cell{}.bytes, 1)) + " <- " + c.text);
    // A recognisable pattern, so that a write by a refused parse shows up in the comparison with
    // the copy.
    Cell cell = Cell::of<int64_t>(0x5A5A5A5A5A5A5A5A);
    const Cell before = cell;
    EXPECT_EQ(numeric_desc(c.id).from_string(cell.bytes, 1, c.text, c.length), c.used);
    // Only the type's own bytes are compared; the expected cell holds zeros past them where this
    // one still has the pattern.
    const int width = scalar_size(c.id);
    if (c.used)
      EXPECT_EQ(std::memcmp(cell.bytes, c.expected.bytes, width), 0);
    else
      EXPECT_EQ(std::memcmp(cell.bytes, before.bytes, width), 0);
  }
  // A null target or a null text uses 0 characters.
  EXPECT_EQ(numeric_desc(id_int32).from_string(nullptr, 1, "1", 1), 0);
  EXPECT_EQ(numeric_desc(id_int32).from_string(Cell{}.bytes, 1, nullptr, 1), 0);
}

TEST(NumericType, TextIgnoresTheLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* found = nullptr;
  // Takes the first of these locales that is installed. A failed setlocale returns null and
  // changes nothing, so skipping the test leaves the locale as it was.
  for (const char* name : names)
    if (std::setlocale(LC_ALL, name)) {
      found = name;
      break;
    }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma";
  Cell c = Cell::of(2.5);
  EXPECT_EQ(numeric_desc(id_double).to_string(c.bytes, 1), "2.5");
  EXPECT_EQ(numeric_desc(id_double).from_string(c.bytes, 1, "1.25", 4), 4);
  EXPECT_EQ(c.as<double>(), 1.25);
  // The locale belongs to the whole process, so it must be put back for the tests that follow. A
  // failed EXPECT doesn't return, so this line is still reached.
  std::setlocale(LC_ALL, "C");
}

TEST(NumericType, ComparesUnderCConversions) {
  struct Case {
    int a_id;
    Cell a;
    int b_id;
    Cell b;
    int result;
  };
  // Both sides first go to their common C type. For int32 -1 against uint32 5 that type is
  // unsigned, so -1 becomes 4294967295 and is greater; int8 against uint16 meets in int, where -1
  // stays smaller. 0.1f widens to slightly more than the double 0.1. NaN departs from C: it equals
  // itself and sorts above any number here, which keeps the order total.
  const Case cases[] = {
      {id_int32, Cell::of<int32_t>(-1), id_uint32, Cell::of<uint32_t>(5), 1},
      {id_int16, Cell::of<int16_t>(-1), id_int32, Cell::of<int32_t>(5), -1},
      {id_int8, Cell::of<int8_t>(-1), id_uint16, Cell::of<uint16_t>(5), -1},
      {id_int64, Cell::of<int64_t>(-1), id_uint32, Cell::of<uint32_t>(5), -1},
      {id_int64, Cell::of<int64_t>(5), id_double, Cell::of(5.0), 0},
      {id_double, Cell::of(1.0), id_uint64, Cell::of(uint64_t{1} << 63), -1},
      {id_uint64, Cell::of(UINT64_MAX), id_ldouble, Cell::of(18446744073709551615.0L), 0},
      {id_float, Cell::of(0.1f), id_double, Cell::of(0.1), 1},
      {id_double, Cell::of(std::nan("")), id_double, Cell::of(std::nan("")), 0},
      {id_double, Cell::of(std::nan("")), id_double, Cell::of(1e300), 1},
      {id_money, Cell::of<int64_t>(3), id_money, Cell::of<int64_t>(4), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SScalarDescSet::type_name(static_cast<unsigned char>(c.a_id)) + " vs " +
                 SScalarDescSet::type_name(static_cast<unsigned char>(c.b_id)));
    EXPECT_EQ(numeric_desc(c.a_id).compare(numeric_desc(c.b_id), c.a.bytes, 1, c.b.bytes, 1, 0), c.result);
    // Swapping the operands must flip the sign, so each row also covers the reverse pair of types.
    EXPECT_EQ(numeric_desc(c.b_id).compare(numeric_desc(c.a_id), c.b.bytes, 1, c.a.bytes, 1, 0), -c.result);
  }
  // The first unequal pair decides.
  const int16_t a[3] = {1, 2, 3}, b[3] = {1, 4, 0};
  // The pair 2 and 4 gives -1, and the last pair, 3 and 0, no longer matters.
  EXPECT_EQ(numeric_desc(id_int16).compare(numeric_desc(id_int16), a, 3, b, 3, 0), -1);
}

TEST(NumericType, RefusesIncompatibleTypesAndCounts) {
  const Cell v = Cell::of<int32_t>(1);
  for (int other : {id_null, id_money, id_timestamp, id_string_ptr}) {
    SCOPED_TRACE(other);
    EXPECT_THROW(numeric_desc(id_int32).compare(numeric_desc(other), v.bytes, 1, v.bytes, 1, 0),
                 incompatible_error);
    EXPECT_THROW(numeric_desc(id_int32).convert(numeric_desc(other), Cell{}.bytes, 1, v.bytes, 1),
                 incompatible_error);
  }
  // Money compares with money but not with int64, although these tests store both as int64_t.
  EXPECT_THROW(numeric_desc(id_money).compare(numeric_desc(id_int64), v.bytes, 1, v.bytes, 1, 0),
               incompatible_error);
  const int32_t two[2] = {1, 2};
  EXPECT_THROW(numeric_desc(id_int32).compare(numeric_desc(id_int32), two, 2, two, 1, 0), incompatible_error);
  try {
    // The cell holds the number 1 and no string address, so the types have to be refused before
    // the value is used as a pointer.
    numeric_desc(id_string_ptr).compare(numeric_desc(id_int32), v.bytes, 1, v.bytes, 1, 0);
    FAIL();
  } catch (const incompatible_error& e) {
    EXPECT_EQ(e.code(), 0x404);
    // The space in "<int32 >" is part of the expected message.
    EXPECT_STREQ(e.what(), "Types <string_ptr> and <int32 > are not compatible");
  }
}

TEST(NumericType, ConvertsAsCCasts) {
  struct Case {
    int to;
    int from;
    Cell value;
    Cell expected;
  };
  // Fractions are cut toward zero, so -2.7 gives -2. A byte keeps the low eight bits of 300, which
  // is 300 - 256 = 44, from an int32 and from a double alike. A double too large for float becomes
  // infinity, while 1e30 stops at the int32 maximum.
  const Case cases[] = {
      {id_int32, id_double, Cell::of(-2.7), Cell::of<int32_t>(-2)},
      {id_byte, id_int32, Cell::of<int32_t>(300), Cell::of<uint8_t>(44)},
      {id_byte, id_double, Cell::of(300.0), Cell::of<uint8_t>(44)},
      {id_double, id_uint64, Cell::of(uint64_t{1} << 63), Cell::of(9223372036854775808.0)},
      {id_uint64, id_double, Cell::of(1.8e19), Cell::of(uint64_t{18000000000000000000u})},
      {id_int64, id_int8, Cell::of<int8_t>(-5), Cell::of<int64_t>(-5)},
      {id_uint32, id_byte, Cell::of<uint8_t>(250), Cell::of<uint32_t>(250)},
      {id_ldouble, id_int64, Cell::of<int64_t>(INT64_MAX), Cell::of(9223372036854775807.0L)},
      {id_float, id_double, Cell::of(1e300), Cell::of(std::numeric_limits<float>::infinity())},
      // Beyond the integer range: saturated, never undefined; NaN gives 0.
      {id_int32, id_double, Cell::of(1e30), Cell::of<int32_t>(INT32_MAX)},
      {id_int64, id_double, Cell::of(std::nan("")), Cell::of<int64_t>(0)},
      {id_money, id_money, Cell::of<int64_t>(77), Cell::of<int64_t>(77)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SScalarDescSet::type_name(static_cast<unsigned char>(c.to)) + " <- " +
                 SScalarDescSet::type_name(static_cast<unsigned char>(c.from)));
    Cell out;
    // The return value is the target pointer, as it is for a successful fill.
    EXPECT_EQ(numeric_desc(c.to).convert(numeric_desc(c.from), out.bytes, 1, c.value.bytes, 1), out.bytes);
    EXPECT_EQ(std::memcmp(out.bytes, c.expected.bytes, scalar_size(c.to)), 0);
  }
}

TEST(NumericType, FillsAndBlanks) {
  int16_t v[3] = {};
  EXPECT_EQ(numeric_desc(id_int16).fill(v, 3, fill_max), v);
  EXPECT_EQ(v[0], 32767);
  EXPECT_EQ(v[2], 32767);
  numeric_desc(id_int16).fill(v, 3, fill_min);
  EXPECT_EQ(v[1], -32768);
  uint32_t u = 9;
  numeric_desc(id_uint32).fill(&u, 1, fill_min);
  EXPECT_EQ(u, 0u);
  double d = 1.5;
  // An unknown selector returns null and leaves the value as it was.
  EXPECT_EQ(numeric_desc(id_double).fill(&d, 1, 7), nullptr);
  EXPECT_EQ(d, 1.5);
  // The double only lends its storage: a float is written into its first bytes and copied out with
  // memcpy, since reading it through a float pointer would break the aliasing rules. The minimum
  // is the most negative float, not the smallest positive one that numeric_limits calls min().
  numeric_desc(id_float).fill(&d, 1, fill_min);
  float f;
  std::memcpy(&f, &d, sizeof f);
  EXPECT_EQ(f, -std::numeric_limits<float>::max());

  // On a little-endian machine the first byte of 256 is zero, so a blank test that looked at one
  // byte would be wrong here.
  const int32_t i256 = 256, i0 = 0;
  EXPECT_FALSE(numeric_desc(id_int32).is_blank(&i256, 1));
  EXPECT_TRUE(numeric_desc(id_int32).is_blank(&i0, 1));
}

TEST(NumericType, ReadsFromStreams) {
  std::istringstream in("300 -7 12345678901");
  unsigned char b = 1;
  numeric_desc(id_byte).read(in, &b, 1);
  // 300 doesn't fit a byte, so the read sets the fail bit and leaves b at 1. The digits are
  // consumed all the same, which is why the next read finds -7.
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(b, 1);
  // Without this the fail bit would stop the reads below.
  in.clear();
  int32_t i = 0;
  numeric_desc(id_int32).read(in, &i, 1);
  EXPECT_EQ(i, -7);
  uint64_t u = 0;
  numeric_desc(id_uint64).read(in, &u, 1);
  // 12345678901 is beyond 32 bits, so this passes only if the full 64-bit value is read.
  EXPECT_EQ(u, 12345678901u);
}

}  // namespace
