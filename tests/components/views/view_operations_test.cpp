// Views under sequences of user operations: filter edits on cube dimensions
// the slice does not hold and pending edits across moves, a roll-up kept
// across filters, a sort across its fact's redefinition, the dimensions of a
// view that cannot activate, and a formula fact redefined while a view is
// active.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "components/cube/cube_fact.h"
#include "components/views/view_cell.h"
#include "slice_fixture.h"

namespace {

using namespace slice_test;

class ViewOperationsTest : public SliceTest {
 protected:
  void TearDown() override {
    view.reset();
    SliceTest::TearDown();
  }
  // a0 {b0 1, b1 10}, a1 {b0 100, b1 1000}.
  void load_two_by_two() { load({{0, 0, 0, 1}, {0, 1, 0, 10}, {1, 0, 0, 100}, {1, 1, 0, 1000}}); }
  // A view over the slice showing S.
  void make_view() {
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
  }
  TViewAxis* rows() const { return view->get_vertical_axis(); }
  TViewFact* fact(const char* name) const { return view->get_facts()->Find(name, true); }
  TFilterState state(const char* d, const char* value) const {
    return filter()->ValueState(dim(d), Variant(std::string(value)));
  }
  // The outermost member of each row, "T" for the grand total.
  std::vector<std::string> row_members() const {
    std::vector<std::string> out;
    for (int r = 0; r < rows()->get_length(); ++r) {
      TViewAxisSection section(rows(), r);
      out.push_back(section.get_drill_down_level() < 0 ? "T" : std::string(section.get_display_text(0)));
    }
    return out;
  }
  double value(int column, int row, const char* name = "S") const {
    return TViewCell(view.get(), column, row).get_value(fact(name)).value;
  }

  std::unique_ptr<TZervaView> view;
};

// A filter edit on a cube dimension the slice does not hold, or holds on the
// invisible axis, is refused naming the dimension (single-value mode
// included), and the values and states stay whole; an invisible dimension
// brings no edit along when it moves to the columns.
TEST_F(ViewOperationsTest, FilterEditsOnADimensionThatTakesNoPartInTheValuesAreRefused) {
  struct Case {
    const char* where;
    bool in_slice;
    int error;
    const char* message;
  };
  const Case cases[] = {
      {"outside the slice", false, 235, "Dimension 'B' is not in the slice: its values cannot be filtered."},
      {"invisible", true, 234, "Dimension 'B' is on the invisible axis of the slice: its values cannot be filtered."},
  };
  load_two_by_two();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    view.reset();
    slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
    slice->get_dims()->Add("A", da_vertical, -1);
    if (c.in_slice) slice->get_dims()->Add("B", da_invisible, -1);
    make_view();
    view->set_active(true);
    EXPECT_EQ(message_of([&] { filter()->FilterValue(dim("B"), Variant(std::string("b1")), true); }), c.message);
    EXPECT_EQ(error_of([&] { filter()->FilterValueByNdx(dim("B"), 0, true); }), c.error);
    EXPECT_EQ(error_of([&] { filter()->Filter(dim("B"), fo_Invert); }), c.error);
    EXPECT_EQ(error_of([&] { filter()->Filter(dim("B"), TFilterPredicate([](TCubeDim*, const Variant&) { return true; })); }),
              c.error);
    EXPECT_EQ(message_of([&] { filter()->DisallowMultipleValues(dim("B"), true); }), c.message);
    EXPECT_EQ(error_of([&] { filter()->DisallowMultipleValues(dim("B"), false); }), c.error);
    filter()->Reset();  // passes over B
    // Nothing waits for an invisible B: at the columns it shows both values.
    if (c.in_slice) slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
    filter()->Apply();
    EXPECT_EQ(state("B", "b1"), fs_Visible);
    EXPECT_EQ(state("B", "b0"), fs_Visible);
    EXPECT_FALSE(filter()->HasFilter(dim("B")));
    if (c.in_slice) {
      EXPECT_FALSE(slice->get_dims()->Find("B")->get_disallow_multiple_values());
    }
    ASSERT_EQ(row_members(), (std::vector<std::string>{"a0", "a1", "T"}));
    const int total_column = view->get_horizontal_axis()->get_length() - 1;
    EXPECT_EQ(value(total_column, 0), 11);
    EXPECT_EQ(value(total_column, 1), 1100);
    // A dimension the slice holds on a geometric axis still filters.
    filter()->FilterValue(dim("A"), Variant(std::string("a0")), true);
    filter()->Apply();
    EXPECT_EQ(row_members(), (std::vector<std::string>{"a1", "T"}));
  }
}

