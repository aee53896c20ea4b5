/*
 * Checks the conversions between three sets of types: those of the engine, those of the OLAP
 * fields and those of the data set fields. The first tests cover time stamps and the values that
 * stand for null in the engine's columns. The next ones cover the tables that map one type set to
 * another, and the last ones turn record columns into variants, compare variants and make format
 * arguments of them. Values are mostly chosen to be exact in binary, so results can be compared
 * without a tolerance.
 */
#include "components/foundation/zerva_data_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "platform/db/blob_field.h"
#include "platform/db/numeric_field.h"
#include "platform/db/string_field.h"
#include "platform/rtl/exception.h"
#include "support/ovt/layout.h"
#include "support/ovt/scalar_desc.h"
#include "support/ovt/type.h"

namespace {

// One day is 86400000 ms * 256000 = 22118400000000 units, and 109206 of these give this value. It
// is the stamp of TDateTime 0.
constexpr int64_t E = 2415461990400000000;  // engine day 109206 times one day
// A time stamp counts 1/256 of a microsecond, so shifting microseconds left by 8 gives units.
constexpr int64_t kUnitsPerMs = 1000 * 256;

TEST(EngineTimestampTest, EpochAndWholeValuesRoundTrip) {
  EXPECT_EQ(EngineEpochOffset(), E);
  EXPECT_EQ(DateTimeToEngineTimestamp(0.0), E);
  EXPECT_EQ(EngineTimestampToDateTime(E).Val, 0.0);
  // One and a half days add 33177600000000 units to E.
  EXPECT_EQ(DateTimeToEngineTimestamp(1.5), 2415495168000000000);
  EXPECT_EQ(EngineTimestampToDateTime(2415495168000000000).Val, 1.5);
  // A date long before day 0. A quarter day is a whole number of milliseconds, so rounding does
  // not disturb the round trip.
  const double old_day = -500000.25;
  EXPECT_EQ(EngineTimestampToDateTime(DateTimeToEngineTimestamp(old_day)).Val, old_day);
}

TEST(EngineTimestampTest, RoundsToWholeMilliseconds) {
  const double ms = 1.0 / 86400000.0;
  EXPECT_EQ(DateTimeToEngineTimestamp(0.6 * ms), E + kUnitsPerMs);
  EXPECT_EQ(DateTimeToEngineTimestamp(0.4 * ms), E);
  // 1400 microseconds are 1.4 ms and round down to 1; the 1600 below round up to 2. Reading rounds
  // just as writing does.
  EXPECT_EQ(EngineTimestampToDateTime(E + (1400 << 8)).Val, 1 * ms);
  EXPECT_EQ(EngineTimestampToDateTime(E + (1600 << 8)).Val, 2 * ms);
  // A time value is taken within its day.
  const int64_t one_day = 0x141DD7600000;
  // The three whole days are dropped and a quarter of a day, 6 hours, remains.
  EXPECT_EQ(EngineTimeToDateTime(3 * one_day + one_day / 4).Val, 0.25);
}

TEST(EngineTimestampTest, RefusesDatesOutsideTheRangeAndNonFiniteValues) {
  EXPECT_NO_THROW(DateTimeToEngineTimestamp(307535.999));
  EXPECT_NO_THROW(DateTimeToEngineTimestamp(-525947.0));
  // The first two lie just past the limits accepted above. NaN compares false with any bound, so a
  // plain below-or-above check would let it through.
  const double bad[] = {307536.0, -525947.5, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -1e300};
  for (double t : bad) {
    try {
      DateTimeToEngineTimestamp(t);
      ADD_FAILURE() << t;
    } catch (const EOLAPConversionError& e) {
      EXPECT_EQ(e.ErrorCode, 88);
      EXPECT_NE(std::string(e.Message).find("is out of supported range"), std::string::npos) << e.Message;
    }
  }
}

TEST(EngineNullTest, SentinelsByEngineType) {
  struct Case {
    int type;
    std::vector<uint8_t> bytes;  // little-endian value
    bool null;
  } cases[] = {
      {ovt::id_null, {}, true},
      {ovt::id_uint16, {0xFF, 0x7F}, true},
      {ovt::id_uint16, {0, 0}, false},
      {ovt::id_int16, {0xFF, 0x7F}, true},
      {ovt::id_uint32, {0xFF, 0xFF, 0xFF, 0x7F}, true},
      {ovt::id_int32, {0xFF, 0xFF, 0xFF, 0x7F}, true},
      {ovt::id_int32, {0, 0, 0, 0}, false},
      {ovt::id_byte, {0xFF}, false},
      {ovt::id_int64, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, false},
  };
  // The 16-bit and 32-bit types use the highest signed value as null, the unsigned types too:
  // 0x7FFF and 0x7FFFFFFF. A byte has no such value, so 0xFF is ordinary data, and 0x7FFFFFFF in
  // an int64 is a plain number. For id_null the answer is true whatever the buffer holds.
  for (const Case& c : cases) {
    uint8_t buffer[16] = {};
    if (!c.bytes.empty()) std::memcpy(buffer + 1, c.bytes.data(), c.bytes.size());  // unaligned, as in records
    EXPECT_EQ(IsEngineNull(c.type, buffer + 1), c.null) << c.type;
  }
  // The first number is the smallest positive normal double, which serves as the null of this
  // type. NaN counts as null too, zero does not.
  const double doubles[] = {2.2250738585072014e-308, std::numeric_limits<double>::quiet_NaN(), 0.0};
  EXPECT_TRUE(IsEngineNull(ovt::id_double, &doubles[0]));
  EXPECT_TRUE(IsEngineNull(ovt::id_double, &doubles[1]));
  EXPECT_FALSE(IsEngineNull(ovt::id_double, &doubles[2]));
}

TEST(EngineNullTest, SetWritesTheSentinelOrNothing) {
  for (int type : {ovt::id_uint16, ovt::id_int16, ovt::id_uint32, ovt::id_int32, ovt::id_double}) {
    // One byte of offset plus the eight of a double, the widest type in the list.
    uint8_t buffer[9] = {};
    EXPECT_TRUE(SetEngineNull(type, buffer + 1));
    EXPECT_TRUE(IsEngineNull(type, buffer + 1)) << type;
  }
  int32_t value = 0;
  uint8_t timestamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // A time stamp has no null value, so the call answers false and leaves the bytes alone.
  EXPECT_FALSE(SetEngineNull(ovt::id_timestamp, timestamp));
  EXPECT_EQ(timestamp[0], 1);
  SetEngineNull(ovt::id_int32, &value);
  EXPECT_EQ(value, INT_MAX);
}

TEST(FieldTypeTableTest, MapsBetweenFieldAndEngineTypes) {
  EXPECT_EQ(EngineDataType(oft_DateTime), ovt::id_timestamp);
  EXPECT_EQ(EngineDataType(oft_Currency), ovt::id_double);
  // 11 is not a field type of the table; the lookup answers 0 for it instead of failing.
  EXPECT_EQ(EngineDataType(static_cast<TOLAPFieldType>(11)), 0);
  // Booleans belong to the text category, not to a numeric one.
  EXPECT_EQ(FieldCategory(oft_Boolean), fc_Text);
  EXPECT_EQ(FieldCategory(oft_Time), fc_Time);
  EXPECT_EQ(FieldCategory(static_cast<TOLAPFieldType>(200)), fc_None);
  // Indexed by engine type number, 0 to 18. Engine types without a field type give oft_None.
  const TOLAPFieldType by_engine[] = {oft_None, oft_String, oft_Boolean, oft_Boolean, oft_Word, oft_Smallint,
                                      oft_None, oft_Integer, oft_None, oft_None, oft_Float, oft_Float,
                                      oft_None, oft_None, oft_DateTime, oft_Date, oft_Time, oft_String, oft_None};
  for (int id = 0; id <= 18; ++id) EXPECT_EQ(OlapFieldTypeOfEngine(id), by_engine[id]) << id;
  // Every field type maps to an engine type that maps back to it, but for Currency.
  for (int t = oft_String; t <= oft_Time; ++t) {
    // Currency is stored as a double, and a double reads back as Float.
    if (t == oft_Currency) continue;
    EXPECT_EQ(OlapFieldTypeOfEngine(EngineDataType(static_cast<TOLAPFieldType>(t))), t);
  }
}

TEST(FieldTypeTableTest, DataSetFieldTypes) {
  struct Case {
    TFieldType db;
    TOLAPFieldType olap;
  } cases[] = {{ftString, oft_String},   {ftMemo, oft_String},      {ftFmtMemo, oft_String},
               {ftFixedChar, oft_String}, {ftWideString, oft_String}, {ftSmallint, oft_Smallint},
               {ftInteger, oft_Integer},  {ftAutoInc, oft_Integer},   {ftWord, oft_Word},
               {ftBoolean, oft_Boolean},  {ftFloat, oft_Float},       {ftLargeint, oft_Float},
               {ftCurrency, oft_Currency}, {ftBCD, oft_Currency},     {ftDate, oft_Date},
               {ftTime, oft_Time},        {ftDateTime, oft_DateTime}, {ftBlob, oft_None},
               {ftUnknown, oft_None}};
  for (const Case& c : cases) EXPECT_EQ(OlapFieldType(c.db, false), c.olap) << c.db;
  try {
    // The second argument makes an unsupported type an error; with false, as in the loop above,
    // the answer is oft_None.
    OlapFieldType(ftBlob, true);
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, 37);
    EXPECT_EQ(e.Message, "Unsupported field type 'ftBlob'(15).");
  }
  EXPECT_EQ(DBFieldType(oft_Currency), ftCurrency);
  EXPECT_EQ(DBFieldType(oft_Boolean), ftBoolean);
  EXPECT_EQ(DBFieldType(static_cast<TOLAPFieldType>(11)), ftUnknown);
  // Here Currency survives the round trip as well, since data sets have a currency type of their
  // own.
  for (int t = oft_String; t <= oft_Time; ++t)
    EXPECT_EQ(OlapFieldType(DBFieldType(static_cast<TOLAPFieldType>(t)), true), t);
}

