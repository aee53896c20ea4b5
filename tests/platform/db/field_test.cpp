/*
 * Exercises the typed fields of an in-memory data set, from their classes and sizes to the
 * conversions they offer or refuse. The fixture defines the fields and opens the set, so a test
 * starts with no records. A test then appends a record, whose values are matched to the fields in
 * definition order, and reads it back through the As accessors or GetData. Appending leaves the
 * cursor on the new record, so no navigation is needed in between.
 */
#include "platform/db/field.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/mem_data_set.h"

namespace {

// One record holding a value in a field of each type.
class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The definitions have to be complete before Open, which makes the fields from them. Their
    // order matters too: the value lists in the tests are matched to it by position.
    TFieldDefs* defs = ds->FieldDefs();
    defs->Add("S", ftString, 5);
    defs->Add("W", ftWideString, 3);
    defs->Add("I16", ftSmallint);
    defs->Add("U16", ftWord);
    defs->Add("I32", ftInteger);
    defs->Add("Auto", ftAutoInc);
    defs->Add("I64", ftLargeint);
    defs->Add("B", ftBoolean);
    defs->Add("F", ftFloat);
    defs->Add("C", ftCurrency);
    defs->Add("BCD", ftBCD);
    defs->Add("D", ftDate);
    defs->Add("T", ftTime);
    defs->Add("DT", ftDateTime);
    defs->Add("M", ftMemo);
    defs->Add("FM", ftFmtMemo);
    defs->Add("Blob", ftBlob);
    ds->Open();
  }
  TField* f(const char* name) const { return ds->FieldByName(name); }
  template <class T>
  T data_of(const char* name) const {
    T value{};
    // GetData writes through an untyped pointer, so T must have exactly the layout of the field.
    // For a null field the expectation fails and the zero value is returned, as GetData leaves the
    // buffer alone then.
    EXPECT_TRUE(f(name)->GetData(&value));
    return value;
  }

  TOwnedPtr<TMemDataSet> ds{new TMemDataSet(nullptr)};
};

TEST_F(FieldTest, ClassesTypesAndSizes) {
  struct Case {
    const char* name;
    const char* cls;
    TFieldType type;
    int data_size;
  };
  // A string field counts the terminating zero, so the declared length 5 gives 6. A Boolean takes
  // two bytes, and the date, time and currency fields take eight. Zero stands for fields without a
  // fixed-size layout, such as wide strings and memos, whose GetData hands over an AnsiString.
  const Case cases[] = {
      {"S", "TStringField", ftString, 6},       {"W", "TWideStringField", ftWideString, 0},
      {"I16", "TSmallintField", ftSmallint, 2}, {"U16", "TWordField", ftWord, 2},
      {"I32", "TIntegerField", ftInteger, 4},   {"Auto", "TAutoIncField", ftAutoInc, 4},
      {"I64", "TLargeintField", ftLargeint, 8}, {"B", "TBooleanField", ftBoolean, 2},
      {"F", "TFloatField", ftFloat, 8},         {"C", "TCurrencyField", ftCurrency, 8},
      {"BCD", "TBCDField", ftBCD, 8},           {"D", "TDateField", ftDate, 8},
      {"T", "TTimeField", ftTime, 8},           {"DT", "TDateTimeField", ftDateTime, 8},
      {"M", "TMemoField", ftMemo, 0},           {"FM", "TMemoField", ftFmtMemo, 0},
      {"Blob", "TBlobField", ftBlob, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f(c.name)->ClassName(), c.cls);
    EXPECT_EQ(f(c.name)->DataType(), c.type);
    EXPECT_EQ(f(c.name)->DataSize(), c.data_size);
  }
  EXPECT_EQ(f("W")->Size(), 3);
  EXPECT_TRUE(f("S")->Transliterate());
  EXPECT_TRUE(f("M")->IsBlob());
  // Ordinals and identifiers of the type appear in messages.
  EXPECT_EQ(int{ftBlob}, 15);
  EXPECT_EQ(int{ftLargeint}, 25);
  EXPECT_EQ(GetEnumName(TypeInfo<TFieldType>(), ftWideString), "ftWideString");
}

TEST_F(FieldTest, ReadsValuesThroughEachAccessor) {
  TDateTime day = EncodeDate(2024, 2, 29);
  ds->AppendRecord({"abc", "wide", -2, 65535, 70000, 5, int64_t{1} << 40, true, 2.5, 1.23456, 7.125, day + 0.5, 0.25,
                    day + 0.75, "memo", "fmt", AnsiString("a\0b", 3)});
  EXPECT_EQ(f("S")->AsString(), "abc");
  EXPECT_EQ(f("I16")->AsInteger(), -2);
  EXPECT_EQ(f("I16")->AsString(), "-2");
  EXPECT_EQ(f("U16")->AsFloat(), 65535.0);
  EXPECT_EQ(f("I64")->AsFloat(), 1099511627776.0);
  EXPECT_TRUE(f("B")->AsBoolean());
  EXPECT_EQ(f("B")->AsString(), "True");
  EXPECT_EQ(f("F")->AsInteger(), 2);  // half to even
  // The raw value is the amount times 10000, so 1.23456 is rounded to 1.2346 and held as 12346,
  // while 7.125 fits exactly as 71250.
  EXPECT_EQ(f("C")->AsCurrency(), Currency::FromRaw(12346));
  EXPECT_EQ(f("BCD")->AsCurrency(), Currency::FromRaw(71250));
  EXPECT_EQ(f("D")->AsDateTime().Val, day.Val + 0.5);  // a date field keeps what it was given
  EXPECT_EQ(f("T")->AsFloat(), 0.25);
  EXPECT_EQ(f("M")->AsString(), "memo");
  // The zero byte in the middle counts as data; a conversion that stopped at it would give a size
  // of 1.
  EXPECT_EQ(f("Blob")->AsString().size(), 3u);

  struct VariantCase {
    const char* name;
    TVarType type;
  };
  const VariantCase variants[] = {{"S", varString},   {"I16", varSmallint}, {"U16", varWord},   {"I32", varInteger},
                                  {"I64", varInt64},  {"B", varBoolean},    {"F", varDouble},   {"BCD", varCurrency},
                                  {"DT", varDate},    {"M", varString}};
  for (const VariantCase& c : variants) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarType(f(c.name)->AsVariant()), c.type);
  }
  EXPECT_EQ(f("I32")->AsVariant(), Variant(70000));
}

