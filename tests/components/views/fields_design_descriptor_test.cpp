// The value lists field property editors get: source fields of a data set,
// sibling fields, the fields of the cube behind a slice or view, and the
// exclusion of values already in use.
#include "components/views/fields_design_descriptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/cube/cube_base_fact.h"
#include "components/cube/cube_dim.h"
#include "components/cube/cube_fact.h"
#include "components/cube/dim_aggr.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/views/slice_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "platform/db/data_source.h"
#include "platform/db/field_def.h"
#include "platform/db/mem_data_set.h"
#include "platform/classes/string_list.h"

namespace {

// Binds a data set, a cube, a slice and a view, so that items of each class can be asked for their
// lists. Nothing is imported or activated: the lists come from definitions alone.
class DesignValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data->FieldDefs()->Add("Region", ftString, 10);
    data->FieldDefs()->Add("Amount", ftFloat);
    data->FieldDefs()->Add("Date", ftDate);
    source->SetDataSet(data.get());
    cube->set_datasource(source.get());
    cube->get_dims()->Add("Region", oft_String);
    cube->get_dims()->Add("Date", oft_Date);
    // Both split dimensions name Date as their source. That makes them the virtual dimensions of
    // the cases below, while Region and Date are base dimensions.
    cube->get_dims()->Add("YEAR_Date", oft_Integer, "Date", mt_y_split);
    cube->get_dims()->Add("QUARTER_Date", oft_Integer, "Date", mt_q_split);
    cube->get_basefacts()->Add("Amount", dsa_SUM);
    // Three kinds of fact with different source lists: Total aggregates a base fact, Avg
    // aggregates another fact, and Calc is a plain calculation that has no source.
    cube->get_facts()->AddFormula("Total", "SUM($self, Amount)");
    cube->get_facts()->AddFormula("Avg", "AVG(Total, $child)");
    cube->get_facts()->AddFormula("Calc", "Total * 2");
    slice->get_dims()->Add("Region", da_vertical, -1);
    view->set_slice(slice.get());
    view->get_facts()->Add("Total", "");
  }
  // The view goes before the slice it shows. Cube, source and data set follow as members, in
  // reverse order of declaration.
  void TearDown() override {
    view.reset();
    slice.reset();
  }

  // The list as "a,b,c".
  static std::string values(const char* property, TOLAPFieldItem* item, bool exclude_used) {
    TStringList list;
    // A leftover entry shows whether GetValues() cleared the list: it has to vanish wherever an
    // item class has lists, even if the result is empty.
    list.Add("stale");
    TOLAPFieldsDesignDescriptor::GetValues(property, item, exclude_used, &list);
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += (i ? "," : "") + std::string(list.Strings(i));
    return out;
  }

  // The order of declaration matters: the slice's initializer uses cube, which must exist by then.
  std::unique_ptr<TMemDataSet> data = std::make_unique<TMemDataSet>(nullptr);
  std::unique_ptr<TDataSource> source = std::make_unique<TDataSource>(nullptr);
  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  std::unique_ptr<TZervaView> view = std::make_unique<TZervaView>(nullptr);
};

TEST_F(DesignValuesTest, ListsByItemClassAndProperty) {
  TCubeDims* dims = cube->get_dims();
  TCubeFacts* facts = cube->get_facts();
  TCubeBaseFact* amount = cube->get_basefacts()->Items(0);
  // Added here, not in SetUp(), to have a dimension aggregator item to ask.
  TDimAggr* aggr = facts->Find("Total")->get_dim_aggrs()->Add("Region", fa_MAX);
  // One row per question. With exclude_used, values already taken drop out, the item's own
  // included: of Region, Amount and Date the first and last are dimensions already, so Amount
  // alone remains.
  const struct {
    const char* what;
    TOLAPFieldItem* item;
    const char* property;
    bool exclude_used;
    const char* expected;
  } cases[] = {
      {"numeric source fields", amount, "SrcName", false, "Amount"},
      {"base fact names", amount, "FieldName", false, "Amount"},
      {"base fact names in use", amount, "FieldName", true, ""},
      {"data-set fields", dims->Find("Region"), "FieldName", false, "Region,Amount,Date"},
      {"data-set fields not yet dimensions", dims->Find("Region"), "FieldName", true, "Amount"},
      {"base dimension has no source list", dims->Find("Region"), "SrcName", false, ""},
      {"virtual dimension sources", dims->Find("YEAR_Date"), "SrcName", false, "Region,Date"},
      {"sources in use, the item's own too", dims->Find("YEAR_Date"), "SrcName", true, ""},
      {"aggregated fact sources", facts->Find("Total"), "SrcName", false, "Amount"},
      {"aggregated fact source in use", facts->Find("Total"), "SrcName", true, ""},
      {"modified fact sources", facts->Find("Avg"), "SrcName", false, "Total,Calc"},
      {"calculated fact", facts->Find("Calc"), "SrcName", false, ""},
      {"cube fact names", facts->Find("Calc"), "FieldName", false, ""},
      {"slice dimension names", slice->get_dims()->Items(0), "FieldName", false,
       "Region,Date,YEAR_Date,QUARTER_Date"},
      {"slice dimension sources", slice->get_dims()->Items(0), "SrcName", false,
       "Region,Date,YEAR_Date,QUARTER_Date"},
      {"slice dimensions not yet shown", slice->get_dims()->Items(0), "FieldName", true,
       "Date,YEAR_Date,QUARTER_Date"},
      {"view fact names", view->get_facts()->Items(0), "FieldName", true, "Avg,Calc"},
      {"view fact sources", view->get_facts()->Items(0), "SrcName", false, ""},
      {"dimension aggregator names", aggr, "FieldName", false, "Region,Date,YEAR_Date,QUARTER_Date"},
      {"other property", amount, "Caption", false, ""},
      {"property name is exact", amount, "srcname", false, ""},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch; the text in what tells which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(values(c.property, c.item, c.exclude_used), c.expected) << c.what;
}

TEST_F(DesignValuesTest, OpenDataSetFieldsAndErrors) {
  // SetUp() just defines the fields. With the data set open as well, the numeric field list must
  // come out the same.
  data->Open();
  TCubeBaseFact* amount = cube->get_basefacts()->Items(0);
  EXPECT_EQ(values("SrcName", amount, false), "Amount");
  // Without a data source the list is empty and no error is raised; the stale entry is cleared all
  // the same.
  cube->set_datasource(nullptr);
  EXPECT_EQ(values("SrcName", amount, false), "");

  // An item of a class without lists leaves the list as it was.
  TOLAPFieldItem plain(nullptr);
  EXPECT_EQ(values("FieldName", &plain, false), "stale");

  // Built without a collection, the item has no way to reach a cube.
  TCubeBaseFact loose(nullptr);
  // A try block instead of EXPECT_THROW, because the error code is checked too. ADD_FAILURE is
  // reached just when nothing was thrown.
  try {
    values("SrcName", &loose, false);
    ADD_FAILURE() << "an unbound item has no cube";
  } catch (const OLAPException& e) {
    EXPECT_EQ(e.ErrorCode, 40);
  }
  // Called directly, since values() always passes a list of its own.
  try {
    TOLAPFieldsDesignDescriptor::GetValues("SrcName", amount, false, nullptr);
    ADD_FAILURE() << "no list";
  } catch (const OLAPException& e) {
    EXPECT_EQ(e.ErrorCode, 21);
  }
}

}  // namespace
