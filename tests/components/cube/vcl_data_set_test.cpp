/*
 * Checks how a data set's fields become raw records with a described layout. A test defines fields
 * on an in-memory data set, appends rows, wraps the set with adapter() and moves with navigate(),
 * which returns 0 on a row and -1 past the last. Values are then read from the record's bytes at
 * the offsets its type gives, so the stored form itself is compared: null markers, cut texts and
 * time stamps.
 */
#include "components/cube/vcl_data_set.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "components/foundation/zerva_data_types.h"
#include "platform/db/mem_data_set.h"
#include "platform/rtl/date_time.h"
#include "support/ovt/date_time_type.h"
#include "support/ovt/type_rep.h"

namespace {

class VCLDataSetTest : public ::testing::Test {
 protected:
  // An adapter over every field of ds, as dimensions (fact false) or facts.
  KVOLAP::VCLDataSet* adapter(bool fact) {
    std::vector<KVOLAP::VCLDataSet::field_t> fields;
    ds->Open();
    for (int i = 0; i < ds->FieldCount(); ++i)
      fields.push_back({ds->Fields(i), oft_None, fact, ds->Fields(i)->FieldName()});
    adapter_ = new KVOLAP::VCLDataSet(ds.get(), fields);
    return adapter_.get();
  }
  // Copies sizeof(T) bytes without checking them against the field, so T has to be the type the
  // adapter stores. The copy also spares the record any alignment demand.
  template <class T>
  T value(int field) {
    const ovt::SFieldRep& f = adapter_->current().type().field(field);
    T v;
    std::memcpy(&v, static_cast<const char*>(adapter_->record()) + f.offset, sizeof v);
    return v;
  }
  std::string text(int field) {
    const ovt::SFieldRep& f = adapter_->current().type().field(field);
    return static_cast<const char*>(adapter_->record()) + f.offset;
  }