TEST_F(FieldTest, NullsReadAsEmptyValues) {
  ds->AppendRecord({});
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields(i);
    SCOPED_TRACE(field->FieldName());
    EXPECT_TRUE(field->IsNull());
    EXPECT_TRUE(VarIsNull(field->AsVariant()));
    // The marker text shows that GetData writes nothing for a null field, so a caller learns of
    // the null from the result alone.
    char buffer[8] = "keep";
    EXPECT_FALSE(field->GetData(buffer));
    EXPECT_STREQ(buffer, "keep");
  }
  EXPECT_EQ(f("S")->AsString(), "");
  EXPECT_EQ(f("I32")->AsInteger(), 0);
  EXPECT_FALSE(f("B")->AsBoolean());
  EXPECT_EQ(f("DT")->AsDateTime().Val, 0.0);
}

TEST_F(FieldTest, GetDataWritesTheFieldLayout) {
  ds->AppendRecord({"abc", "wide", -2, 65535, -70000, 5, int64_t{-1}, true, 2.5, 1.5, 1, 3.0, 0.5, 4.5, "memo"});
  char text[6];
  // With no zero left in the buffer, the comparison below succeeds only if GetData writes the
  // terminator itself.
  std::memset(text, 'x', sizeof text);
  ASSERT_TRUE(f("S")->GetData(text));
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(data_of<int16_t>("I16"), -2);
  EXPECT_EQ(data_of<uint16_t>("U16"), 65535);
  EXPECT_EQ(data_of<int32_t>("I32"), -70000);
  EXPECT_EQ(data_of<int64_t>("I64"), -1);
  EXPECT_EQ(data_of<uint16_t>("B"), 1);
  EXPECT_EQ(data_of<double>("F"), 2.5);
  EXPECT_EQ(data_of<double>("DT"), 4.5);
  // Here GetData assigns to an AnsiString object instead of filling raw bytes, so the pointer must
  // lead to a constructed string.
  EXPECT_EQ(data_of<AnsiString>("M"), "memo");
  EXPECT_EQ(data_of<AnsiString>("W"), "wide");
}

TEST_F(FieldTest, RefusesValuesOutsideTheField) {
  struct Case {
    const char* field;
    Variant value;
    const char* message;
  };
  const Case cases[] = {
      {"I16", 40000, "40000 is not a valid value for field 'I16'. The allowed range is -32768 to 32767"},
      {"U16", -1, "-1 is not a valid value for field 'U16'. The allowed range is 0 to 65535"},
      {"I32", int64_t{1} << 31, "2147483648 is not a valid value for field 'I32'. The allowed range is -2147483648 to 2147483647"},
      {"S", "abcdef", "Value of field 'S' is longer than its size 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The list ends at the field under test, which makes the bad value its last element: 'I32' has
    // index 4 and gets five values. The four before it stay unassigned and must raise no error of
    // their own.
    std::vector<Variant> values(static_cast<size_t>(ds->FieldDefs()->IndexOf(c.field) + 1));
    values.back() = c.value;
    try {
      ds->AppendRecord(values);
      ADD_FAILURE();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
  // A refused value drops its whole record, so after four failed appends the set is still empty.
  EXPECT_EQ(ds->RecordCount(), 0);
}

TEST_F(FieldTest, ConversionsAFieldDoesNotOffer) {
  ds->AppendRecord({"12", Null(), 1, 1, 1, 1, int64_t{1} << 40, true, 1e10, 0, 0, 0, 0, 0, "m"});
  EXPECT_EQ(f("S")->AsInteger(), 12);
  EXPECT_EQ(f("S")->AsFloat(), 12.0);
  try {
    f("M")->AsFloat();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Cannot access field 'M' as type Float");
  }
  EXPECT_THROW(f("I32")->AsDateTime(), EDatabaseError);
  EXPECT_THROW(f("I32")->AsBoolean(), EDatabaseError);
  EXPECT_THROW(f("B")->AsInteger(), EDatabaseError);
  EXPECT_THROW(f("S")->AsDateTime(), EDatabaseError);
  // No silent loss of high-order bits.
  EXPECT_THROW(f("I64")->AsInteger(), EDatabaseError);
  // The field holds 1e10, above the 32-bit maximum of 2147483647, so the conversion fails instead
  // of wrapping or clamping.
  EXPECT_THROW(f("F")->AsInteger(), EDatabaseError);

  ds->AppendRecord({"1,5"});
  // The comma is not taken as a decimal point, and the text is refused as a whole instead of being
  // read as 1.
  EXPECT_THROW(f("S")->AsFloat(), EDatabaseError);
}

}  // namespace
