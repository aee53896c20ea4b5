/*
 * Checks how CreateFieldsFromDS turns the columns of a data source into the dimensions and base
 * facts of a cube. The fixture empties both collections and attaches the source, so each expected
 * list comes from the calls under test alone. The tests then call it repeatedly on one cube with
 * different flags, and finally swap the data set to reach the error codes.
 */
#include "components/cube/create_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/cube/zerva_cube.h"
#include "tests/components/cube/cube_fixture.h"
#include "tests/components/cube/sales_fixture.h"

namespace cube_test {
namespace {

// Names are taken in collection order, so the comparisons below also pin the order in which fields
// are created.
std::vector<std::string> names_of(TOLAPFields* fields) {
  std::vector<std::string> out;
  for (int i = 0; i < fields->Count(); ++i)
    out.push_back(static_cast<TOLAPFieldItem*>(fields->Items(i))->FieldName());
  return out;
}

class CreateFieldsTest : public SalesCube {
 protected:
  void SetUp() override {
    SalesCube::SetUp();
    cube->get_dims()->Clear();
    cube->get_basefacts()->Clear();
    cube->set_datasource(source.get());
  }
};

TEST_F(CreateFieldsTest, DimensionsFactsAndDateSplits) {
  // Three source dimensions plus seven parts of Date make ten entries, with the parts placed after
  // their source.
  EXPECT_TRUE(CreateFieldsFromDS(cube.get(), cfd_DateSplits));
  EXPECT_EQ(names_of(cube->get_dims()),
            (std::vector<std::string>{"Region", "Product", "Date", "YEAR_Date", "QUARTER_Date",
                                      "MONTH_Date", "TENDAYS_Date", "WEEKOFYEAR_Date",
                                      "DAYOFWEEK_Date", "DAYOFMONTH_Date"}));
  EXPECT_EQ(names_of(cube->get_basefacts()), (std::vector<std::string>{"Quantity", "Amount"}));
  TCubeDim* quarter = cube->get_dims()->Find("QUARTER_Date");
  EXPECT_EQ(quarter->get_modifier(), mt_q_split);
  EXPECT_EQ(quarter->stored_sourcename(), "Date");
  EXPECT_EQ(quarter->GetDisplayText(Variant(3)), "Quarter 3");
  EXPECT_EQ(cube->get_dims()->Find("Date")->get_field_type(), oft_Date);

  // Keeping the fields adds nothing; recreating starts again.
  EXPECT_FALSE(CreateFieldsFromDS(cube.get(), cfd_Keep | cfd_DateSplits));
  // Freeing item 0 removes Region, so the next call has one field to add and appends it at the
  // end, not at its former place.
  cube->get_dims()->Items(0)->Free();
  EXPECT_TRUE(CreateFieldsFromDS(cube.get(), cfd_Keep));
  EXPECT_EQ(cube->get_dims()->Items(cube->get_dims()->Count() - 1)->FieldName(), "Region");
  // Without cfd_Keep the list is rebuilt, and without cfd_DateSplits the seven date parts are
  // gone, which leaves 3.
  EXPECT_TRUE(CreateFieldsFromDS(cube.get(), 0));
  EXPECT_EQ(cube->get_dims()->Count(), 3);

  cube->set_active(true);
  EXPECT_EQ(cube->get_datapoint_count(), 4);
}

TEST_F(CreateFieldsTest, OnlyDimensionsOrOnlyFactsAndErrors) {
  EXPECT_TRUE(CreateFieldsFromDS(cube.get(), cfd_NoFacts));
  EXPECT_EQ(cube->get_basefacts()->Count(), 0);
  EXPECT_EQ(cube->get_dims()->Count(), 3);
  // The cube still holds three dimensions from the call before, so cfd_NoDims has to clear them as
  // well as create none.
  EXPECT_TRUE(CreateFieldsFromDS(cube.get(), cfd_NoDims));
  EXPECT_EQ(cube->get_dims()->Count(), 0);
  EXPECT_EQ(cube->get_basefacts()->Count(), 2);

  // The four codes stand for a null cube (21), a source with no data set (70), a data set with no
  // fields (71) and one whose only column is a blob (37).
  EXPECT_EQ(error_of([] { CreateFieldsFromDS(nullptr, 0); }), 21);
  source->SetDataSet(nullptr);
  EXPECT_EQ(error_of([&] { CreateFieldsFromDS(cube.get(), 0); }), 70);
  TOwnedPtr<TMemDataSet> empty(new TMemDataSet(nullptr));
  source->SetDataSet(empty.get());
  EXPECT_EQ(error_of([&] { CreateFieldsFromDS(cube.get(), 0); }), 71);
  TOwnedPtr<TMemDataSet> blobs(new TMemDataSet(nullptr));
  blobs->FieldDefs()->Add("Picture", ftBlob);
  source->SetDataSet(blobs.get());
  EXPECT_EQ(error_of([&] { CreateFieldsFromDS(cube.get(), 0); }), 37);
}

}  // namespace
}  // namespace cube_test
