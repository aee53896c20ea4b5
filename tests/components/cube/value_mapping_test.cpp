// Value mappings and display texts of dimensions, and the stored form of a
// user table ("DimValueMapping"). Hash-table order is never relied on:
// pairs are compared as sorted lists.
#include "components/cube/value_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "cube_fixture.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/string_list.h"
#include "platform/rtl/date_time.h"

namespace {

using cube_test::error_of;
using cube_test::TTestCube;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(const TOLAPValueMapping* mapping) {
  Pairs pairs;
  mapping->for_each(
      [](void* data, const AnsiString& key, const AnsiString& value) {
        static_cast<Pairs*>(data)->emplace_back(key, value);
      },
      &pairs);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

class ValueMappingTest : public ::testing::Test {
 protected:
  TCubeDims* dims() { return cube.get_dims(); }
  TCubeDim* user_dim(const char* name, std::initializer_list<const char*> lines) {
    TCubeDim* dim = dims()->Add(name, oft_String);
    dim->set_mapping_type(dmt_user);
    TStringList list;
    for (const char* line : lines) list.Add(line);
    dim->get_mapping()->assign(&list);
    return dim;
  }
  TTestCube cube{nullptr};
};

TEST_F(ValueMappingTest, MonthAndWeekdayNamesFromTheLocale) {
  TCubeDim* month = dims()->Add("MONTH_D", oft_Smallint, "D", mt_m_split);
  TCubeDim* weekday = dims()->Add("DAYOFWEEK_D", oft_Smallint, "D", mt_dw_split);
  EXPECT_EQ(month->GetMapped(Variant(1)), "January");
  EXPECT_EQ(month->GetDisplayText(Variant(12)), "December");
  EXPECT_EQ(weekday->GetMapped(Variant(1)), "Mon");
  EXPECT_EQ(weekday->GetMapped(Variant(7)), "Sun");

  month->set_mapping_type(dmt_month_short);
  EXPECT_EQ(month->GetMapped(Variant(1)), "Jan");
  weekday->set_mapping_type(dmt_dw_long);
  EXPECT_EQ(weekday->GetMapped(Variant(7)), "Sunday");
  EXPECT_EQ(weekday->get_mapping()->size(), 7);

  // Read-only tables refuse changes; a value they lack shows as unknown.
  EXPECT_EQ(error_of([&] { month->get_mapping()->insert("13", "x"); }), ERR_MAPPING_READONLY);
  EXPECT_EQ(error_of([&] { month->get_mapping()->clear(); }), ERR_MAPPING_READONLY);
  EXPECT_EQ(month->GetMapped(Variant(13)), UNKNOWN_VALUE);

  // A standard mapping follows the modifier.
  weekday->set_mapping_type(dmt_standard);
  weekday->set_modifier(mt_m_split);
  EXPECT_EQ(weekday->GetMapped(Variant(7)), "July");

  // With no mapping, or the identity of other dimensions, values show plainly.
  month->set_mapping_type(dmt_none);
  EXPECT_EQ(month->get_mapping(), nullptr);
  EXPECT_EQ(month->GetMapped(Variant(1)), "1");
  TCubeDim* year = dims()->Add("YEAR_D", oft_Smallint, "D", mt_y_split);
  EXPECT_EQ(year->GetMapped(Variant(2004)), "2004");
  EXPECT_TRUE(year->get_mapping()->is_empty());
  EXPECT_FALSE(year->format_as_string());
}

TEST_F(ValueMappingTest, UserTableFromLinesAndItsKeys) {
  TCubeDim* dim = user_dim("Code", {"a=1", "b=x=y", "c"});
  TOLAPValueMapping* table = dim->get_mapping();
  EXPECT_EQ(table->size(), 2);
  EXPECT_EQ(pairs_of(table), (Pairs{{"a", "1"}, {"b", "x=y"}}));
  TStringList keys;
  keys.Add("stale");
  table->keys(&keys);
  keys.Sort();
  EXPECT_EQ(keys.Text(), "a\r\nb\r\n");
  EXPECT_EQ(error_of([&] { table->keys(nullptr); }), ERR_ARG_NULL);

  // An insert keeps the value a key has.
  table->insert("a", "2");
  EXPECT_EQ(dim->GetMapped("a"), "1");
  // Switching to another mapping drops the table; back to user starts empty.
  dim->set_mapping_type(dmt_month_long);
  dim->set_mapping_type(dmt_user);
  EXPECT_TRUE(dim->get_mapping()->is_empty());
}

TEST_F(ValueMappingTest, OnDimMappingIsAskedOncePerValue) {
  TCubeDim* dim = user_dim("Code", {"a=Alpha"});
  EXPECT_EQ(dim->GetMapped("b"), UNKNOWN_VALUE);

  int asked = 0;
  cube.OnDimMapping = [&](TObject* sender, TCubeDim* which, const Variant& key, AnsiString& val) {
    EXPECT_EQ(sender, &cube);
    EXPECT_EQ(which, dim);
    ++asked;
    if (key.AsString() == "b") val = "Beta";
  };
  EXPECT_EQ(dim->GetMapped("a"), "Alpha");
  EXPECT_EQ(dim->GetMapped("b"), "Beta");
  EXPECT_EQ(dim->GetMapped("b"), "Beta");
  EXPECT_EQ(asked, 1);
  // An unanswered value is not kept: the handler hears of it again.
  EXPECT_EQ(dim->GetMapped("z"), UNKNOWN_VALUE);
  EXPECT_EQ(dim->GetMapped("z"), UNKNOWN_VALUE);
  EXPECT_EQ(asked, 3);

  // A handler that changes the mapping type frees the table it was asked
  // for: the answer is shown, and kept only in a table still in effect.
  cube.OnDimMapping = [&](TObject*, TCubeDim* which, const Variant&, AnsiString& val) {
    which->set_mapping_type(dmt_none);
    val = "Gamma";
  };
  EXPECT_EQ(dim->GetMapped("g"), "Gamma");
  EXPECT_EQ(dim->get_mapping(), nullptr);

  // A user dimension in no cube cannot ask.
  TOwnedPtr<TCubeDim> loose(new TCubeDim(nullptr));
  loose->set_mapping_type(dmt_user);
  EXPECT_EQ(error_of([&] { loose->GetMapped("q"); }), ERR_FLD_UNBOUND);
}

TEST_F(ValueMappingTest, DisplayTextsByFormat) {
  TCubeDim* month = dims()->Add("MONTH_D", oft_Smallint, "D", mt_m_split);
  month->set_format("<%s>");
  EXPECT_TRUE(month->format_as_string());
  EXPECT_EQ(month->GetDisplayText(Variant(3)), "<March>");

  TCubeDim* quarter = dims()->Add("QUARTER_D", oft_Smallint, "D", mt_q_split);
  EXPECT_EQ(quarter->GetDisplayText(Variant(3)), "Quarter 3");
  TCubeDim* week = dims()->Add("WEEKOFYEAR_D", oft_Smallint, "D", mt_w_split);
  EXPECT_EQ(week->GetDisplayText(Variant(12)), "12 week");

  TCubeDim* price = dims()->Add("Price", oft_Float);
  price->set_format("%.2f");
  EXPECT_FALSE(price->format_as_string());
  EXPECT_EQ(price->GetDisplayText(Variant(3.14159)), "3.14");
  price->set_format("");
  EXPECT_EQ(price->GetDisplayText(Variant(2.5)), "2.5");

  TCubeDim* day = dims()->Add("Day", oft_Date);
  day->set_format("yyyy");
  EXPECT_EQ(day->GetDisplayText(Variant(EncodeDate(2004, 12, 31))), "2004");

  // A format that does not fit its value is an error, not a crash.
  price->set_format("%d");
  EXPECT_THROW(price->GetDisplayText(Variant(2.5)), Exception);
}

TEST_F(ValueMappingTest, UserTableRoundTripsThroughTheForm) {
  user_dim("Code", {"a=Alpha", "b=Beta", "quote=it's \"x\""});
  dims()->Add("Plain", oft_String)->set_mapping_type(dmt_user);  // empty table
  dims()->Add("MONTH_D", oft_Smallint, "D", mt_m_split);         // standard names

  const std::string text = cube_test::form_text(&cube);
  // Written once: for the user table with pairs only.
  ASSERT_NE(text.find("DimValueMapping"), std::string::npos) << text;
  EXPECT_EQ(text.find("DimValueMapping"), text.rfind("DimValueMapping")) << text;

  TTestCube copy(nullptr);
  cube_test::read_form_text(text, &copy);
  SCOPED_TRACE(text);
  ASSERT_EQ(copy.get_dims()->Count(), 3);
  TCubeDim* code = copy.get_dims()->Find("Code");
  EXPECT_EQ(code->get_mapping_type(), dmt_user);
  EXPECT_EQ(pairs_of(code->get_mapping()),
            (Pairs{{"a", "Alpha"}, {"b", "Beta"}, {"quote", "it's \"x\""}}));
  EXPECT_TRUE(copy.get_dims()->Find("Plain")->get_mapping()->is_empty());
  EXPECT_EQ(copy.get_dims()->Find("MONTH_D")->GetMapped(Variant(2)), "February");
  EXPECT_TRUE(copy.changes.empty());

  // Copying a dimension copies its table.
  TTestCube third(nullptr);
  TCubeDim* other = third.get_dims()->Add("Other", oft_String);
  other->Assign(code);
  EXPECT_EQ(other->FieldName(), "Code");
  EXPECT_EQ(other->get_mapping_type(), dmt_user);
  EXPECT_EQ(pairs_of(other->get_mapping()), pairs_of(code->get_mapping()));
}

TEST_F(ValueMappingTest, OlderFormsStoredTheFormatAsOutFormat) {
  cube_test::read_form_text(
      "object Cube: TTestCube\n"
      "  Dims = <\n"
      "    item\n"
      "      FieldName = 'Month'\n"
      "      OutFormat = '[%s]'\n"
      "    end>\n"
      "end\n",
      &cube);
  TCubeDim* dim = dims()->Find("Month");
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->Format(), "[%s]");
  EXPECT_TRUE(dim->format_as_string());
  const std::string text = cube_test::form_text(&cube);
  EXPECT_EQ(text.find("OutFormat"), std::string::npos);
  EXPECT_NE(text.find("Format = '[%s]'"), std::string::npos) << text;
}

TEST_F(ValueMappingTest, MalformedStoredTableIsAReadError) {
  // A key without its value.
  EXPECT_THROW(cube_test::read_form_text("object Cube: TTestCube\n"
                                         "  Dims = <\n"
                                         "    item\n"
                                         "      FieldName = 'Code'\n"
                                         "      MappingType = dmt_user\n"
                                         "      DimValueMapping = (\n"
                                         "        'a')\n"
                                         "    end>\n"
                                         "end\n",
                                         &cube),
               Exception);
}

}  // namespace
