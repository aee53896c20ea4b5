// Cube fields and dimensions: types fixed by the modifier, source names,
// display names, lookup by source, captions along parents, virtual
// dimensions of an active cube and the values of a dimension.
#include "components/cube/cube_dim.h"

#include <gtest/gtest.h>

#include "cube_fixture.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/rtl/format_settings.h"

namespace {

using cube_test::Change;
using cube_test::error_of;
using cube_test::TTestCube;
using Changes = std::vector<Change>;

// The cube starts without an engine and is therefore inactive. Tests that need an active one pass
// an engine to set_engine themselves.
class CubeDimTest : public ::testing::Test {
 protected:
  TCubeDims* dims() { return cube.get_dims(); }
  TTestCube cube{nullptr};
};

TEST_F(CubeDimTest, ModifierFixesTheDataType) {
  // Each field is added as oft_String, so the expected type can come only from the modifier. The
  // ten numeric splits give ftSmallint, while the date and time splits give ftDate and ftTime.
  const struct {
    TDimModifier modifier;
    TFieldType type;
  } cases[] = {{mt_y_split, ftSmallint}, {mt_q_split, ftSmallint},  {mt_m_split, ftSmallint},
               {mt_t_split, ftSmallint}, {mt_w_split, ftSmallint},  {mt_dw_split, ftSmallint},
               {mt_d_split, ftSmallint}, {mt_hour_split, ftSmallint}, {mt_min_split, ftSmallint},
               {mt_sec_split, ftSmallint}, {mt_date_split, ftDate}, {mt_time_split, ftTime}};
  for (const auto& c : cases) {
    TCubeDim* dim = dims()->Add(GetDimModifierName(c.modifier), oft_String, "When", c.modifier);
    EXPECT_EQ(dim->get_db_field_type(), c.type) << dim->FieldName();
    EXPECT_FALSE(dim->IsBase());
  }

  // Twelve fields share the source When, so the modifier is what selects the month.
  TCubeDim* month = dims()->Find("When", mt_m_split, true);
  cube.changes.clear();
  // While a modifier is set the type is fixed: the setter leaves it alone and announces nothing.
  month->set_field_type(oft_String);
  EXPECT_EQ(month->get_db_field_type(), ftSmallint);
  EXPECT_TRUE(cube.changes.empty());

  // Without a modifier the type is free, so the change from oft_Integer to oft_Float below takes
  // effect and is announced.
  TCubeDim* amount = dims()->Add("Amount", oft_Integer);
  EXPECT_TRUE(amount->IsBase());
  EXPECT_EQ(amount->get_field_type(), oft_Integer);
  cube.changes.clear();
  amount->set_field_type(oft_Float);
  EXPECT_EQ(amount->get_db_field_type(), ftFloat);
  EXPECT_EQ(cube.changes, (Changes{{19, true}, {19, false}}));

  // Back to a base dimension: no source, no type.
  month->set_modifier(mt_none);
  // The source When is dropped along with the modifier, and the getter falls back to the field
  // name.
  EXPECT_EQ(month->get_sourcename(), month->FieldName());
  EXPECT_EQ(month->get_db_field_type(), ftUnknown);
  EXPECT_EQ(month->GetDisplayName(), "MONTH");
}

TEST_F(CubeDimTest, SourceNameRules) {
  TCubeDim* dim = dims()->Add("OrderDate", oft_Date);
  EXPECT_EQ(dim->get_sourcename(), "OrderDate");
  EXPECT_FALSE(dim->store_srcname());

  cube.changes.clear();
  // Blanks at both ends are trimmed before the name is stored.
  dim->set_sourcename("  Ordered ");
  EXPECT_EQ(dim->get_sourcename(), "Ordered");
  EXPECT_TRUE(dim->store_srcname());
  EXPECT_EQ(cube.changes, (Changes{{2, true}, {2, false}}));

  // Equal to the name: not stored, until the name changes.
  dim->set_sourcename("OrderDate");
  EXPECT_FALSE(dim->store_srcname());
  EXPECT_EQ(cube_test::form_text(&cube).find("SrcName"), std::string::npos);
  // The source stays OrderDate when the field becomes Date. The two names now differ, so the
  // source has to be written or a reloaded field would look for a column called Date.
  dim->set_name("Date");
  EXPECT_TRUE(dim->store_srcname());
  EXPECT_NE(cube_test::form_text(&cube).find("SrcName = 'OrderDate'"), std::string::npos);
}

TEST_F(CubeDimTest, DisplayNamesAndLookupBySource) {
  TCubeDim* base = dims()->Add("OrderDate", oft_Date);
  // The name Y says nothing about the source, so the lookups below can find this field only
  // through its source and modifier.
  TCubeDim* year = dims()->Add("Y", oft_Smallint, "OrderDate", mt_y_split);
  TCubeDim* quarter = dims()->Add("QUARTER_OrderDate", oft_Smallint, "OrderDate", mt_q_split);
  EXPECT_EQ(base->GetDisplayName(), "OrderDate");
  // A split field adds its source to the display name, while a base field shows its name alone.
  EXPECT_EQ(quarter->GetDisplayName(), "QUARTER_OrderDate from 'OrderDate'");
  EXPECT_EQ(quarter->Format(), "Quarter %d");

  EXPECT_EQ(dims()->Find("OrderDate", mt_y_split, false), year);
  EXPECT_EQ(dims()->Find("OrderDate", mt_none, false), base);
  EXPECT_EQ(dims()->Find("OrderDate", mt_w_split, false), nullptr);
  // Y is the name of a field and not its source, so there is no match. With false as the last
  // argument a miss gives nullptr; with true, as below, it raises an error.
  EXPECT_EQ(dims()->Find("Y", mt_y_split, false), nullptr);
  try {
    dims()->Find("Shipped", mt_y_split, true);
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.Message, "Field 'Shipped' not found.");
  }
}