  TOwnedPtr<TMemDataSet> ds{new TMemDataSet(nullptr)};
  // Declared after ds and so destroyed before it, while the data set it was given still exists.
  PTDirectSmartPtr<KVOLAP::VCLDataSet> adapter_;
};

// A null dimension number gets a marker that differs from 0, so it stays apart from a real zero; a
// null fact is 0 and leaves sums unchanged.
TEST_F(VCLDataSetTest, NullNumbersOfDimensionsAndFacts) {
  ds->FieldDefs()->Add("I16", ftSmallint);
  ds->FieldDefs()->Add("I32", ftInteger);
  ds->FieldDefs()->Add("F", ftFloat);
  ds->FieldDefs()->Add("C", ftCurrency);
  ds->FieldDefs()->Add("S", ftString, 4);
  ds->Open();
  ds->AppendRecord({});
  for (bool fact : {false, true}) {
    SCOPED_TRACE(fact ? "fact" : "dimension");
    adapter(fact);
    ASSERT_EQ(adapter_->navigate(1), 0);
    EXPECT_EQ(value<int16_t>(0), fact ? 0 : 0x7FFF);
    EXPECT_EQ(value<int32_t>(1), fact ? 0 : INT_MAX);
    EXPECT_EQ(value<double>(2), fact ? 0 : DBL_MIN);
    EXPECT_EQ(value<double>(3), fact ? 0 : DBL_MIN);
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(adapter_->navigate(1), -1);
    // Dropped here because adapter() creates the new object before it assigns it, which would
    // leave two adapters over one data set.
    adapter_ = nullptr;
  }
}

TEST_F(VCLDataSetTest, TextsAreTrimmedAndCutOnCharacterBoundaries) {
  ds->FieldDefs()->Add("S", ftString, 6);
  ds->FieldDefs()->Add("M", ftMemo);
  ds->FieldDefs()->Add("W", ftWideString, 4);
  ds->Open();
  // 250 blanks, then "é" (2 bytes) and more: the memo keeps 254 bytes, cut
  // before the character that does not fit, and then trims the blanks.
  const std::string memo = std::string(252, ' ') + "x\xC3\xA9" + "tail";
  // The 252 blanks and the x make 253 bytes. The next character needs bytes 254 and 255, so it
  // goes as a whole with the tail, and trimming leaves "x".
  ds->AppendRecord({"abc  ", memo.c_str(), "  \xC3\xA9\xC3\xA9  "});
  adapter(false);
  ASSERT_EQ(adapter_->navigate(1), 0);
  EXPECT_EQ(text(0), "abc  ") << "copied as stored";
  EXPECT_EQ(text(1), "x");
  // The wide string's buffer holds 4 bytes and the terminator: "éé" fits.
  EXPECT_EQ(text(2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(adapter_->current().type().field(2).type.count(), 5);
}

// A data set whose character set differs: texts are converted and lose
// their trailing blanks.
class TUpperDataSet : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;
  // Returns the length without the terminator and keeps blanks: "abc  " becomes "ABC  " and 5, so
  // the trimming the test expects happens elsewhere.
  int Translate(const char* src, char* dst, bool) override {
    int n = 0;
    for (; src[n]; ++n)
      dst[n] = static_cast<char>(src[n] >= 'a' && src[n] <= 'z' ? src[n] - 32 : src[n]);
    dst[n] = 0;
    return n;
  }
};

TEST_F(VCLDataSetTest, ConvertingDataSetsGetTrimmedConvertedTexts) {
  ds.reset(new TUpperDataSet(nullptr));
  ds->FieldDefs()->Add("S", ftString, 6);
  ds->Open();
  ds->AppendRecord({"abc  "});
  ds->Fields(0)->SetTransliterate(true);
  adapter(false);
  ASSERT_EQ(adapter_->navigate(1), 0);
  EXPECT_EQ(text(0), "ABC");
}

TEST_F(VCLDataSetTest, WideStringCutNeverSplitsACharacter) {
  // Two characters, three bytes, in a buffer of two bytes and the terminator.
  ds->FieldDefs()->Add("W", ftWideString, 2);
  ds->Open();
  ds->AppendRecord({"a\xC3\xA9"});
  adapter(false);
  ASSERT_EQ(adapter_->navigate(1), 0);
  // Two bytes would keep half of the second character, so the cut moves back to just after the a.
  EXPECT_EQ(text(0), "a");
}

TEST_F(VCLDataSetTest, DatesTimesAndBooleans) {
  ds->FieldDefs()->Add("D", ftDate);
  ds->FieldDefs()->Add("T", ftTime);
  ds->FieldDefs()->Add("DT", ftDateTime);
  ds->FieldDefs()->Add("B", ftBoolean);
  ds->Open();
  const TDateTime moment = EncodeDate(2004, 12, 31) + 0.5;
  ds->AppendRecord({Variant(moment), Variant(moment), Variant(moment), true});
  ds->AppendRecord({});
  adapter(false);
  ASSERT_EQ(adapter_->navigate(1), 0);
  const int64_t stamp = DateTimeToEngineTimestamp(moment);
  // The moment is noon: the date field drops the half day, the time field keeps nothing else, and
  // the date-time field keeps both.
  EXPECT_EQ(value<int64_t>(0), stamp - ovt::ticks_per_day / 2);
  EXPECT_EQ(value<int64_t>(1), ovt::ticks_per_day / 2);
  EXPECT_EQ(value<int64_t>(2), stamp);
  EXPECT_EQ(value<unsigned char>(3), 1);
  ASSERT_EQ(adapter_->navigate(1), 0);
  EXPECT_EQ(value<int64_t>(2), EngineEpochOffset());
  // A null boolean reads as 0 and cannot be told from false.
  EXPECT_EQ(value<unsigned char>(3), 0);
}

TEST_F(VCLDataSetTest, NavigationAndUnsupportedFields) {
  ds->FieldDefs()->Add("I", ftInteger);
  ds->Open();
  adapter(false);
  EXPECT_EQ(adapter_->bound(1), -1) << "empty";
  ds->AppendRecord({1});
  ds->AppendRecord({2});
  EXPECT_EQ(adapter_->count(), 2);
  // Goes in front of the first row, so the next navigate(1) reads row 1. bound(-1) below differs:
  // it lands on the last row and its value can be read at once.
  EXPECT_EQ(adapter_->bound(0), 0);
  EXPECT_EQ(adapter_->navigate(1), 0);
  EXPECT_EQ(value<int32_t>(0), 1);
  EXPECT_EQ(adapter_->navigate(1), 0);
  EXPECT_EQ(value<int32_t>(0), 2);
  EXPECT_EQ(adapter_->navigate(1), -1);
  EXPECT_EQ(adapter_->bound(-1), 0);
  EXPECT_EQ(value<int32_t>(0), 2);
  adapter_ = nullptr;

  TOwnedPtr<TMemDataSet> blobs(new TMemDataSet(nullptr));
  blobs->FieldDefs()->Add("X", ftBlob);
  blobs->Open();
  std::vector<KVOLAP::VCLDataSet::field_t> fields{{blobs->Fields(0), oft_String, false, "X"}};
  // Naming oft_String does not make a blob acceptable: the constructor itself throws.
  EXPECT_THROW(KVOLAP::VCLDataSet(blobs.get(), fields), std::logic_error);
}

}  // namespace