// Edits not yet applied survive a move that rebuilds the engine
// slice (onto and off the invisible axis), alone and inside an update
// bracket; only the moved dimension's own edit goes with it to the
// invisible axis.
TEST_F(ViewOperationsTest, PendingFilterEditsSurviveAMoveThatRebuildsTheSlice) {
  load_small();
  for (const bool bracketed : {false, true}) {
    for (const TDimAxis to : {da_invisible, da_vertical}) {
      SCOPED_TRACE(std::string(bracketed ? "bracketed, " : "") + "C to " + GetAxisName(to));
      view.reset();
      make_slice();
      if (to != da_invisible) slice->get_dims()->Find("C")->MoveTo(da_invisible, -1);
      make_view();
      view->set_active(true);
      if (bracketed) filter()->BeginUpdate();
      filter()->FilterValue(dim("A"), Variant(std::string("a2")), true);
      ChainRecorder seen(slice->chain());
      slice->get_dims()->Find("C")->MoveTo(to, -1);
      EXPECT_EQ(state("A", "a2"), fs_Visible);  // not applied yet
      filter()->Apply();
      if (bracketed) filter()->EndUpdate();
      EXPECT_EQ(state("A", "a2"), fs_FilteredOut);
      EXPECT_TRUE(filter()->HasFilter(dim("A")));
      EXPECT_NE(std::find(seen.bits.begin(), seen.bits.end(), 0x7000u), seen.bits.end());
      ASSERT_TRUE(view->get_active());
      EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a0");
      EXPECT_EQ(TViewAxisSection(rows(), rows()->get_length() - 2).get_display_text(0), "a1");
    }
  }
  // The moved dimension's own pending edit goes with it to the invisible axis.
  view.reset();
  make_slice();
  make_view();
  view->set_active(true);
  filter()->FilterValue(dim("C"), Variant(std::string("c0")), true);
  filter()->FilterValue(dim("A"), Variant(std::string("a1")), true);
  slice->get_dims()->Find("C")->MoveTo(da_invisible, -1);
  filter()->Apply();
  EXPECT_FALSE(filter()->HasFilter(dim("C")));
  EXPECT_EQ(state("C", "c0"), fs_Visible);
  EXPECT_EQ(state("A", "a1"), fs_FilteredOut);
  // An update bracket left without Apply applies nothing, however the slice moved.
  filter()->BeginUpdate();
  filter()->FilterValue(dim("A"), Variant(std::string("a0")), true);
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);
  filter()->EndUpdate();
  EXPECT_EQ(state("A", "a0"), fs_Visible);
  // A dimension in single-value mode keeps its one value through a rebuild
  // inside an update bracket.
  filter()->DisallowMultipleValues(dim("B"), true);
  filter()->FilterValue(dim("B"), Variant(std::string("b1")), false);
  filter()->Apply();
  for (const TDimAxis to : {da_invisible, da_vertical}) {
    SCOPED_TRACE(std::string("bracketed, C to ") + GetAxisName(to));
    filter()->BeginUpdate();
    filter()->FilterValue(dim("A"), Variant(std::string("a2")), to == da_invisible);
    slice->get_dims()->Find("C")->MoveTo(to, -1);
    filter()->Apply();
    filter()->EndUpdate();
    EXPECT_EQ(state("B", "b0"), fs_FilteredOut);
    EXPECT_EQ(state("B", "b1"), fs_Visible);
  }
}

