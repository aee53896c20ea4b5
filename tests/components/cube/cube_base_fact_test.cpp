// Base facts: source names, source aggregators with the one count column,
// moves, copies and their stored form.
#include "components/cube/cube_base_fact.h"

#include <gtest/gtest.h>

#include "cube_fixture.h"
#include "components/foundation/zerva_message_ids.h"

namespace {

using cube_test::Change;
using cube_test::error_of;
using cube_test::TTestCube;
using Changes = std::vector<Change>;

// The test cube records its changes as pairs of bits and a flag: true for the announcement that
// comes first, false for the report that follows. The tests clear that record before the step they
// examine.
class BaseFactTest : public ::testing::Test {
 protected:
  TCubeBaseFacts* facts() { return cube.get_facts(); }
  TTestCube cube{nullptr};
};

TEST_F(BaseFactTest, SourceNameIsTrimmedAndNotChecked) {
  TCubeBaseFact* fact = facts()->Add("Amount", dsa_SUM);
  EXPECT_TRUE(fact->IsBase());
  EXPECT_EQ(fact->get_sourcename(), "Amount");
  // Add was given no type, and the base fact reports currency.
  EXPECT_EQ(fact->get_field_type(), oft_Currency);
  cube.changes.clear();
  fact->set_sourcename(" Sales.Amount ");
  EXPECT_EQ(fact->get_sourcename(), "Sales.Amount");
  EXPECT_TRUE(fact->store_srcname());
  EXPECT_EQ(cube.changes, (Changes{{1, true}, {1, false}}));
  // Setting the name the fact already has announces nothing, so the record still holds the two
  // entries from the first change.
  fact->set_sourcename("Sales.Amount");
  EXPECT_EQ(cube.changes.size(), 2u);
}

TEST_F(BaseFactTest, OneCountColumnAtATime) {
  TCubeBaseFact* first = facts()->Add("Records", dsa_COUNT);
  TCubeBaseFact* second = facts()->Add("Rows", dsa_SUM);
  EXPECT_EQ(facts()->get_count_fact(), first);

  cube.changes.clear();
  // Giving dsa_COUNT to the second fact puts the first back to dsa_SUM. Both happen within one
  // announced change, so listeners see a single pair.
  second->set_source_aggregator(dsa_COUNT);
  EXPECT_EQ(first->get_source_aggregator(), dsa_SUM);
  EXPECT_EQ(facts()->get_count_fact(), second);
  EXPECT_EQ(cube.changes, (Changes{{16, true}, {16, false}}));

  // Out of the enumeration: refused before anything changes.
  cube.changes.clear();
  try {
    second->set_source_aggregator(static_cast<TDatasetAggrID>(4));
    FAIL();
  } catch (const EOLAPOutOfRange& e) {
    EXPECT_EQ(e.ErrorCode, ERR_ARG_ENUM_RANGE);
    EXPECT_EQ(e.Message, "The enum value in the parameter is out of range.");
  }
  EXPECT_EQ(second->get_source_aggregator(), dsa_COUNT);
  EXPECT_TRUE(cube.changes.empty());
}

TEST_F(BaseFactTest, MovesAreAnnouncedAndReported) {
  facts()->Add("A", dsa_SUM);
  TCubeBaseFact* b = facts()->Add("B", dsa_MIN);
  cube.changes.clear();
  // B already stands at index 1, so this is no move and nothing is announced.
  b->SetIndex(1);
  EXPECT_TRUE(cube.changes.empty());
  b->SetIndex(0);
  EXPECT_EQ(facts()->Items(0), b);
  EXPECT_EQ(cube.changes, (Changes{{24, true}, {fcc_Bracket | 24, false}}));

  // The cube now refuses the announcement with bits 24. Error 65 reaches the caller and B stays at
  // index 0, which holds only if the move is announced before it is made.
  cube.refuse = 24;
  EXPECT_EQ(error_of([&] { b->SetIndex(1); }), 65);
  EXPECT_EQ(facts()->Items(0), b);
}

TEST_F(BaseFactTest, DestroyingAnnouncesAFactField) {
  TCubeBaseFact* fact = facts()->Add("A", dsa_SUM);
  cube.changes.clear();
  fact->Free();
  // Two announcements come before the fact goes, 129 and then 147, but only the second is reported
  // afterwards, with fcc_Bracket added.
  EXPECT_EQ(cube.changes, (Changes{{129, true}, {147, true}, {fcc_Bracket | 147, false}}));
}

TEST_F(BaseFactTest, CopiesAndStoredForm) {
  TCubeBaseFact* fact = facts()->Add("Qty", dsa_MAX);
  fact->set_caption("Quantity");
  facts()->Add("Plain", dsa_SUM);

  TTestCube other(nullptr);
  TCubeBaseFact* copy = other.get_facts()->add(nullptr);
  // The target starts without a name and takes name, aggregator and caption from the original. The
  // stored source name stays empty because the original has none of its own yet.
  copy->Assign(fact);
  EXPECT_EQ(copy->FieldName(), "Qty");
  EXPECT_EQ(copy->stored_sourcename(), "");
  EXPECT_EQ(copy->get_source_aggregator(), dsa_MAX);
  EXPECT_EQ(copy->get_caption(), "Quantity");

  // Set after the copy was checked, so that the written form contains a source name differing from
  // the field name Qty.
  fact->set_sourcename("Quantity");
  const std::string text = cube_test::form_text(&cube);
  EXPECT_NE(text.find("SourceAggregator = dsa_MAX"), std::string::npos) << text;
  // Plain has the default aggregator dsa_SUM, which is left out of the text.
  EXPECT_EQ(text.find("dsa_SUM"), std::string::npos) << text;

  TTestCube read(nullptr);
  cube_test::read_form_text(text, &read);
  ASSERT_EQ(read.get_facts()->Count(), 2);
  TCubeBaseFact* qty = read.get_facts()->Items(0);
  EXPECT_EQ(qty->FieldName(), "Qty");
  EXPECT_EQ(qty->get_sourcename(), "Quantity");
  EXPECT_EQ(qty->get_source_aggregator(), dsa_MAX);
  EXPECT_EQ(qty->get_caption(), "Quantity");
  // Plain was written without a source name, so after reading its own name serves as the source.
  EXPECT_EQ(read.get_facts()->Items(1)->get_sourcename(), "Plain");
  EXPECT_FALSE(read.get_facts()->Items(1)->store_srcname());
}

}  // namespace