TEST_F(CubeDimTest, ModifierNamesAndFormats) {
  EXPECT_STREQ(GetDimModifierName(mt_none), "");
  EXPECT_STREQ(GetDimModifierName(mt_w_split), "WEEKOFYEAR");
  EXPECT_STREQ(GetDimModifierName(mt_time_split), "TIME");
  try {
    GetDimModifierName(static_cast<TDimModifier>(13));
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message, "The TDimModifier enum value is out of range: 13");
  }
  EXPECT_EQ(GetDimModifierFormat(mt_t_split), "%d ten-days");
  EXPECT_EQ(GetDimModifierFormat(mt_w_split), "%d week");
  // The time split has no format of its own. DefaultModifierFormat fills the gap from the short
  // time format in the settings.
  EXPECT_EQ(GetDimModifierFormat(mt_time_split), "");
  EXPECT_EQ(DefaultModifierFormat(mt_time_split), FormatSettings().ShortTimeFormat);
}

TEST_F(CubeDimTest, CaptionsFollowParentsWhileTheyLive) {
  TTestCube slice(nullptr);
  TCubeDim* parent = dims()->Add("Region", oft_String);
  TCubeDim* child = slice.get_dims()->Add("Region", oft_String);
  // Fields are paired with the parent collection by name, so the child Region is linked to the
  // parent Region.
  slice.get_dims()->set_parent(dims());
  EXPECT_EQ(child->get_parent_item(), parent);
  EXPECT_EQ(child->get_display_label(), "Region");

  cube.changes.clear();
  parent->set_caption("Sales region");
  // A caption change is reported once afterwards and not announced beforehand, hence the single
  // entry with false.
  EXPECT_EQ(cube.changes, (Changes{{256, false}}));
  EXPECT_EQ(child->get_caption(), "Sales region");
  // An inherited caption is not stored with the child, so a later change of the parent's caption
  // can still reach it.
  EXPECT_FALSE(child->store_caption());
  child->set_caption("Area");
  EXPECT_EQ(child->get_caption(), "Area");

  // Emptying the child's own caption makes it follow the parent again. Once the parent is freed
  // the link is cleared, the caption is empty and the label falls back to the field name.
  child->set_caption("");
  parent->Free();
  EXPECT_EQ(child->get_parent_item(), nullptr);
  EXPECT_EQ(child->get_caption(), "");
  EXPECT_EQ(child->get_display_label(), "Region");
  EXPECT_THROW(TCubeField::bad_parent(), EInvalidOperation);
}