// A pending edit of B (a value filtered out, or single-value mode switched
// on) goes with B to the invisible axis or out of the slice, whether the
// slice is active or not: back on the columns, with the mode switched off,
// B passes both values once the edits apply (an inactive slice applies them
// at its activation). A's pending edit stays, unless the slice was active
// and B's removal deactivated it.
TEST_F(ViewOperationsTest, APendingEditGoesWithItsDimensionOffTheValues) {
  load_two_by_two();
  for (const bool active : {false, true}) {
    for (const bool single : {false, true}) {
      for (const bool removed : {false, true}) {
        SCOPED_TRACE(std::string(active ? "active" : "inactive") + " slice, " +
                     (single ? "single-value mode" : "b1 filtered out") + ", B " +
                     (removed ? "out of the slice and back" : "to the invisible axis and back"));
        view.reset();
        make_slice();
        make_view();
        if (active) view->set_active(true);
        filter()->FilterValue(dim("A"), Variant(std::string("a1")), true);
        // The property is refused on an active slice: its filter takes the edit.
        const auto set_single = [&](bool on) {
          if (active)
            filter()->DisallowMultipleValues(dim("B"), on);
          else
            slice->get_dims()->Find("B")->set_disallow_multiple_values(on);
        };
        if (single)
          set_single(true);
        else
          filter()->FilterValue(dim("B"), Variant(std::string("b1")), true);
        if (removed) {
          slice->get_dims()->Find("B")->Free();
          slice->get_dims()->Add("B", da_horizontal, -1);
        } else {
          slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
          slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
        }
        if (single) set_single(false);
        view->set_active(true);
        filter()->Apply();
        EXPECT_EQ(state("B", "b0"), fs_Visible);
        EXPECT_EQ(state("B", "b1"), fs_Visible);
        EXPECT_FALSE(slice->get_dims()->Find("B")->get_disallow_multiple_values());
        const bool a_kept = !(active && removed);
        EXPECT_EQ(state("A", "a1"), a_kept ? fs_FilteredOut : fs_Visible);
        EXPECT_EQ(view->get_horizontal_axis()->get_length(), 3);  // b0, b1 and the total
        EXPECT_EQ(row_members(), a_kept ? (std::vector<std::string>{"a0", "T"})
                                        : (std::vector<std::string>{"a0", "a1", "T"}));
        const int total_column = view->get_horizontal_axis()->get_length() - 1;
        EXPECT_EQ(value(total_column, 0), 11);
        if (!a_kept) {
          EXPECT_EQ(value(total_column, rows()->get_length() - 2), 1100);
        }
      }
    }
  }
}

// An activation inside an update bracket puts its dimensions' single-value
// modes into effect at once, whatever activates the slice (itself or a
// view); the user's own edits made in the bracket still wait for Apply, and
// Cancel or a bracket closed without Apply drops them alone.
TEST_F(ViewOperationsTest, AnActivationInsideAnUpdateBracketAppliesItsSingleValuesAtOnce) {
  struct Case {
    const char* how;
    bool apply;
    bool cancel;
  };
  const Case cases[] = {{"Apply", true, false}, {"no Apply", false, false}, {"Cancel", false, true}};
  load_small();
  for (const bool by_view : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(by_view ? "the view activates, " : "the slice activates, ") + c.how);
      view.reset();
      make_slice();
      slice->get_dims()->Find("B")->set_disallow_multiple_values(true);
      make_view();
      filter()->BeginUpdate();
      filter()->FilterValue(dim("A"), Variant(std::string("a2")), true);
      if (by_view)
        view->set_active(true);
      else
        slice->set_active(true);
      EXPECT_TRUE(filter()->Updating());
      EXPECT_EQ(state("B", "b0"), fs_Visible);
      EXPECT_EQ(state("B", "b1"), fs_FilteredOut);
      EXPECT_EQ(state("A", "a2"), fs_Visible);
      if (c.apply) filter()->Apply();
      if (c.cancel) filter()->Cancel();
      filter()->EndUpdate();
      EXPECT_EQ(state("B", "b0"), fs_Visible);
      EXPECT_EQ(state("B", "b1"), fs_FilteredOut);
      EXPECT_EQ(state("A", "a2"), c.apply ? fs_FilteredOut : fs_Visible);
      if (by_view) {
        // The columns show b0 alone and the total.
        EXPECT_EQ(view->get_horizontal_axis()->get_length(), 2);
      }
    }
  }
}

