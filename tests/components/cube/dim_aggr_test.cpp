// Per-dimension aggregators: fa_NONE reads as fa_SUM, names are kept as
// given, and older forms' "AggrID" is read as Aggregator.
#include "components/cube/dim_aggr.h"

#include <gtest/gtest.h>

#include "cube_fixture.h"
#include "components/foundation/zerva_message_ids.h"

namespace {

using cube_test::Change;
using cube_test::error_of;
using cube_test::TTestCube;
using Changes = std::vector<Change>;

// Each test gets a new cube without an owner. The cube owns the collection that aggrs() returns,
// so items must not be used after it.
class DimAggrTest : public ::testing::Test {
 protected:
  TDimAggrs* aggrs() { return cube.get_aggrs(); }
  TTestCube cube{nullptr};
};

TEST_F(DimAggrTest, NoneReadsAsSum) {
  // An item added without a name gets a generated one and starts as fa_SUM.
  TDimAggr* item = aggrs()->add(nullptr);
  EXPECT_EQ(item->FieldName(), "AGGR000");
  EXPECT_EQ(item->get_aggregator(), fa_SUM);
  // Drops the changes that adding the item recorded, so what follows counts only the setter's.
  cube.changes.clear();
  item->set_aggregator(fa_NONE);
  EXPECT_EQ(item->get_aggregator(), fa_SUM);
  EXPECT_TRUE(cube.changes.empty());

  item->set_aggregator(fa_MAX);
  EXPECT_EQ(cube.changes, (Changes{{1, true}, {1, false}}));
  // fa_NONE is stored as fa_SUM, so after fa_MAX it is a real change and adds a before and after
  // pair: four entries in all. On an item already at fa_SUM it reports nothing.
  item->set_aggregator(fa_NONE);
  EXPECT_EQ(item->get_aggregator(), fa_SUM);
  EXPECT_EQ(cube.changes.size(), 4u);
}

TEST_F(DimAggrTest, AddReportsOnceAndKeepsAnyName) {
  cube.changes.clear();
  // No such dimension, and a name no cube field could have: both kept.
  TDimAggr* item = aggrs()->Add("No.Such {dim}", fa_LAST);
  EXPECT_EQ(item->FieldName(), "No.Such {dim}");
  EXPECT_EQ(item->get_aggregator(), fa_LAST);
  EXPECT_EQ(cube.changes.back(), (Change{fcc_Bracket | 83 | 211 | 1, false}));
  // A name of blanks only is refused and leaves no half-made item behind, so the count stays 1.
  EXPECT_EQ(error_of([&] { aggrs()->Add("  ", fa_MIN); }), ERR_FLD_EMPTYNAME);
  EXPECT_EQ(aggrs()->Count(), 1);

  // Copying into another cube's collection must keep the name too, though no dimension there
  // matches it.
  TTestCube other(nullptr);
  TDimAggr* copy = other.get_aggrs()->add(nullptr);
  copy->Assign(item);
  EXPECT_EQ(copy->FieldName(), "No.Such {dim}");
  EXPECT_EQ(copy->get_aggregator(), fa_LAST);
}

TEST_F(DimAggrTest, StreamsAggregatorAndReadsOlderAggrID) {
  cube_test::read_form_text(
      "object Cube: TTestCube\n"
      "  Aggrs = <\n"
      "    item\n"
      "      FieldName = 'Region'\n"
      "      AggrID = fa_MAX\n"
      "    end\n"
      "    item\n"
      "      FieldName = 'Year'\n"
      "      AggrID = fa_NONE\n"
      "    end>\n"
      "end\n",
      &cube);
  ASSERT_EQ(aggrs()->Count(), 2);
  EXPECT_EQ(aggrs()->Find("Region")->get_aggregator(), fa_MAX);
  EXPECT_EQ(aggrs()->Find("Year")->get_aggregator(), fa_SUM);

  // Written back: the present name, and only when it is not fa_SUM.
  const std::string text = cube_test::form_text(&cube);
  EXPECT_EQ(text.find("AggrID"), std::string::npos);
  EXPECT_NE(text.find("Aggregator = fa_MAX"), std::string::npos) << text;
  EXPECT_EQ(text.find("fa_SUM"), std::string::npos) << text;

  // The text holds no aggregator for Year, so the copy shows that a missing one reads as fa_SUM.
  TTestCube copy(nullptr);
  cube_test::read_form_text(text, &copy);
  EXPECT_EQ(copy.get_aggrs()->Find("Region")->get_aggregator(), fa_MAX);
  EXPECT_EQ(copy.get_aggrs()->Find("Year")->get_aggregator(), fa_SUM);
}

}  // namespace