TEST(FieldTypeTableTest, TextSizesOfFields) {
  // Owns the fields created below and frees them at the end of the test.
  TComponent owner(nullptr);
  auto* text = new TStringField(&owner);
  text->SetSize(20);
  auto* wide = new TWideStringField(&owner);
  wide->SetSize(20);
  // One more than the 20 characters declared, for the wide field too. A memo counts as 255, and a
  // field that holds no text as 0.
  EXPECT_EQ(FieldTextSize(text), 21);
  EXPECT_EQ(FieldTextSize(wide), 21);
  EXPECT_EQ(FieldTextSize(new TMemoField(&owner)), 255);
  EXPECT_EQ(FieldTextSize(new TIntegerField(&owner)), 0);
}

TEST(EngineValueToVariantTest, ReadsEachColumnAndTreatsNullsAsEmpty) {
  using ovt::SLayout;
  SLayout layout;
  // Gives the record a null map, whose bits mark columns as null apart from their values.
  layout.flags = ovt::nullmap_present;
  layout.items = {SLayout::Item(ovt::id_char, 8, 0, "name"), SLayout::Item(ovt::id_uint16, 0, 0, "word"),
                  SLayout::Item(ovt::id_int8, 0, 0, "small"),  SLayout::Item(ovt::id_int32, 0, 0, "count"),
                  SLayout::Item(ovt::id_double, 0, 0, "value"), SLayout::Item(ovt::id_timestamp, 0, 0, "when"),
                  SLayout::Item(ovt::id_int32, 0, 0, "flagged"), SLayout::Item(ovt::id_money, 0, 0, "price")};
  const ovt::SType type("", layout);
  std::vector<uint8_t> record(type->size());
  auto put = [&](int field, const void* value, size_t size) {
    std::memcpy(record.data() + type->field(field).offset, value, size);
  };
  // Four bytes, so that the closing zero of "abc" is copied too.
  put(0, "abc", 4);
  // Above 32767, so reading the column as signed would give -5536.
  const uint16_t word = 60000;
  put(1, &word, 2);
  const int8_t small = -5;
  put(2, &small, 1);
  // The null value of an int32, so this column reads as empty without a bit in the null map.
  const int32_t null_count = INT_MAX;
  put(3, &null_count, 4);
  const double value = 2.5;
  put(4, &value, 8);
  const int64_t when = DateTimeToEngineTimestamp(1.5);
  put(5, &when, 8);
  const int32_t flagged = 7;
  put(6, &flagged, 4);
  // The column holds an ordinary 7, but its bit in the null map wins and the value reads as empty.
  type->nullmap().set(record.data(), 6, true);
  const ovt::CStructPtr row(type, record.data());

  EXPECT_EQ(EngineValueToVariant(type->field(0), row).AsString(), "abc");
  EXPECT_EQ(EngineValueToVariant(type->field(1), row).AsInteger(), 60000);
  EXPECT_EQ(EngineValueToVariant(type->field(2), row).AsInteger(), -5);
  EXPECT_TRUE(EngineValueToVariant(type->field(3), row).IsEmpty());
  EXPECT_EQ(EngineValueToVariant(type->field(4), row).AsDouble(), 2.5);
  const Variant date = EngineValueToVariant(type->field(5), row);
  EXPECT_EQ(date.VType(), varDate);
  EXPECT_EQ(date.AsDouble(), 1.5);
  EXPECT_TRUE(EngineValueToVariant(type->field(6), row).IsEmpty());
  // The money type has no conversion here, so asking for it fails an assertion.
  EXPECT_THROW(EngineValueToVariant(type->field(7), row), EAssertionFailed);
}