// A roll-up survives a filter and shows at once, whether or not
// RollUpLevel is read in between.
TEST_F(ViewOperationsTest, ARollUpSurvivesAFilterWithTheLayoutNotification) {
  load_small();
  for (const bool read_between : {false, true}) {
    SCOPED_TRACE(read_between ? "RollUpLevel read after the filter" : "not read");
    view.reset();
    make_slice();
    slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);
    slice->get_dims()->Find("B")->MoveTo(da_vertical, -1);  // rows A, C, B
    make_view();
    view->set_active(true);
    rows()->set_roll_up_level(-3);
    ASSERT_EQ(row_members(), (std::vector<std::string>{"a0", "a1", "a2", "T"}));
    ChainRecorder seen(view->chain());
    filter()->FilterValue(dim("A"), Variant(std::string("a1")), true);
    filter()->Apply();
    EXPECT_TRUE(std::any_of(seen.bits.begin(), seen.bits.end(), [](unsigned b) { return (b & 0x6000) != 0; }));
    if (read_between) {
      EXPECT_EQ(rows()->get_roll_up_level(), -3);
    }
    EXPECT_EQ(row_members(), (std::vector<std::string>{"a0", "a2", "T"}));
    EXPECT_EQ(rows()->get_roll_up_level(), -3);
    // Off and on again: the same.
    view->set_active(false);
    view->set_active(true);
    EXPECT_EQ(row_members(), (std::vector<std::string>{"a0", "a2", "T"}));
  }
}

// What a roll-up shows never hangs on reads of RollUpLevel: rolled up to the
// grand total it stays so through a filter and through an axis emptied by
// filters (and read meanwhile); a level whose members were collapsed one by
// one, never read, stays collapsed when the view goes off and on.
TEST_F(ViewOperationsTest, ARollUpStandsWhateverWasRead) {
  load_small();
  make_slice();
  make_view();
  view->set_active(true);
  auto filter_a = [&](std::initializer_list<const char*> values, bool out) {
    for (const char* value : values) filter()->FilterValue(dim("A"), Variant(std::string(value)), out);
    filter()->Apply();
  };
  rows()->set_roll_up_level(-2);
  ASSERT_EQ(row_members(), std::vector<std::string>{"T"});
  filter_a({"a1"}, true);
  EXPECT_EQ(row_members(), std::vector<std::string>{"T"});
  filter_a({"a0", "a2"}, true);
  EXPECT_EQ(rows()->get_length(), 0);
  EXPECT_EQ(rows()->get_roll_up_level(), -2);
  filter_a({"a0", "a1", "a2"}, false);
  EXPECT_EQ(row_members(), std::vector<std::string>{"T"});
  EXPECT_EQ(rows()->get_roll_up_level(), -2);

  rows()->set_roll_up_level(-1);
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);  // rows A, C
  // Every A member collapsed one by one.
  for (int r = 0; r < rows()->get_length(); ++r)
    if (TViewAxisSection(rows(), r).get_drill_down_level() == 1) TViewAxisSection(rows(), r).collapse(0, 1);
  const std::vector<std::string> collapsed = {"a0", "a1", "a2", "T"};
  ASSERT_EQ(row_members(), collapsed);
  view->set_active(false);
  view->set_active(true);
  EXPECT_EQ(row_members(), collapsed);
}

// After its fact's redefinition a sort orders by the new values.
TEST_F(ViewOperationsTest, ASortFollowsItsFactsRedefinition) {
  // a0 {1, 100}, a1 {5, 6}, a2 {3, 50}.
  load({{0, 0, 0, 1}, {0, 1, 0, 100}, {1, 0, 0, 5}, {1, 1, 0, 6}, {2, 0, 0, 3}, {2, 1, 0, 50}});
  cube->get_facts()->AddFormula("Lo", "MIN($self, V)");
  make_slice();
  make_view();
  view->get_facts()->Add("Lo", "")->set_visible(true);
  view->set_active(true);
  // Rows by Lo at the column total (the last column: B has 2 values, 2 facts).
  const int total_column = view->get_horizontal_axis()->get_length() - 1;
  view->SortByFact(fact("Lo"), da_vertical, static_cast<unsigned>(total_column));
  ASSERT_EQ(row_members(), (std::vector<std::string>{"a0", "a2", "a1", "T"}));
  ChainRecorder seen(view->chain());
  cube->get_facts()->Find("Lo", true)->set_formula("MAX($self, V)");
  ASSERT_TRUE(view->get_active());
  const std::vector<std::string> shown = row_members();
  const int sort_fact = view->engine().axis(0).sort_fact();
  if (sort_fact >= 0) {
    // Still sorted: by the new values, a1 (6) a2 (50) a0 (100).
    EXPECT_EQ(sort_fact, fact("Lo")->no());
    EXPECT_EQ(shown, (std::vector<std::string>{"a1", "a2", "a0", "T"}));
  } else {
    // Cancelled, with the rows' notification.
    EXPECT_EQ(shown, (std::vector<std::string>{"a0", "a1", "a2", "T"}));
    EXPECT_TRUE(std::any_of(seen.bits.begin(), seen.bits.end(), [](unsigned b) { return (b & 0x4000) != 0; }));
  }
  for (int r = 0; r + 1 < rows()->get_length(); ++r)
    for (int below = r + 1; below + 1 < rows()->get_length() && sort_fact >= 0; ++below)
      EXPECT_LE(value(total_column, r, "Lo"), value(total_column, below, "Lo"));
}

