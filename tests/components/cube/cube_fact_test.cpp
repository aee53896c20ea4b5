/*
 * Checks the facts of a cube, whose aggregator, modifier, count level and source name are read
 * from and written back to one formula text. The macro table covers the way from text to
 * properties, and the setter test covers the way back. Further tests follow the formula through
 * copies, creation from base facts, changes of cube and an active engine. The engine test runs on
 * the FactsCube fixture, while the others build bare cubes. The last two tests load older form
 * texts and check which formulas and base facts come out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "components/cube/cube_fact.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/zerva_message_ids.h"
#include "cube_fixture.h"
#include "facts_fixture.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"

namespace {

using cube_test::error_of;
using cube_test::FactsCube;

// One input text with the canonical formula and the properties expected from it. Where the text is
// not a recognised macro, the formula keeps the text and the other members hold the defaults:
// fa_NONE, fam_NONE, fcnt_CHILDCOUNT and no source.
struct MacroCase {
  const char* name;
  const char* text;
  const char* formula;
  TFactAggrID aggregator;
  TFactAggrModifier modifier;
  TFactCountLevel level;
  const char* source;
};

// A failing case prints as its name.
void PrintTo(const MacroCase& c, std::ostream* os) { *os << c.name; }

class CubeFactMacro : public ::testing::TestWithParam<MacroCase> {};

// The formula is compared in its canonical form, which can differ from the input: COUNT($reccount)
// is read and COUNT($record) is given back.
TEST_P(CubeFactMacro, RecognisesAndWritesCanonically) {
  const MacroCase& c = GetParam();
  TZervaCube cube(nullptr);
  TCubeFact* fact = cube.get_facts()->AddFormula("F", c.text);
  EXPECT_EQ(fact->get_formula(), c.formula);
  EXPECT_EQ(fact->get_aggregator(), c.aggregator);
  EXPECT_EQ(fact->get_modifier(), c.modifier);
  EXPECT_EQ(fact->get_count_level(), c.level);
  EXPECT_EQ(fact->stored_sourcename(), c.source);
}

// Accepted spellings stand beside near misses. AVG({Unit Price},$leafcount) comes back as
// AVG({Unit Price}, $leaf), with the braces kept around a name that holds a blank. RANKDOWN(Sales,
// $cubeleaf) loses its level in the text but still reports fcnt_CUBECOUNT. A lower-case sum, an
// unknown modifier or an unknown level raises no error and stays a plain formula.
INSTANTIATE_TEST_SUITE_P(
    Texts, CubeFactMacro,
    ::testing::Values(MacroCase{"SumWithSource", "SUM($self,Price)", "SUM($self, Price)", fa_SUM,
                                fam_NONE, fcnt_CHILDCOUNT, "Price"},
                      MacroCase{"LastOwn", " LAST($self) ", "LAST($self)", fa_LAST, fam_NONE,
                                fcnt_CHILDCOUNT, ""},
                      MacroCase{"BracedSource", "MIN($self, {Unit Price})",
                                "MIN($self, {Unit Price})", fa_MIN, fam_NONE, fcnt_CHILDCOUNT,
                                "Unit Price"},
                      MacroCase{"LowerCaseIsFormula", "sum($self)", "sum($self)", fa_NONE, fam_NONE,
                                fcnt_CHILDCOUNT, ""},
                      MacroCase{"CountRecordsSecondName", "COUNT($reccount)", "COUNT($record)",
                                fa_NONE, fam_COUNT, fcnt_RECCOUNT, ""},
                      MacroCase{"AvgLeaf", "AVG({Unit Price},$leafcount)",
                                "AVG({Unit Price}, $leaf)", fa_NONE, fam_AVG, fcnt_LEAFCOUNT,
                                "Unit Price"},
                      MacroCase{"VarDefaultLevel", "VAR(Sales)", "VAR(Sales, $child)", fa_NONE,
                                fam_VAR, fcnt_CHILDCOUNT, "Sales"},
                      MacroCase{"RankDown", "RANKDOWN(Sales, $cubeleaf)", "RANKDOWN(Sales)",
                                fa_NONE, fam_RANKDOWN, fcnt_CUBECOUNT, "Sales"},
                      MacroCase{"UnknownModifierIsFormula", "MEDIAN(Sales)", "MEDIAN(Sales)",
                                fa_NONE, fam_NONE, fcnt_CHILDCOUNT, ""},
                      MacroCase{"UnknownLevelIsFormula", "AVG(Sales, Region)", "AVG(Sales, Region)",
                                fa_NONE, fam_NONE, fcnt_CHILDCOUNT, ""},
                      MacroCase{"MacroErrorIsFormula", "SUM($leaf)", "SUM($leaf)", fa_NONE,
                                fam_NONE, fcnt_CHILDCOUNT, ""},
                      MacroCase{"Empty", "  ", "", fa_NONE, fam_NONE, fcnt_CHILDCOUNT, ""}),
    [](const ::testing::TestParamInfo<MacroCase>& p) { return std::string(p.param.name); });

TEST(CubeFact, SettersRebuildTheFormula) {
  TZervaCube cube(nullptr);
  TCubeFact* fact = cube.get_facts()->AddFormula("F", "Price * 2");
  // Choosing an aggregator replaces the free formula Price * 2 entirely. With no source name set,
  // only $self is written.
  fact->set_aggregator(fa_MAX);
  EXPECT_EQ(fact->get_formula(), "MAX($self)");
  fact->set_sourcename("S");
  EXPECT_EQ(fact->get_formula(), "MAX($self, S)");

  // A count level is kept in memory only while there is no modifier.
  fact->set_count_level(fcnt_LEAFCOUNT);
  EXPECT_EQ(fact->get_formula(), "MAX($self, S)");
  // Aggregator and modifier exclude each other, so setting fam_AVG clears fa_MAX. The leaf level
  // set earlier now shows up in the text as $leaf.
  fact->set_modifier(fam_AVG);
  EXPECT_EQ(fact->get_aggregator(), fa_NONE);
  EXPECT_EQ(fact->get_formula(), "AVG(S, $leaf)");
  // An average is written with a source, so when the source name is emptied the fact's own name F
  // takes its place.
  fact->set_sourcename("");
  EXPECT_EQ(fact->get_formula(), "AVG(F, $leaf)");
  fact->set_modifier(fam_COUNT);
  fact->set_count_level(fcnt_RECCOUNT);
  EXPECT_EQ(fact->get_formula(), "COUNT($record)");

  // A name with a dot is refused, and the refusal must leave the current formula as it was.
  EXPECT_EQ(error_of([&] { fact->set_sourcename("a.b"); }), ERR_FLD_BADNAME);
  EXPECT_EQ(fact->get_formula(), "COUNT($record)");

  // An empty formula also takes the count level back to its default, although it was fcnt_RECCOUNT
  // a moment ago.
  fact->set_formula("");
  EXPECT_EQ(fact->get_modifier(), fam_NONE);
  EXPECT_EQ(fact->get_count_level(), fcnt_CHILDCOUNT);
  EXPECT_FALSE(fact->IsFormula());
}

TEST(CubeFact, AddCopiesAndCreatesFromBaseFacts) {
  TZervaCube cube(nullptr);
  TCubeFacts* facts = cube.get_facts();
  TCubeFact* sum = facts->add("Total", "Amount", fa_SUM);
  // The last argument carries either kind of calculation: an aggregator is passed as it is, a
  // modifier with its sign reversed.
  TCubeFact* avg = facts->add("Mean", "Total", -fam_AVG);
  EXPECT_EQ(sum->get_formula(), "SUM($self, Amount)");
  EXPECT_EQ(avg->get_formula(), "AVG(Total, $child)");

  // An aggregator for a single dimension is not part of the formula text, so Assign has to carry
  // it over separately.
  sum->get_dim_aggrs()->Add("Region", fa_MAX);
  TZervaCube target(nullptr);
  TCubeFact* copy = target.get_facts()->AddFormula("Copy", "1");
  copy->Assign(sum);
  EXPECT_EQ(copy->FieldName(), "Total");
  EXPECT_EQ(copy->get_formula(), "SUM($self, Amount)");
  ASSERT_EQ(copy->get_dim_aggrs()->Count(), 1);
  EXPECT_EQ(copy->get_dim_aggrs()->Items(0)->get_aggregator(), fa_MAX);

  TZervaCube other(nullptr);
  // With no base facts there is nothing to create, and the result is false.
  EXPECT_FALSE(CreateFactsFromBaseFacts(&other, 0));
  other.get_basefacts()->Add("Quantity", dsa_SUM);
  other.get_basefacts()->Add("Amount", dsa_SUM);
  EXPECT_TRUE(CreateFactsFromBaseFacts(&other, 0));
  ASSERT_EQ(other.get_facts()->Count(), 2);
  // A created fact takes the name of its base fact, so it needs no explicit source and reads
  // SUM($self) instead of SUM($self, Amount).
  EXPECT_EQ(other.get_facts()->Items(1)->get_formula(), "SUM($self)");
  EXPECT_EQ(error_of([] { CreateFactsFromBaseFacts(nullptr, 0); }), ERR_ARG_NULL);
}

// In an application with windows, flag 1 asks first: Cancel changes
// nothing, No keeps the facts and adds the missing ones, Yes recreates.
TEST(CubeFact, CreatingFactsAsksTheUserOfAWindowedApplication) {
  TZervaCube cube(nullptr);
  cube.get_basefacts()->Add("Quantity", dsa_SUM);
  cube.get_basefacts()->Add("Amount", dsa_SUM);
  cube.get_facts()->AddFormula("Mine", "SUM($self, Amount)");
  // IsConsole is global, so the old value is kept and put back at the end. Otherwise later tests
  // in the same process would run as a windowed application.
  const bool console = std::exchange(IsConsole, false);
  headless::reset_dialogs();
  // The order lets one cube serve all three answers: Cancel leaves Mine alone, No adds Quantity
  // and Amount after it, and Yes then removes Mine.
  headless::answer_message_boxes({IDCANCEL, IDNO, IDYES});
  auto names = [&] {
    std::string out;
    for (int i = 0; i < cube.get_facts()->Count(); ++i) out += " " + cube.get_facts()->Items(i)->FieldName();
    return out;
  };
  EXPECT_FALSE(CreateFactsFromBaseFacts(&cube, 1));
  EXPECT_EQ(names(), " Mine");
  EXPECT_TRUE(CreateFactsFromBaseFacts(&cube, 1));
  EXPECT_EQ(names(), " Mine Quantity Amount");
  EXPECT_TRUE(CreateFactsFromBaseFacts(&cube, 1));
  EXPECT_EQ(names(), " Quantity Amount");
  ASSERT_EQ(headless::message_boxes().size(), 3u);
  EXPECT_EQ(headless::message_boxes()[0].Text, "Recreate facts in the cube?");
  EXPECT_EQ(headless::message_boxes()[0].Type, MB_YESNOCANCEL | MB_ICONQUESTION);
  headless::reset_dialogs();
  IsConsole = console;
}

TEST(CubeFact, DimAggregatorsReachTheCubeTheFactIsIn) {
  TZervaCube cube(nullptr);
  TZervaCube other(nullptr);
  unsigned reported = 0;
  // The listener gathers the bits of each change the first cube reports. A value of zero later on
  // therefore means that this cube heard nothing.
  notify_listener_t listener([&](TObject*, unsigned bits) { reported |= bits; });
  cube.chain().add(listener);
  TCubeFact* fact = cube.get_facts()->add("Total", "Amount", fa_SUM);
  TDimAggr* aggr = fact->get_dim_aggrs()->Add("Region", fa_MIN);
  EXPECT_EQ(aggr->GetUnsafeSite<TDimAggrs>(), &cube);

  reported = 0;
  aggr->set_aggregator(fa_MAX);
  EXPECT_TRUE(reported & fcc_Facts);

  // Moving the fact has to take its dimension aggregators along. They now belong to the other
  // cube, so the next change must not reach the listener on the first one.
  fact->set_collection(other.get_facts());
  EXPECT_EQ(aggr->GetUnsafeSite<TDimAggrs>(), &other);
  reported = 0;
  aggr->set_aggregator(fa_LAST);
  EXPECT_EQ(reported, 0u);

  auto loose = std::make_unique<TCubeFact>(nullptr);
  // A fact in no collection still accepts dimension aggregators, but they have no cube to report
  // to.
  EXPECT_EQ(loose->get_dim_aggrs()->Add("Region", fa_MAX)->GetUnsafeSite<TDimAggrs>(), nullptr);
}

TEST(CubeFact, GenerationCountsStructuralChanges) {
  TZervaCube cube(nullptr);
  TCubeFacts* facts = cube.get_facts();
  // Values are compared with the starting count, not with fixed numbers. Adding and renaming a
  // fact each advance it by one, while a new formula does not.
  const unsigned start = facts->generation();
  TCubeFact* fact = facts->AddFormula("A", "1");
  EXPECT_EQ(facts->generation(), start + 1);
  fact->set_formula("2");
  EXPECT_EQ(facts->generation(), start + 1);
  fact->set_name("B");
  EXPECT_EQ(facts->generation(), start + 2);
  fact->Free();
  // Freeing a fact must advance the count, but by how much is left open.
  EXPECT_GT(facts->generation(), start + 2);
}

TEST_F(FactsCube, RefusedEngineUpdateRestoresTheDefinition) {
  TCubeFact* total = facts()->AddFormula("Total", "SUM($self, Amount)");
  // Twice depends on Total, so its value shows which definition the engine is using: 236.5 is 2 x
  // 118.25 for Amount, and 34 further down is 2 x 17 for Quantity.
  TCubeFact* twice = facts()->AddFormula("Twice", "Total * 2");
  facts()->activate();
  // The engine number must survive refused and accepted changes alike, so it is noted here and
  // compared after each kind.
  const int number = total->no();
  cube_test::Probe probe(cube.get(), {twice}, {0});
  EXPECT_DOUBLE_EQ(probe.at(twice), 236.5);

  // Nowhere matches no field, so the engine update fails. The formula and the properties read from
  // it must then return to their former state together.
  EXPECT_EQ(error_of([&] { total->set_formula("Nowhere + 1"); }), ERR_CALC_FIELD_NOT_FOUND);
  EXPECT_EQ(total->get_formula(), "SUM($self, Amount)");
  EXPECT_EQ(total->get_aggregator(), fa_SUM);
  EXPECT_EQ(total->no(), number);
  // Missing is well formed, unlike a name with a dot, and is refused because no such field exists.
  EXPECT_EQ(error_of([&] { total->set_sourcename("Missing"); }), ERR_FLD_NOT_FOUND);
  EXPECT_EQ(total->stored_sourcename(), "Amount");

  // An accepted change is rebuilt in place: the formula fact over it follows.
  total->set_sourcename("Quantity");
  EXPECT_EQ(total->no(), number);
  cube_test::Probe after(cube.get(), {twice}, {0});
  EXPECT_DOUBLE_EQ(after.at(twice), 34);
}

TEST(CubeFact, FormerPropertiesGoThroughTheLoadingData) {
  TZervaCube cube(nullptr);
  // The items carry properties that are no longer written: AggrID, PreGroupType and Hierarchical.
  // Loading has to turn them into a formula and, where one is lacking, a base fact.
  cube_test::read_form_text(
      "object Cube: TZervaCube\n"
      "  BaseFacts = <\n"
      "    item\n"
      "      FieldName = 'Amount'\n"
      "    end>\n"
      "  Facts = <\n"
      "    item\n"
      "      FieldName = 'Plain'\n"
      "      OutFormat = '%.2f'\n"
      "    end\n"
      "    item\n"
      "      FieldName = 'Top'\n"
      "      AggrID = fa_MAX\n"
      "      PreGroupType = dsa_MAX\n"
      "    end\n"
      "    item\n"
      "      FieldName = 'Counted'\n"
      "      Formula = 'COUNT($child)'\n"
      "      Hierarchical = False\n"
      "    end>\n"
      "end\n",
      &cube);
  TCubeFacts* facts = cube.get_facts();
  ASSERT_EQ(facts->Count(), 3);
  // An item with neither a formula nor an aggregator becomes a plain sum.
  EXPECT_EQ(facts->Items(0)->get_formula(), "SUM($self)");
  EXPECT_EQ(facts->Items(1)->get_formula(), "MAX($self)");
  // Hierarchical = False turns the child count into a leaf count, so COUNT($child) is read as
  // COUNT($leaf).
  EXPECT_EQ(facts->Items(2)->get_formula(), "COUNT($leaf)");
  // The aggregated fact's missing base fact is made with the recorded aggregator.
  TCubeBaseFact* top = cube.get_basefacts()->Find("Top");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->get_source_aggregator(), dsa_MAX);

  // Only the formula and the aggregators are written.
  const std::string text = cube_test::form_text(&cube);
  EXPECT_NE(text.find("Formula = 'MAX($self)'"), std::string::npos) << text;
  // The leading blank in the search text matters: without it the search would also hit
  // SourceAggregator, which the base fact Top writes for dsa_MAX.
  EXPECT_EQ(text.find(" Aggregator"), std::string::npos) << text;

  // A fact without a collection has no cube to be activated in, so the call must raise an error.
  TCubeFact loose(nullptr);
  EXPECT_EQ(error_of([&] { loose.activate(); }), ERR_ARG_NULL);
}

TEST(CubeFact, OlderCubesRebuildTheirBaseFactsFromTheFacts) {
  // Total and Peak share the source Amount, while Stale is used by neither. The two cubes below
  // read this same text, so the outcome depends only on the version line.
  const std::string facts =
      "  BaseFacts = <\n    item\n      FieldName = 'Stale'\n    end>\n"
      "  Facts = <\n"
      "    item\n      FieldName = 'Total'\n      SrcName = 'Amount'\n      PreGroupType = FPG_max\n    end\n"
      "    item\n      FieldName = 'Peak'\n      SrcName = 'Amount'\n      AggrID = fa_MAX\n"
      "      PreGroupType = fpg_COUNT\n    end>\n";
  TZervaCube older(nullptr);
  cube_test::read_form_text("object Cube: TZervaCube\n" + facts + "end\n", &older);
  // One base fact for the shared source, with the aggregator its first fact recorded.
  ASSERT_EQ(older.get_basefacts()->Count(), 1);
  EXPECT_EQ(older.get_basefacts()->Items(0)->FieldName(), "Amount");
  EXPECT_EQ(older.get_basefacts()->Items(0)->get_source_aggregator(), dsa_MAX);
  // Total has no AggrID and therefore sums. Its PreGroupType of FPG_max went to the base fact and
  // must not change how the fact itself aggregates.
  EXPECT_EQ(older.get_facts()->Items(0)->get_aggregator(), fa_SUM);

  // A cube of this release keeps what it read.
  TZervaCube current(nullptr);
  // The RVer line is the only difference from the text above. With it the base facts are not
  // rebuilt, so Stale remains although no fact uses it.
  cube_test::read_form_text("object Cube: TZervaCube\n  RVer = '2.0.0.03'\n" + facts + "end\n", &current);
  ASSERT_EQ(current.get_basefacts()->Count(), 1);
  EXPECT_EQ(current.get_basefacts()->Items(0)->FieldName(), "Stale");

  // The former average has no base-fact aggregator.
  TZervaCube bad(nullptr);
  // Loading has to fail here instead of quietly choosing some other aggregator for the base fact.
  EXPECT_THROW(cube_test::read_form_text("object Cube: TZervaCube\n  Facts = <\n    item\n"
                                         "      FieldName = 'X'\n      PreGroupType = fpg_AVG\n    end>\nend\n",
                                         &bad),
               Exception);
}

}  // namespace
