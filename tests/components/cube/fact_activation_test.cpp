/*
 * Activates calculated facts over a small cube and checks their order, numbers, values and errors.
 * activate() works out the order from the formulas and gives facts a number, no(), which is -1
 * while a fact is inactive; a Probe then reads the computed values. A failing activation must
 * leave the numbers as they were, on the first call and on later ones. The name of a deleted fact
 * can stay pending with its slot, so that formulas using it work again once a fact of that name
 * returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "components/cube/cube_fact.h"
#include "components/foundation/zerva_message_ids.h"
#include "cube_fixture.h"
#include "facts_fixture.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace {

using cube_test::error_of;
using cube_test::FactsCube;
using cube_test::Probe;

TEST_F(FactsCube, OrderFollowsDependencies) {
  facts()->AddFormula("A", "B + 1");
  facts()->AddFormula("B", "SUM($self, Amount)");
  facts()->AddFormula("C", "SUM($self, Quantity)");
  facts()->AddFormula("D", "B * C");
  facts()->AddFormula("E", "C - B");
  // The list holds positions in the collection and ends with -1. B and C read only base facts and
  // come first; A, E and D follow the facts they use.
  EXPECT_EQ(facts()->eval_activation_order(), (std::vector<int>{1, 2, 0, 4, 3, -1}));
  // Up to the given fact, taking every inactive fact placed before it.
  EXPECT_EQ(facts()->eval_activation_order(fact("A")), (std::vector<int>{1, 2, 0, -1}));

  cube->set_active(true);
  // A needs only B, but C stands before A in the order and so is activated with it, while D, after
  // A, stays inactive.
  fact("A")->activate();
  EXPECT_GE(fact("C")->no(), 0);
  EXPECT_EQ(fact("D")->no(), -1);
  facts()->activate();
  Probe probe(cube.get(), {fact("A"), fact("D"), fact("E")}, {0});
  // at(fact) is the grand total: Amount sums to 118.25 and Quantity to 17. at(fact, 0, 1) is the
  // second member of the probed dimension, here South with Quantity 7 and Amount 1.
  EXPECT_DOUBLE_EQ(probe.at(fact("A")), 119.25);
  EXPECT_DOUBLE_EQ(probe.at(fact("D")), 118.25 * 17);
  EXPECT_DOUBLE_EQ(probe.at(fact("E"), 0, 1), 7 - 1);
  EXPECT_EQ(facts()->get_active_count(), 5);
}

TEST_F(FactsCube, ErrorsBeforeAnythingIsRegistered) {
  facts()->AddFormula("A", "B");
  facts()->AddFormula("B", "A");
  TCubeFact* c = facts()->AddFormula("C", "SUM($self, Amount)");
  // C is sound, yet the cycle of A and B stops the whole call before C gets a number.
  EXPECT_EQ(error_of([&] { facts()->activate(); }), ERR_C_CYCLIC_DEP);
  EXPECT_FALSE(facts()->get_active());
  EXPECT_EQ(c->no(), -1);
  // A fact off the cycle activates alone.
  c->activate();
  EXPECT_GE(c->no(), 0);
  EXPECT_EQ(fact("A")->no(), -1);

  struct Case {
    const char* formula;
    int error;
  };
  for (const Case& k :
       {Case{"SUM($self, NoBase)", ERR_FLD_NOT_FOUND}, Case{"AVG(Nothing)", ERR_FLD_NOT_FOUND},
        Case{"C +", ERR_CALC_COMPILATION}, Case{"RANKUP(X)", ERR_C_CYCLIC_DEP},
        Case{"VAR(C, $record)", ERR_C_FACT_RECCOUNT}, Case{"", ERR_C_FACT_ALGORITHM}}) {
    // A new cube for each case, with the fixture's fields copied in. The sound fact C comes first,
    // so its number of -1 afterwards shows that the error was found before anything was
    // registered.
    TZervaCube other(nullptr);
    other.set_datasource(source.get());
    other.get_dims()->Assign(cube->get_dims());
    other.get_basefacts()->Assign(cube->get_basefacts());
    other.get_facts()->AddFormula("C", "SUM($self, Amount)");
    other.get_facts()->AddFormula("X", k.formula);
    EXPECT_EQ(error_of([&] { other.get_facts()->activate(); }), k.error) << k.formula;
    EXPECT_FALSE(other.get_facts()->get_active()) << k.formula;
    EXPECT_EQ(other.get_facts()->Items(0)->no(), -1);
  }
}

TEST_F(FactsCube, FailedLaterActivationKeepsTheEarlierFacts) {
  TCubeFact* a = facts()->AddFormula("A", "SUM($self, Amount)");
  facts()->activate();
  const int number = a->no();
  facts()->AddFormula("B", "SUM($self, Quantity)");
  facts()->AddFormula("Bad", "A + Missing");
  // B is sound and was added before Bad, but it is not registered either: the new facts go in
  // together or not at all, and A keeps its number.
  EXPECT_EQ(error_of([&] { facts()->activate(); }), ERR_FLD_NOT_FOUND);
  EXPECT_TRUE(facts()->get_active());
  EXPECT_EQ(a->no(), number);
  EXPECT_EQ(fact("B")->no(), -1);
  EXPECT_EQ(facts()->get_active_count(), 1);
}

TEST_F(FactsCube, DeletedFactKeepsItsSlotForItsName) {
  TCubeFact* s = facts()->AddFormula("S", "SUM($self, Amount)");
  TCubeFact* t = facts()->AddFormula("T", "S * 2");
  facts()->activate();
  // Kept in a variable because s is gone after Free(). T still reads this slot, which is why the
  // name S stays pending.
  const int slot = s->no();
  s->Free();
  ASSERT_EQ(facts()->pending().size(), 1u);
  EXPECT_EQ(facts()->pending()[0].number, slot);

  // The pending names go only into the metadata stream, not into forms.
  EXPECT_EQ(cube_test::form_text(cube.get()).find("PendingFacts"), std::string::npos);
  TMemoryStream stream;
  // The collection is written by itself here, so the test sets the writing state. WriteListEnd
  // puts in the end mark that the reader's EndOfList looks for, and the blocks end the writer
  // before the stream is read.
  cube->set_object_state(TComponentState() << csWriting);
  {
    TWriter writer(&stream, 256);
    writer.WriteProperties(facts());
    writer.WriteListEnd();
  }
  cube->set_object_state(TComponentState());
  TZervaCube copy(nullptr);
  copy.set_object_state(TComponentState() << csReading);
  stream.SetPosition(0);
  {
    TReader reader(&stream, 256);
    while (!reader.EndOfList()) reader.ReadProperty(copy.get_facts());
  }
  ASSERT_EQ(copy.get_facts()->pending().size(), 1u);
  EXPECT_EQ(copy.get_facts()->pending()[0].name, "S");
  // Only the name comes through the stream; the slot number belongs to the first cube, so the copy
  // starts with -1.
  EXPECT_EQ(copy.get_facts()->pending()[0].number, -1);
  // A first activation stands a placeholder in for the pending name; once it
  // is gone, the formula that names it gives an error value (never a silent
  // number) until a fact of that name takes the slot.
  copy.set_object_state(TComponentState());
  copy.set_datasource(source.get());
  copy.get_dims()->Assign(cube->get_dims());
  copy.get_basefacts()->Assign(cube->get_basefacts());
  // T names S, which this cube has only as a pending name. Activation must still succeed, with
  // Count() at 1 because the placeholder does not stay in the collection.
  TCubeFact* reader_of_s = copy.get_facts()->AddFormula("T", "S * 2");
  copy.get_facts()->activate();
  EXPECT_EQ(copy.get_facts()->Count(), 1);
  EXPECT_EQ(copy.get_facts()->pending().size(), 1u);
  {
    Probe gone(&copy, {reader_of_s}, {0});
    EXPECT_TRUE(std::isnan(gone.at(reader_of_s)));
  }
  copy.get_facts()->AddFormula("S", "SUM($self, Amount)");
  copy.get_facts()->activate();
  EXPECT_TRUE(copy.get_facts()->pending().empty());
  Probe back(&copy, {reader_of_s}, {0});
  // S is back as the sum of Amount, so T is 118.25 * 2.
  EXPECT_DOUBLE_EQ(back.at(reader_of_s), 236.5);

  TCubeFact* again = facts()->AddFormula("S", "SUM($self, Quantity)");
  facts()->activate();
  // The new S takes the old slot. T was active all along and now reads the new values: Quantity 17
  // * 2 = 34.
  EXPECT_EQ(again->no(), slot);
  EXPECT_TRUE(facts()->pending().empty());
  Probe probe(cube.get(), {t}, {0});
  EXPECT_DOUBLE_EQ(probe.at(t), 34);
}

TEST_F(FactsCube, RecordCountFactsAndEveryFactActivated) {
  cube->get_basefacts()->Add("Records", dsa_COUNT);
  TCubeFact* count = facts()->AddFormula("Count", "COUNT($record)");
  TCubeFact* mean = facts()->AddFormula("Mean", "AVG(Amount, $record)");
  // Added after Mean, which uses it, so activation has to go by dependency and not by position.
  facts()->AddFormula("Amount", "SUM($self)");
  facts()->activate();
  // The record-count helper fact makes the registry hold one fact more.
  EXPECT_EQ(facts()->get_active_count(), 4);
  // Over a source that is no sum, the children's values are summed.
  facts()->AddFormula("Top", "MAX($self, Amount)");
  // Top is a maximum, so TopMean adds up the values one level below: 100, 1 and 2.5 for the
  // regions, divided by 5 records. For North it adds the products' 14.75 and 100 and divides by 3.
  TCubeFact* top_mean = facts()->AddFormula("TopMean", "AVG(Top, $record)");
  // Added after the helper fact has taken a place in the registry, to check that later facts still
  // get a number and the right values.
  TCubeFact* later = facts()->AddFormula("Later", "SUM($self, Quantity)");
  facts()->activate();
  EXPECT_GE(later->no(), 0);

  Probe probe(cube.get(), {count, mean, later, top_mean}, {0});
  EXPECT_DOUBLE_EQ(probe.at(top_mean), (100 + 1 + 2.5) / 5);
  EXPECT_DOUBLE_EQ(probe.at(top_mean, 0, 0), (14.75 + 100) / 3);
  EXPECT_DOUBLE_EQ(probe.at(count), 5);
  EXPECT_DOUBLE_EQ(probe.at(mean), 118.25 / 5);
  EXPECT_DOUBLE_EQ(probe.at(mean, 0, 0), 114.75 / 3);
  EXPECT_DOUBLE_EQ(probe.at(later), 17);
}

// Without a dsa_COUNT base fact the divisor is the engine's own record count, so the mean is
// 118.25 / 4 here and 118.25 / 5 in the test above.
TEST_F(FactsCube, AverageByRecordWithoutCountBaseFact) {
  facts()->AddFormula("Amount", "SUM($self)");
  TCubeFact* mean = facts()->AddFormula("Mean", "AVG(Amount, $record)");
  facts()->activate();
  EXPECT_EQ(registry()->fact(mean->no())->kind_code(), 6);
  Probe probe(cube.get(), {mean}, {0});
  // The engine's cube records: four after pre-grouping.
  EXPECT_DOUBLE_EQ(probe.at(mean), 118.25 / 4);
}

TEST_F(FactsCube, TooManyFactsRaiseTheLimitsErrorFirst) {
  // One fact more than the 255 allowed. The limit is checked before registration, so even the
  // first fact keeps -1.
  for (int i = 0; i < 256; ++i)
    facts()->AddFormula(AnsiString("F" + std::to_string(i)), "SUM($self, Amount)");
  try {
    facts()->activate();
    FAIL();
  } catch (const EOLAPEngineError& e) {
    EXPECT_NE(std::string(e.Message).find("more than 255 facts"), std::string::npos) << e.Message;
  }
  EXPECT_FALSE(facts()->get_active());
  EXPECT_EQ(facts()->Items(0)->no(), -1);
}

TEST_F(FactsCube, DimensionAggregatorsMatchDirectComputation) {
  TCubeFact* top = facts()->AddFormula("Top", "SUM($self, Amount)");
  // Region's own aggregator replaces the fact's sum across regions only, so the total is the
  // largest regional sum, 114.75, and not 118.25. NoSuchDim matches no dimension and leaves the
  // values alone.
  top->get_dim_aggrs()->Add("Region", fa_MAX);
  top->get_dim_aggrs()->Add("NoSuchDim", fa_MIN);
  TCubeFact* low = facts()->AddFormula("Low", "MIN($self, Quantity)");
  low->get_dim_aggrs()->Add("Product", fa_SUM);
  facts()->activate();
  // The records: North/Apples 5 14.75, South/Pears 7 1, West/Apples 1 2.5,
  // North/Pears 4 100 (Quantity, Amount).
  Probe by_region(cube.get(), {top, low}, {0});
  // Amount summed within each region, the maximum across regions.
  const double region_sums[] = {114.75, 1, 2.5};
  for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(by_region.at(top, 0, r), region_sums[r]);
  EXPECT_DOUBLE_EQ(by_region.at(top), 114.75);
  // Without an aggregator of its own, Region takes the fact's minimum.
  EXPECT_DOUBLE_EQ(by_region.at(low), 1);
  Probe by_product(cube.get(), {low}, {1});
  // The minimum Quantity within each product (Apples 1, Pears 4), summed
  // across products.
  EXPECT_DOUBLE_EQ(by_product.at(low, 0, 0), 1);
  EXPECT_DOUBLE_EQ(by_product.at(low, 0, 1), 4);
  EXPECT_DOUBLE_EQ(by_product.at(low), 1 + 4);
}

TEST_F(FactsCube, ClosingTheCubeDeactivatesTheFacts) {
  TCubeFact* a = facts()->AddFormula("A", "SUM($self, Amount)");
  facts()->activate();
  EXPECT_TRUE(facts()->get_active());
  // Closing the cube takes the numbers away but keeps the facts, so a stays valid and reads -1.
  cube->set_active(false);
  EXPECT_FALSE(facts()->get_active());
  EXPECT_EQ(a->no(), -1);
  EXPECT_EQ(facts()->get_active_count(), 0);
}

TEST_F(FactsCube, PendingSlotsCompactNearTheLimit) {
  TCubeFact* a = facts()->AddFormula("A", "SUM($self, Amount)");
  TCubeFact* b = facts()->AddFormula("B", "A + 1");
  facts()->activate();
  // A goes first, while B still uses it, so its name stays pending. Nothing uses B, so B leaves no
  // pending name.
  a->Free();
  b->Free();
  // A's slot stayed while B used it, and stays reserved for its name.
  ASSERT_EQ(facts()->pending().size(), 1u);
  // 252 facts and the reserved slot make 253, which fits under the limit, so the reservation
  // stays.
  for (int i = 0; i < 252; ++i)
    facts()->AddFormula(AnsiString("F" + std::to_string(i)), "SUM($self, Quantity)");
  facts()->activate();
  EXPECT_EQ(facts()->pending().size(), 1u);
  // One more fact would make 254 slots with the reserved one. The pending name is given up, which
  // leaves the 252 facts and Last: 253.
  facts()->AddFormula("Last", "SUM($self, Quantity)");
  facts()->activate();
  EXPECT_TRUE(facts()->pending().empty());
  EXPECT_EQ(facts()->get_active_count(), 253);
}

}  // namespace