// An inactive view answers a collapse of any of its dimensions with 245,
// also of one the slice it moved to lacks.
TEST_F(ViewOperationsTest, AnInactiveViewRefusesCollapsesWith245) {
  load_small();
  make_slice();
  make_view();
  view->set_active(true);
  // The other slice holds A and C outside only: it cannot activate.
  TZervaSlice other(nullptr, cube.get());
  other.get_dims()->Add("A", da_outside, -1);
  other.get_dims()->Add("C", da_outside, -1);
  view->set_slice(&other);
  EXPECT_EQ(error_of([&] { view->set_active(true); }), 225);
  ASSERT_FALSE(view->get_active());
  for (const char* name : {"A", "B", "C"}) {
    SCOPED_TRACE(name);
    TViewDim* d = view->get_dims()->Find(name);
    if (!d) continue;
    EXPECT_EQ(error_of([&] { d->Collapse(true, false); }), 245);
    EXPECT_EQ(message_of([&] { d->Collapse(false, true); }), "Cannot perform operation on inactive view.");
  }
  view->set_slice(slice.get());
}

// A formula's text is judged alike whatever is active (no slice active, a
// view active, the slice active without the view): names of base facts are
// refused with 283, and the fact keeps its formula.
TEST_F(ViewOperationsTest, AFormulaIsJudgedAlikeWhateverIsActive) {
  const std::string path = ::testing::TempDir() + "view_operations_two_base_facts.csv";
  {
    std::ofstream out(path, std::ios::binary);
    out << "a0;b0;c0;1;2\na0;b1;c0;4;8\na1;b0;c0;16;32\n";
  }
  cube->get_dims()->Add("A", oft_String);
  cube->get_dims()->Add("B", oft_String);
  cube->get_dims()->Add("C", oft_String);
  cube->get_basefacts()->Add("V", dsa_SUM);
  cube->get_basefacts()->Add("W", dsa_SUM);
  cube->get_facts()->AddFormula("S", "SUM($self, V)");
  cube->get_facts()->AddFormula("U", "SUM($self, W)");
  cube->get_facts()->AddFormula("T", "S + 1");
  cube->ImportData(path, 0);
  make_slice();
  make_view();
  view->get_facts()->Add("T", "")->set_visible(true);
  TCubeFact* t = cube->get_facts()->Find("T", true);
  const char* const phases[] = {"no slice active", "view active", "slice active, view inactive"};
  for (int phase = 0; phase < 3; ++phase) {
    SCOPED_TRACE(phases[phase]);
    if (phase == 1) view->set_active(true);
    if (phase == 2) view->set_active(false);
    EXPECT_EQ(slice->get_active(), phase > 0);
    EXPECT_EQ(message_of([&] { t->set_formula("SUM($self, W) + 0"); }),
              "Field 'W' referenced in a formula not found in the cube.");
    EXPECT_EQ(error_of([&] { t->set_formula("V + 1"); }), 283);
    EXPECT_EQ(std::string(t->get_formula()), "S + 1");
    EXPECT_EQ(error_of([&] { cube->get_facts()->AddFormula("X", "W * 2"); }), 283);
    EXPECT_EQ(cube->get_facts()->Find("X"), nullptr);
    // The aggregated facts' names are formula names.
    EXPECT_EQ(message_of([&] { t->set_formula("U + 0"); }), "");
    EXPECT_EQ(message_of([&] { t->set_formula("S + 1"); }), "");
  }
  view->set_active(true);
  t->set_formula("U + S");
  const int total_column = view->get_horizontal_axis()->get_length() - 1;
  EXPECT_EQ(value(total_column, 0, "T"), 15);  // a0: V 1 + 4, W 2 + 8
  EXPECT_EQ(value(total_column, 1, "T"), 48);
}

}  // namespace
