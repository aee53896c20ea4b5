/*
 * Builds cubes from a small Dataset and checks their dimensions, codes, values and facts. The cube
 * turns each dimension field into codes that rank its sorted distinct values, and each fact into a
 * column of doubles; $reccount is a fact that gives the number of source records behind a row. The
 * caller names the facts and may name the dimensions, and decides whether the source is emptied
 * once the cube is built. Bad name lists are refused with a code and a message.
 */
#include "engine/grouping/data_cube.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "engine/grouping/dim_data.h"
#include "../engine_test_util.h"
#include "support/olap_exception.h"

namespace {

using namespace KVOLAP;
using namespace ovt;
using engine_test::make_type;
using engine_test::MemoryDataSet;
using engine_test::names;
using engine_test::value_text;

class DataCubeTest : public ::testing::Test {
 protected:
  const SType source =
      make_type({{id_char, 10, "Region"}, {id_int16, 0, "Product"}, {id_double, 0, "Amount"}});

  // Ten records of which equal (Region, Product) pairs merge into four.
  PTDirectSmartPtr<Dataset> filled(bool grouped) {
    // The list is passed as a bare pointer without a length, so its end has to be recognisable
    // from the list itself.
    const auto facts = names({"Amount"});
    const char ids[] = {0};
    // With ids the fields other than Amount act as the key and equal keys merge; with null all ten
    // records stay apart.
    PTDirectSmartPtr<Dataset> ds(
        new Dataset(source, facts.data(), grouped ? ids : nullptr, nullptr));
    MemoryDataSet src(source);
    const char* regions[] = {"North", "South", "North", "East",  "North",
                             "South", "East",  "West",  "North", "East"};
    const char* products[] = {"1", "2", "1", "1", "1", "2", "1", "3", "1", "1"};
    // The amount is the record's index, so a fact value shows which record it came from and the
    // total is 0 + 1 + ... + 9 = 45.
    for (int i = 0; i < 10; ++i) src.add({regions[i], products[i], std::to_string(i).c_str()});
    load_records(*ds, src, -1);
    return ds;
  }
};

TEST_F(DataCubeTest, TakesEveryFieldThatIsNoFactAsADimension) {
  PTDirectSmartPtr<Dataset> ds = filled(false);
  // Region and Product remain as dimensions. The source has no field called $reccount, yet it is
  // valid as a fact.
  const auto facts = names({"Amount", "$reccount"});
  PTDirectSmartPtr<DataCube> cube(new DataCube(*ds, facts.data(), nullptr, false));
  EXPECT_EQ(cube->real_dim_count, 2u);
  EXPECT_EQ(cube->dim_count(), 2u);
  EXPECT_STREQ(cube->record_type->field(0).name, "Region");
  EXPECT_EQ(cube->record_type->field(0).type.desc()->scalar_id(), id_string_ptr);
  EXPECT_STREQ(cube->record_type->field(1).name, "Product");
  EXPECT_EQ(cube->fact_names, (std::vector<std::string>{"Amount", "$reccount"}));
  // There are four distinct regions and three distinct products.
  EXPECT_EQ(cube->cardinalities, (std::vector<int>{4, 3}));
  EXPECT_EQ(cube->rows(), 10u);
  // Record 7 is the only one with West and product 3, which makes it easy to recognise.
  EXPECT_EQ(value_text(*cube, 0, 7), "West");
  EXPECT_EQ(cube->codes(0)[7], 3) << "codes are ranks: East, North, South, West";
  EXPECT_EQ(value_text(*cube, 1, 7), "3");
  EXPECT_EQ(cube->facts(0)[7], 7.0);
  // Nothing was merged, so each of the ten rows counts one record.
  EXPECT_EQ(std::accumulate(cube->facts(1), cube->facts(1) + 10, 0.0), 10.0);
  EXPECT_NE(dynamic_cast<ArrayDimData*>(cube->dim_data(0)), nullptr);
  EXPECT_GE(cube->build_seconds, 0.0);
  EXPECT_EQ(ds->count(), 10) << "kept without release";
}

TEST_F(DataCubeTest, CountsMergedRecordsAndReleasesTheSource) {
  PTDirectSmartPtr<Dataset> ds = filled(true);
  ASSERT_EQ(ds->count(), 4);
  const auto facts = names({"$reccount", "Amount"});
  const auto dims = names({"Product", "Region"});
  // Facts and dimensions take the order of their lists: fact 0 is now the record count, and
  // Product comes before Region.
  PTDirectSmartPtr<DataCube> cube(new DataCube(*ds, facts.data(), dims.data(), true));
  // Merged rows stay in the order in which their keys first appeared: North from four records,
  // South from two, East from three and West from one.
  EXPECT_EQ(std::vector<double>(cube->facts(0), cube->facts(0) + 4),
            (std::vector<double>{4, 2, 3, 1}));
  // Merging keeps the total: North 0 + 2 + 4 + 8 = 14, South 1 + 5 = 6, East 3 + 6 + 9 = 18 and
  // West 7.
  EXPECT_EQ(std::accumulate(cube->facts(1), cube->facts(1) + 4, 0.0), 45.0);
  EXPECT_STREQ(cube->record_type->field(0).name, "Product");
  EXPECT_EQ(value_text(*cube, 1, 0), "North");
  EXPECT_EQ(ds->count(), 0) << "released";
  // The cube does not depend on the source's storage, which is gone.
  ds->clear();
  EXPECT_EQ(value_text(*cube, 1, 3), "West");
}

TEST_F(DataCubeTest, RefusesBadFieldLists) {
  PTDirectSmartPtr<Dataset> ds = filled(false);
  struct Case {
    std::vector<std::string> facts, dims;
    int code;
    std::string message;
  };
  // The last case shows that $reccount is known only as a fact; as a dimension it is reported like
  // an unknown field.
  const std::vector<Case> cases = {
      {names({"Foo"}), {}, 0x20005, "Invalid field name: Foo"},
      {names({"$reccount", "$reccount"}), {}, 0x2000A, "Duplicate field name: '$reccount'"},
      {names({"Amount", "Amount"}), {}, 0x2000A, "Duplicate field name: 'Amount'"},
      {names({"Amount"}), names({"Region", "Amount"}), 0x20006,
       "Attempt to use a field 'Amount' both as a fact and dimension"},
      {names({"Amount"}), names({"$reccount"}), 0x20005, "Invalid field name: $reccount"},
  };
  for (const Case& c : cases) {
    try {
      // An empty dims list means that the caller names no dimensions, which the constructor
      // expects as null.
      PTDirectSmartPtr<DataCube> cube(
          new DataCube(*ds, c.facts.data(), c.dims.empty() ? nullptr : c.dims.data(), false));
      ADD_FAILURE() << c.message;
    } catch (const olap_exception& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }

  PTDirectSmartPtr<Dataset> empty(new Dataset(source, nullptr, nullptr, nullptr));
  const auto bad = names({"Foo"});
  try {
    PTDirectSmartPtr<DataCube> cube(new DataCube(*empty, bad.data(), nullptr, false));
    ADD_FAILURE();
  } catch (const olap_exception& e) {
    EXPECT_EQ(e.code(), 0x20001) << "the empty source fails before any name is resolved";
  }
}

}  // namespace