TEST(VariantsEqualTest, ComparesByTheKindsOfBothValues) {
  struct Case {
    Variant a, b;
    bool equal;
  } cases[] = {
      {Variant(), Variant(), true},
      {Variant(), Null(), false},
      {Null(), Null(), true},
      {Variant(uint16_t{3}), Variant(3.0), true},
      {Variant(3.0), Variant(uint32_t{3}), true},
      {Variant(int8_t{-1}), Variant(-1), true},
      {Variant(int64_t{1} << 40), Variant(1099511627776.0), true},
      {Variant(3), Variant(3.0), true},
      {Variant(3), Variant(3.5), false},
      {Variant("x"), Variant("x"), true},
  };
  // Numbers are equal when their values are, whatever their types: 2 to the power 40 as int64
  // equals the same number as a double. An empty variant and a null one are different.
  for (const Case& c : cases) EXPECT_EQ(VariantsEqual(c.a, c.b), c.equal) << VarToStr(c.a) << " " << VarToStr(c.b);
}

TEST(VariantToVarRecTest, ArgumentKindFollowsTheFieldType) {
  // The field type decides the argument kind, not the variant: the number 12 for a text field is
  // passed as the string "12".
  EXPECT_EQ(VariantToVarRec(Variant(12), oft_String).VAnsiString, "12");
  EXPECT_EQ(VariantToVarRec(Null(), oft_None).VAnsiString, "");
  const TVarRec i = VariantToVarRec(Variant(7.0), oft_Smallint);
  EXPECT_EQ(i.VType, vtInteger);
  EXPECT_EQ(i.VInteger, 7);
  const TVarRec f = VariantToVarRec(Variant(0.5), oft_Float);
  EXPECT_EQ(f.VType, vtExtended);
  EXPECT_EQ(f.VExtended, 0.5L);
  const TVarRec d = VariantToVarRec(Variant(TDateTime(1.25)), oft_Date);
  // Dates travel as currency, which is stored in ten-thousandths: 1.25 * 10000 = 12500.
  EXPECT_EQ(d.VType, vtCurrency);
  EXPECT_EQ(d.VCurrency, 12500);
  EXPECT_THROW(VariantToVarRec(Variant(true), oft_Boolean), EAssertionFailed);
}

}  // namespace