TEST_F(CubeDimTest, ActiveCubeBuildsVirtualDimensionsAtOnce) {
  dims()->Add("OrderDate", oft_Date);
  // Setting an engine makes the cube active. OrderDate has to be added before this, since an
  // active cube refuses new base dimensions.
  cube.set_engine(new KVOLAP::HyperCube(1, 1, 0));
  cube.changes.clear();

  TCubeDim* year = dims()->Add("YEAR_OrderDate", oft_Smallint, "OrderDate", mt_y_split);
  EXPECT_EQ(year->get_modifier(), mt_y_split);
  // The split is derived from the existing OrderDate, so the active cube accepts it and builds it
  // once, with no change announced.
  EXPECT_EQ(cube.virtual_builds, 1);
  EXPECT_TRUE(cube.changes.empty());

  EXPECT_EQ(error_of([&] { dims()->Add("Region", oft_String); }), ERR_C_ACTIVE);
  // The refused Region must leave nothing behind: only OrderDate and its year remain.
  EXPECT_EQ(dims()->Count(), 2);
}

TEST_F(CubeDimTest, ValuesOfAnActiveCube) {
  TCubeDim* code = dims()->Add("Code", oft_Integer);
  EXPECT_EQ(error_of([&] { code->get_values_count(); }), ERR_C_INACTIVE);

  auto* engine = new KVOLAP::HyperCube(4, 1, 0);
  engine->cardinalities[0] = 3;  // values 0, 1, 2
  cube.set_engine(engine);
  // The field number ties the dimension to dimension 0 of the engine, whose cardinality was set to
  // 3 above.
  code->set_no(0);
  EXPECT_EQ(code->get_values_count(), 3);
  EXPECT_EQ(code->get_values(2).AsInteger(), 2);
  // The valid indexes are 0 to 2, so 3 is the first one past the end and -1 the first one below
  // the start.
  for (int bad : {3, -1}) {
    try {
      code->get_values(bad);
      FAIL();
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(e.ErrorCode, ERR_C_DIMVAL_NDX_RANGE);
      EXPECT_EQ(e.Message, "The index of a dimension value is out of range (" + IntToStr(bad) + ").");
    }
  }
  EXPECT_EQ(code->GetValueNdx(Variant(0)), 0);
  EXPECT_EQ(code->GetValueNdx(Variant(2)), 2);
  // A value the dimension does not hold gives -1. In particular 1.5 must not be rounded to a
  // neighbouring value.
  EXPECT_EQ(code->GetValueNdx(Variant(1.5)), -1);
  EXPECT_EQ(code->GetValueNdx(Variant(7)), -1);

  std::vector<int> seen;
  code->FetchValues([&](TCubeDim* dim, const Variant& value, TFilterState state, bool& stop) {
    EXPECT_EQ(dim, code);
    EXPECT_EQ(state, fs_Visible);
    seen.push_back(value.AsInteger());
    // Stop becomes true at the second value, so value 2 is not visited and seen ends as 0, 1.
    stop = seen.size() == 2;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));

  // A dimension the engine does not number is an engine error, converted.
  code->set_no(-1);
  EXPECT_THROW(code->get_values_count(), EOLAPEngineError);

  // A dimension outside any collection has no cube to ask, so the error is about the missing
  // binding and not about an inactive cube.
  TOwnedPtr<TCubeDim> loose(new TCubeDim(nullptr));
  EXPECT_EQ(error_of([&] { loose->get_values_count(); }), ERR_FLD_UNBOUND);
}

TEST_F(CubeDimTest, RenameDropsParentLinkAndEngineNumber) {
  TTestCube slice(nullptr);
  TCubeDim* parent = dims()->Add("A", oft_String);
  TCubeDim* child = slice.get_dims()->Add("A", oft_String);
  slice.get_dims()->set_parent(dims());
  child->set_no(4);
  // After the rename the child no longer matches the parent A, so the link is dropped, and the
  // engine number 4 goes with it.
  child->set_name("B");
  EXPECT_EQ(child->get_parent_item(), nullptr);
  EXPECT_EQ(child->no(), -1);
  child->set_no(2);
  // Resetting clears the number for the fields of the collection without a rename.
  ResetFieldNumbers(slice.get_dims());
  EXPECT_EQ(child->no(), -1);
  EXPECT_NE(parent, nullptr);
}

}  // namespace
