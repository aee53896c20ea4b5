// View activation, design flags, axes and sections, view dimensions and
// facts, used facts and cells over the small text cube of slice_fixture.h.
#include "components/views/zerva_view.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "components/cube/calc_context.h"
#include "components/cube/calc_formula.h"
#include "components/cube/cube_fact.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/view_cell.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/view.h"
#include "slice_fixture.h"
#include "tests/platform/classes/text_form.h"

namespace {

using namespace slice_test;

class ViewTest : public SliceTest {
 protected:
  void TearDown() override {
    view2.reset();
    view.reset();
    SliceTest::TearDown();
  }

  // A view over the slice showing S (and T hidden).
  void make_view() {
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
    view->get_facts()->Add("T", "");
  }
  // A second cube fact, T = S.
  void add_t() { cube->get_facts()->AddFormula("T", "SUM($self, V)"); }

  KVOLAP::View& engine() const { return view->engine(); }
  TViewAxis* rows() const { return view->get_vertical_axis(); }
  TViewAxis* cols() const { return view->get_horizontal_axis(); }
  TViewFact* fact(const char* name) const { return view->get_facts()->Find(name, true); }
  // Reads a view stored with these property lines into view.
  void read_view(const std::string& lines) {
    text_form::read("object V1: TZervaView\n" + lines + "end\n", view.get());
  }

  std::unique_ptr<TZervaView> view;
  std::unique_ptr<TZervaView> view2;
};

TEST_F(ViewTest, ActivationSendsOneCombinedNotification) {
  load_small();
  make_slice();
  make_view();
  ChainRecorder seen(view->chain());
  view->set_active(true);
  ASSERT_TRUE(view->get_active());
  ASSERT_EQ(seen.bits.size(), 1u);
  EXPECT_TRUE(seen.bits[0] & 0x10000);
  EXPECT_EQ(engine().axis(0).dimensions().size(), 1u);
  EXPECT_EQ(rows()->get_length(), 4);  // a0 a1 a2 and the total
  EXPECT_EQ(cols()->get_length(), 3);
  EXPECT_EQ(view->get_dims()->Count(), 3);

  view->set_active(false);
  EXPECT_EQ(error_of([&] { rows()->get_length(); }), 245);
}

TEST_F(ViewTest, ActivationErrorsLeaveTheViewInactive) {
  view = std::make_unique<TZervaView>(nullptr);
  EXPECT_EQ(error_of([&] { view->set_active(true); }), 241);
  TZervaSlice orphan(nullptr);
  orphan.get_dims()->Add("A", da_vertical, -1);
  view->set_slice(&orphan);
  EXPECT_EQ(error_of([&] { view->set_active(true); }), 221);
  EXPECT_FALSE(view->get_active());
  view->set_slice(nullptr);
}

// A listener may free the slice when it hears that the slice is active: the
// slice's wait ends while it still lives, and the view finds it has no slice.
TEST_F(ViewTest, SliceFreedByAListenerOfItsActivation) {
  load_small();
  make_slice();
  make_view();
  std::vector<bool> wait_ends_alive;
  slice->OnActionWait = [&](TObject*, TWaitActionType, bool starting) {
    if (!starting) wait_ends_alive.push_back(slice != nullptr);
  };
  notify_listener_t freer{notify_listener_t::TChangeEvent([&](TObject*, unsigned bits) {
    if (bits & 0x10000) slice.reset();
  })};
  slice->chain().add(freer);

  EXPECT_EQ(error_of([&] { view->set_active(true); }), 241);
  EXPECT_EQ(slice, nullptr);
  EXPECT_FALSE(view->get_active());
  EXPECT_EQ(view->get_slice(), nullptr);
  EXPECT_EQ(wait_ends_alive, std::vector<bool>{true});
}

// Whoever deactivates the slice closes every view with it: a listener of the
// slice or of a view, told of a change after the views (the slice's chain
// delivers nothing meanwhile), or a plain deactivation whose first view's
// listener raises when told. The views then refuse reads and come back over
// the slice as the user left it.
TEST_F(ViewTest, EveryViewClosesWithItsSliceWhoeverDeactivatesIt) {
  load_small();
  make_slice();
  make_view();
  view2 = std::make_unique<TZervaView>(nullptr);
  view2->set_slice(slice.get());
  view2->get_facts()->Add("S", "")->set_visible(true);
  // Deactivates the slice once, at the first change it hears.
  bool armed = false;
  notify_listener_t deactivator{notify_listener_t::TChangeEvent([&](TObject*, unsigned bits) {
    if (!armed || bits == 0x0FFFFFFF) return;
    armed = false;
    slice->set_active(false);
  })};
  notify_listener_t raiser{notify_listener_t::TChangeEvent([&](TObject*, unsigned bits) {
    if (bits == 0x0FFFFFFF) throw EOLAPStateError(ERR_V_INACTIVE);
  })};
  const auto rotate = [&] { slice->get_dims()->Find("B")->MoveTo(da_vertical, -1); };
  const auto filter_a0 = [&] {
    filter()->FilterValue(dim("A"), Variant(std::string("a0")), true);
    filter()->Apply();
  };
  const struct {
    const char* who;
    notify_chain_t* chain;
    notify_listener_t* listener;
    std::function<void()> run;
    int error;
  } cases[] = {
      {"a listener of the slice told of a rotation", &slice->chain(), &deactivator, rotate, 0},
      {"a listener of the first view told of a rotation", &view->chain(), &deactivator, rotate, 0},
      {"a listener of the slice told of a filter application", &slice->chain(), &deactivator, filter_a0, 0},
      {"the user, while the first view's listener raises", &view->chain(), &raiser,
       [&] { slice->set_active(false); }, 245},
  };
  int rotations = 0;
  slice->OnRotated = [&](TObject*) { ++rotations; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
    view->set_active(true);
    view2->set_active(true);
    c.chain->add(*c.listener);
    armed = true;
    EXPECT_EQ(error_of(c.run), c.error);
    c.chain->remove(*c.listener);
    EXPECT_FALSE(armed && c.listener == &deactivator) << "the listener was not told";
    EXPECT_FALSE(slice->get_active());
    for (TZervaView* v : {view.get(), view2.get()}) {
      EXPECT_FALSE(v->get_active());
      EXPECT_EQ(error_of([&] { v->get_vertical_axis()->get_length(); }), 245);
    }
    slice->set_active(true);
    filter_a0();
    for (TZervaView* v : {view.get(), view2.get()}) {
      v->set_active(true);
      const TViewCell total(v, v->get_horizontal_axis()->get_length() - 1, v->get_vertical_axis()->get_length() - 1);
      EXPECT_EQ(total.get_value(v->get_facts()->Find("S", true)).value, 28);  // 31 less a0's 1 and 2
    }
    filter()->Reset();
    filter()->Apply();
  }
}

// A listener that deactivates the slice when told it is active again in a
// rebuild (a move off the values) leaves it inactive with its views, the
// move standing; the views come back over the slice as it is then.
TEST_F(ViewTest, ASliceDeactivatedAsARebuildBringsItBackStaysInactive) {
  load_small();
  make_slice();
  make_view();
  view->set_active(true);
  filter()->FilterValue(dim("A"), Variant(std::string("a0")), true);
  filter()->Apply();
  bool armed = true;
  notify_listener_t deactivator{notify_listener_t::TChangeEvent([&](TObject*, unsigned bits) {
    if (!armed || !(bits & 0x10000) || bits == 0x0FFFFFFF) return;
    armed = false;
    slice->set_active(false);
  })};
  slice->chain().add(deactivator);
  EXPECT_EQ(error_of([&] { slice->get_dims()->Find("C")->MoveTo(da_invisible, -1); }), 0);
  EXPECT_FALSE(armed) << "the listener was not told";
  EXPECT_EQ(slice->get_dims()->Find("C")->get_axis(), da_invisible);
  EXPECT_FALSE(slice->get_active());
  EXPECT_FALSE(view->get_active());
  // The deactivation took the filter with the engine slice.
  view->set_active(true);
  EXPECT_EQ(TViewCell(view.get(), 2, 3).get_value(fact("S")).value, 31);
}

// A listener of the slice told of its closing before the view deletes one of
// the view's facts: the view closes as it tells its listeners of that, so
// that none reads the closed slice through a view still open.
TEST_F(ViewTest, AViewWhoseFactGoesAsItsSliceClosesClosesFirst) {
  load_small();
  make_slice();
  notify_listener_t deleter{notify_listener_t::TChangeEvent([&](TObject*, unsigned) {
    if (TViewFact* t = view->get_facts()->Find("T", false); t && !slice->get_active()) delete t;
  })};
  slice->chain().add(deleter);
  make_view();
  view->set_active(true);
  int open_over_closed = 0;
  notify_listener_t reader{notify_listener_t::TChangeEvent([&](TObject*, unsigned) {
    if (view->get_active() && !slice->get_active()) ++open_over_closed;
  })};
  view->chain().add(reader);
  EXPECT_EQ(error_of([&] { slice->set_active(false); }), 0);
  EXPECT_EQ(view->get_facts()->Find("T", false), nullptr);
  EXPECT_EQ(open_over_closed, 0);
  EXPECT_FALSE(view->get_active());
  view->chain().remove(reader);
  slice->chain().remove(deleter);
}

TEST_F(ViewTest, DesignFlagsReachTheEngine) {
  load_small();
  make_slice();
  make_view();
  view->set_design_flag(0, true);
  view->set_design_flag(2, true);
  view->set_active(true);
  EXPECT_TRUE(engine().swapped());
  EXPECT_TRUE(engine().flags() & KVOLAP::kAxisHideTotals);
  EXPECT_TRUE(view->get_transposed());
  // Transposed: the rows show B.
  EXPECT_EQ(engine().axis(0).dimensions(), std::vector<int>{dim("B")->no()});
  EXPECT_EQ(view->get_dims()->GetDim(da_vertical, 0)->FieldName(), "B");
  EXPECT_EQ(view->get_dims()->Find("B")->get_axis(), da_vertical);

  ChainRecorder seen(view->chain());
  view->set_design_flag(0, false);
  EXPECT_FALSE(engine().swapped());
  ASSERT_EQ(seen.bits.size(), 1u);
  EXPECT_EQ(seen.bits[0], 0x100u);
  view->set_design_flag(0, false);
  view->set_null_value_string("");
  EXPECT_EQ(seen.bits.size(), 1u);
}

TEST_F(ViewTest, MaxWidthAndDrillLevels) {
  load_small();
  make_slice();
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);  // rows A, C
  make_view();
  rows()->set_max_width(-5);
  EXPECT_EQ(rows()->get_max_width(), -1);
  rows()->set_max_width(1);
  EXPECT_EQ(rows()->get_width(), 1);
  view->set_active(true);
  EXPECT_EQ(engine().axis(0).dimensions().size(), 1u);
  EXPECT_EQ(error_of([&] { rows()->set_max_width(2); }), 247);
  view->set_active(false);
  rows()->set_max_width(-1);
  view->set_active(true);
  ASSERT_EQ(rows()->get_width(), 2);

  struct Case {
    int drill, roll_up;
  };
  for (Case c : {Case{1, -1}, Case{0, -2}, Case{-1, -3}}) {
    rows()->set_drill_down_level(c.drill);
    EXPECT_EQ(rows()->get_roll_up_level(), c.roll_up) << c.drill;
    EXPECT_EQ(rows()->get_drill_down_level(), c.drill);
  }
  EXPECT_EQ(rows()->get_length(), 1);  // only the total
  EXPECT_EQ(message_of([&] { rows()->set_drill_down_level(2); }), "Invalid roll up level value '0'.");
  EXPECT_EQ(error_of([&] { rows()->set_drill_down_level(-2); }), 256);
  rows()->set_roll_up_level(-2);
  EXPECT_EQ(rows()->get_length(), 4);  // a0 a1 a2, total
}

TEST_F(ViewTest, SectionsValuesCollapseExtentCoincidence) {
  load_small();
  make_slice();
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);  // rows A, C
  make_view();
  view->set_null_value_string("none");
  view->set_active(true);
  // a0: c0 c1 a0; a1: c0 a1; a2: c1 a2; total.
  ASSERT_EQ(rows()->get_length(), 8);
  TViewAxisSection first(rows(), 0);
  EXPECT_EQ(first.get_drill_down_level(), 1);
  EXPECT_EQ(first.get_display_text(0), "a0");
  EXPECT_EQ(first.get_display_text(1), "c0");
  EXPECT_EQ(error_of([&] { first.get_value(2); }), 256);
  TViewAxisSection a0(rows(), 2);
  EXPECT_EQ(a0.get_drill_down_level(), 0);
  EXPECT_EQ(a0.Extent(0), std::make_pair(0, 3));
  EXPECT_EQ(first.Extent(-2), std::make_pair(0, 1));
  EXPECT_EQ(first.Extent(0), std::make_pair(0, 3));
  EXPECT_EQ(first.Coincidence(TViewAxisSection(rows(), 1)), 1);
  EXPECT_EQ(first.Coincidence(TViewAxisSection(rows(), 3)), 0);
  EXPECT_EQ(TViewAxisSection(rows(), 7).get_drill_down_level(), -1);
  EXPECT_EQ(error_of([] { TViewAxisSection(nullptr, 0); }), 21);

  ChainRecorder seen(view->chain());
  EXPECT_TRUE(a0.collapse(0, 1));
  EXPECT_TRUE(TViewAxisSection(rows(), 0).get_collapsed());  // a0 now first
  EXPECT_EQ(rows()->get_length(), 6);
  EXPECT_FALSE(TViewAxisSection(rows(), 0).collapse(0, 1));
  EXPECT_EQ(seen.bits, std::vector<unsigned>{0x100});
  EXPECT_TRUE(TViewAxisSection(rows(), 0).collapse(0, 0));
  EXPECT_EQ(rows()->get_length(), 8);

  // Whole levels through the view dimensions; the innermost never collapses.
  seen.bits.clear();
  view->get_dims()->Find("C")->Collapse(true, false);
  EXPECT_TRUE(seen.bits.empty());
  view->get_dims()->Find("A")->Collapse(true, false);
  EXPECT_EQ(rows()->get_length(), 4);
  EXPECT_EQ(seen.bits, std::vector<unsigned>{0x6000});
  EXPECT_EQ(rows()->get_drill_down_level(), 0);
}

TEST_F(ViewTest, FactSortingReportsItsCodes) {
  load({{0, 0, 0, 9}, {1, 0, 0, 1}, {2, 1, 0, 5}});
  make_slice();
  make_view();
  view->set_active(true);
  EXPECT_EQ(error_of([&] { view->SortByFact(nullptr, da_vertical, 0); }), 21);
  EXPECT_EQ(error_of([&] { view->SortByFact(fact("S"), da_invisible, 0); }), 26);
  // A section the other axis does not have (it has 3) is the caller's
  // mistake, named with its axis; the layout stays as it was.
  EXPECT_EQ(error_of([&] { view->SortByFact(fact("S"), da_vertical, 99); }), 250);
  EXPECT_EQ(message_of([&] { view->SortByFact(fact("S"), da_vertical, 3); }),
            "The section position 3 at the 'horizontal' axis is out of range.");
  EXPECT_EQ(message_of([&] { view->SortByFact(fact("S"), da_horizontal, 4294967295u); }),
            "The section position 4294967295 at the 'vertical' axis is out of range.");
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a0");
  ChainRecorder seen(view->chain());
  // Rows by the column total (last column): a1 (1) a2 (5) a0 (9).
  view->SortByFact(fact("S"), da_vertical, 2);
  ASSERT_EQ(seen.bits, std::vector<unsigned>{0x4000});
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a1");
  EXPECT_EQ(TViewAxisSection(rows(), 2).get_display_text(0), "a0");
  view->CancelFactSorting(da_outside);
  ASSERT_EQ(seen.bits.size(), 2u);
  EXPECT_EQ(seen.bits[1], 0x4000u);
  // Nothing left to cancel: no change bit.
  view->CancelFactSorting(da_outside);
  EXPECT_EQ(std::count_if(seen.bits.begin(), seen.bits.end(), [](unsigned b) { return b != 0; }), 2);
}

// Rows sorted by S, then S hidden: the sort goes at once with the rows'
// change bit, and no later read, of a visible or a hidden fact, moves a row.
TEST_F(ViewTest, HidingTheSortFactCancelsTheSortAndReadsKeepTheLayout) {
  load({{0, 0, 0, 5}, {1, 0, 0, 2}, {0, 1, 0, 7}});
  add_t();
  make_slice();
  slice->get_dims()->Find("B")->MoveTo(da_vertical, -1);  // every shown dimension on the rows
  make_view();
  fact("T")->set_visible(true);
  view->set_active(true);
  rows()->set_drill_down_level(0);
  view->SortByFact(fact("S"), da_vertical, 0);
  ASSERT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a1");
  ChainRecorder seen(view->chain());
  fact("S")->set_visible(false);
  EXPECT_NE(std::find(seen.bits.begin(), seen.bits.end(), 0x4000u), seen.bits.end());
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a0");
  const int counters = view->change_counters();
  EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(fact("T")).value, 12);
  EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(fact("S")).value, 12);
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a0");
  EXPECT_EQ(view->change_counters(), counters);

  // A sort by the hidden fact stands through reads of it and of others.
  view->SortByFact(fact("S"), da_vertical, 0);
  ASSERT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a1");
  fact("T")->set_visible(false);
  EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(fact("T")).value, 2);
  EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(fact("S")).value, 2);
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a1");
  // Removing the fact from the view cancels its sort as well.
  seen.bits.clear();
  fact("S")->Free();
  EXPECT_NE(std::find(seen.bits.begin(), seen.bits.end(), 0x4000u), seen.bits.end());
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a0");
}

TEST_F(ViewTest, RolledUpTailSurvivesARotationThatKeepsIt) {
  load_small();
  make_slice();
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);  // rows A, C
  make_view();
  view->set_active(true);
  rows()->set_roll_up_level(-2);
  // B joins the rows in front: A, C stay the tail.
  slice->get_dims()->Find("B")->MoveTo(da_vertical, 0);
  EXPECT_EQ(rows()->get_roll_up_level(), -2);
  // A moves behind C: the tail changed.
  slice->get_dims()->Find("A")->MoveTo(da_vertical, -1);
  EXPECT_EQ(rows()->get_roll_up_level(), -1);
}

TEST_F(ViewTest, ViewDimensionsFollowTheSlice) {
  load_small();
  make_slice();
  make_view();
  view->get_dims()->Add("Gone");
  TViewDims* dims = view->get_dims();
  EXPECT_EQ(dims->GetDim(da_invisible, -1)->FieldName(), "Gone");
  EXPECT_EQ(error_of([&] { dims->GetDim(da_invisible, 1); }), 248);
  EXPECT_EQ(message_of([&] { dims->Find("Gone")->GetMapped(Variant(1)); }), "Field has no parent.");
  // A slice dimension the cube lacks has no parent either.
  slice->get_dims()->Add("X", da_outside, -1);
  TViewDim* x = dims->GetDim(da_outside, -1);
  EXPECT_EQ(x->FieldName(), "X");
  EXPECT_EQ(message_of([&] { x->get_db_field_type(); }), "Field has no parent.");
  slice->get_dims()->Find("X")->Free();
  view->set_active(true);
  EXPECT_EQ(dims->Find("Gone"), nullptr);
  EXPECT_EQ(dims->Count(), 3);
  EXPECT_EQ(dims->GetAxisWidth(da_vertical), 1);
  EXPECT_EQ(dims->Find("A")->GetDisplayText(Variant::NullValue()), "");
  TViewDim* a = dims->Find("A");
  a->set_descending(true);
  EXPECT_EQ(view->GetDimFlags(a), 1u);
  EXPECT_EQ(TViewAxisSection(rows(), 0).get_display_text(0), "a2");
}

TEST_F(ViewTest, VisibleOrderPositionsAndMoves) {
  load_small();
  make_slice();
  view = std::make_unique<TZervaView>(nullptr);
  view->set_slice(slice.get());
  TViewFacts* facts = view->get_facts();
  for (const char* name : {"A1", "D1", "B1", "C1"}) facts->Add(name, "")->set_visible(name[0] != 'D');
  auto order = [&] {
    std::string out;
    for (int i = 0; i < facts->visible_count(); ++i) out += std::string(facts->get_visible_item(i)->FieldName()) + " ";
    return out;
  };
  EXPECT_EQ(order(), "A1 B1 C1 ");
  EXPECT_EQ(facts->get_invisible_item(0)->FieldName(), "D1");
  EXPECT_EQ(facts->Find("D1")->get_position(), -1);
  EXPECT_EQ(error_of([&] { facts->get_invisible_item(1); }), 253);
  facts->MoveVisible(0, 2);
  EXPECT_EQ(order(), "B1 C1 A1 ");
  facts->MoveVisible(2, 0);
  EXPECT_EQ(order(), "A1 B1 C1 ");
  EXPECT_EQ(error_of([&] { facts->Find("D1")->set_position(4); }), 252);
  facts->Find("D1")->set_position(3);
  EXPECT_EQ(order(), "A1 B1 C1 D1 ");
  EXPECT_EQ(error_of([&] { facts->MoveVisible(0, 4); }), 252);
}

TEST_F(ViewTest, UsedFactsAcrossTwoViews) {
  load_small();
  add_t();
  make_slice();
  make_view();
  view2 = std::make_unique<TZervaView>(nullptr);
  view2->set_slice(slice.get());
  view2->get_facts()->Add("S", "")->set_visible(true);
  view->set_active(true);
  view2->set_active(true);
  KVOLAP::FactSet& set = *slice->slice(true)->slice->factset();
  const int s = cube->get_facts()->Find("S")->no();
  const int t = cube->get_facts()->Find("T")->no();
  ASSERT_GE(t, 0);
  EXPECT_NE(set.use_count(s), 0);
  EXPECT_EQ(set.use_count(t), 0);
  fact("T")->set_visible(true);
  EXPECT_NE(set.use_count(t), 0);
  fact("S")->set_visible(false);
  EXPECT_NE(set.use_count(s), 0);  // the second view still shows it
  view2->set_active(false);
  EXPECT_EQ(set.use_count(s), 0);
  fact("T")->set_visible(false);
  EXPECT_EQ(set.use_count(t), 0);
  // Only an active view can show an inactive fact's absence: showing one is refused.
  cube->get_facts()->AddFormula("U", "SUM($self, V)");
  view->get_facts()->Add("U", "");
  EXPECT_EQ(error_of([&] { fact("U")->set_visible(true); }), 255);
}

// An active fact the view hides, and one a formula names, are served when a
// cell or a formula reads them, with no internal error.
TEST_F(ViewTest, HiddenAndFormulaFactsAreServedOnDemand) {
  load_small();
  add_t();
  cube->get_facts()->AddFormula("U", "SUM($self, V)");
  make_slice();
  make_view();
  view->set_active(true);
  KVOLAP::FactSet& set = *slice->slice(true)->slice->factset();
  ASSERT_FALSE(set.contains(static_cast<unsigned>(fact("T")->no())));
  EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(fact("T")).value, 1.0);
  EXPECT_EQ(TViewCell(view.get(), 2, 3).get_display_text(fact("T")), "31.00");

  TCubeFact* u = cube->get_facts()->Find("U", true);
  ASSERT_FALSE(set.contains(static_cast<unsigned>(u->no())));
  TCalcFormula formula(cube->get_calc_context(), "U * 2");
  const KVOLAP::DPoint root(KVOLAP::Group{&main(), -1, 0});
  EXPECT_EQ(formula.Eval(root).value, 62.0);
  EXPECT_EQ(formula.Eval(root).value, 62.0);
}

TEST_F(ViewTest, CellsGiveValuesAndStatusTexts) {
  load_small();
  make_slice();
  make_view();
  fact("S")->set_scalefactor(10);
  view->set_active(true);
  // Row a0, column b0: 1; a2 x b1 has no record.
  EXPECT_EQ(TViewCell(view.get(), 0, 0).get_value(fact("S")).value, 10.0);
  EXPECT_EQ(TViewCell(view.get(), 1, 2).get_value(fact("S")).get_status(), cscNoDataPoint);
  EXPECT_EQ(TViewCell(view.get(), 1, 2).get_display_text(fact("S")), "");
  EXPECT_EQ(TViewCell(view.get(), 2, 3).get_display_text(fact("S")), "310.00");
  EXPECT_EQ(error_of([&] { TViewCell(view.get(), 0, 0).get_value(nullptr); }), 21);
  EXPECT_FALSE(TViewCell(view.get(), 3, 0).IsValidCoordinates());
  EXPECT_NE(error_of([&] { TViewCell(view.get(), 3, 0).get_value(fact("S")); }), 0);
  TZervaView other(nullptr);
  TViewFact* foreign = other.get_facts()->Add("S", "");
  EXPECT_EQ(error_of([&] { TViewCell(view.get(), 0, 0).get_value(foreign); }), 25);
  EXPECT_FALSE(TViewCell(view.get(), 0, 0) == TViewCell(&other, 0, 0));
  EXPECT_TRUE(TViewCell(view.get(), 0, 0) == TViewCell(view.get(), 0, 0));
}

// Minimum and maximum facts over records whose A x B keys repeat along C,
// which the slice leaves out: the cells show the extremes of the records,
// never of sums over each key, whether the cube pre-groups or not.
TEST_F(ViewTest, ExtremeFactsFoldTheRecordsOfAKey) {
  const std::vector<Row> data = {{0, 0, 0, -5}, {0, 0, 1, -7}, {0, 0, 2, 3}, {0, 1, 0, 4},
                                 {0, 1, 1, 6},  {1, 0, 0, -1}, {1, 0, 2, -2}, {1, 1, 1, 9}};
  for (const bool pregrouping : {true, false}) {
    SCOPED_TRACE(pregrouping ? "pre-grouped" : "not pre-grouped");
    view.reset();
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    cube->set_pregrouping(pregrouping);
    load(data);
    cube->get_facts()->AddFormula("Lo", "MIN($self, V)");
    cube->get_facts()->AddFormula("Hi", "MAX($self, V)");
    slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    TViewFact* lo = view->get_facts()->Add("Lo", "");
    TViewFact* hi = view->get_facts()->Add("Hi", "");
    lo->set_visible(true);
    hi->set_visible(true);
    view->set_active(true);
    // Rows a0 a1 total, columns b0 b1 total.
    const double minima[3][3] = {{-7, 4, -7}, {-2, 9, -2}, {-7, 4, -7}};
    const double maxima[3][3] = {{3, 6, 6}, {-1, 9, 9}, {3, 9, 9}};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(TViewCell(view.get(), column, row).get_value(lo).value, minima[row][column])
            << "row " << row << " column " << column;
        EXPECT_EQ(TViewCell(view.get(), column, row).get_value(hi).value, maxima[row][column])
            << "row " << row << " column " << column;
      }
  }
}

// Every cell of a random view, read through TViewCell, against the engine
// cell and a direct group-by with totals.
TEST_F(ViewTest, RandomViewCellsMatchEngineAndGroupBy) {
  std::mt19937 random(7);
  std::vector<Row> data;
  for (int i = 0; i < 300; ++i)
    data.push_back({static_cast<int>(random() % 5), static_cast<int>(random() % 4), static_cast<int>(random() % 3),
                    static_cast<int>(random() % 100)});
  load(data);
  slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  slice->get_dims()->Add("A", da_vertical, -1);
  slice->get_dims()->Add("C", da_vertical, -1);
  slice->get_dims()->Add("B", da_horizontal, -1);
  make_view();
  view->set_active(true);
  const int v = fact("S")->no();
  int checked = 0;
  for (int r = 0; r < rows()->get_length(); ++r) {
    TViewAxisSection row(rows(), r);
    for (int c = 0; c < cols()->get_length(); ++c) {
      TViewAxisSection col(cols(), c);
      double expected = 0;
      bool any = false;
      for (const Row& x : data) {
        const int rl = row.get_drill_down_level();
        if (rl >= 0 && "a" + std::to_string(x.a) != std::string(row.get_display_text(0))) continue;
        if (rl >= 1 && "c" + std::to_string(x.c) != std::string(row.get_display_text(1))) continue;
        if (col.get_drill_down_level() >= 0 && "b" + std::to_string(x.b) != std::string(col.get_display_text(0)))
          continue;
        expected += x.v;
        any = true;
      }
      const double got = TViewCell(view.get(), c, r).get_value(fact("S")).value;
      const double raw = KVOLAP::View::Cell(engine(), c, r).value(v);
      if (any) {
        EXPECT_EQ(got, expected) << r << "," << c;
      } else {
        EXPECT_TRUE(std::isnan(got));
      }
      EXPECT_TRUE(got == raw || (std::isnan(got) && std::isnan(raw)));
      ++checked;
    }
  }
  EXPECT_EQ(checked, rows()->get_length() * cols()->get_length());
}

// The statistics of a random view, read twice through TViewCell, against the
// engine computing each cell on its own (the same statistic registered
// without a cache). The view's statistics are kept once computed: the level
// caches and the level-at-once statistics serve them.
TEST_F(ViewTest, RandomViewStatisticsMatchTheirCellByCellValues) {
  struct Statistic {
    const char* formula;
    std::uint8_t code;
    std::uint32_t level;
  };
  const Statistic statistics[] = {
      {"AVG(S, $cubeleaf)", KVOLAP::kModAvg, KVOLAP::kCountRecords},
      {"MIN(S, $cubeleaf)", KVOLAP::kModMin, KVOLAP::kCountRecords},
      {"MAX(S, $cubeleaf)", KVOLAP::kModMax, KVOLAP::kCountRecords},
      {"STDDEV(S, $cubeleaf)", KVOLAP::kModStdDev, KVOLAP::kCountRecords},
      {"MIN(S, $leaf)", KVOLAP::kModMin, KVOLAP::kCountLeaves},
      {"AVG(S, $child)", KVOLAP::kModAvg, KVOLAP::kCountChildren},
      {"SUM(S, $leaf)", KVOLAP::kModSum, KVOLAP::kCountLeaves},
  };
  for (const unsigned seed : {3u, 11u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<Row> data;
    for (int i = 0; i < 400; ++i)
      data.push_back({static_cast<int>(random() % 6), static_cast<int>(random() % 5),
                      static_cast<int>(random() % 4), static_cast<int>(random() % 201) - 100});
    view.reset();
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    load(data);
    for (std::size_t i = 0; i < std::size(statistics); ++i)
      cube->get_facts()->AddFormula(AnsiString("F" + std::to_string(i)), statistics[i].formula);
    slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("C", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    make_view();
    for (std::size_t i = 0; i < std::size(statistics); ++i)
      view->get_facts()->Add(AnsiString("F" + std::to_string(i)), "")->set_visible(true);
    view->set_active(true);
    KVOLAP::FactsRegistry& registry = *cube->engine_holder().registry;
    const auto source = static_cast<unsigned>(cube->get_facts()->Find("S", true)->no());
    for (std::size_t i = 0; i < std::size(statistics); ++i) {
      SCOPED_TRACE(statistics[i].formula);
      TViewFact* shown = fact(AnsiString("F" + std::to_string(i)).c_str());
      EXPECT_TRUE(registry.fact(shown->no())->flags() & KVOLAP::kFactCached);
      const int alone = registry.add_modified_fact(source, statistics[i].code, statistics[i].level)->number();
      slice->slice(true)->slice->factset()->use_fact(static_cast<unsigned>(alone), true);
      for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < rows()->get_length(); ++r)
          for (int c = 0; c < cols()->get_length(); ++c) {
            const double got = TViewCell(view.get(), c, r).get_value(shown).value;
            // A place without records shows the no-data value through a view cell.
            const KVOLAP::View::Cell cell(engine(), c, r);
            const double expected = cell.point.group < 0 ? KVOLAP::not_computed_value() : cell.value(alone);
            EXPECT_TRUE(std::memcmp(&got, &expected, sizeof got) == 0)
                << "pass " << pass << " cell " << r << "," << c << ": " << got << " against " << expected;
          }
    }
  }
}

TEST_F(ViewTest, OlderStreamsGiveWidthsAndDrillLevels) {
  load_small();
  make_slice();
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);  // rows A, C
  make_view();
  // No stored vertical level: an older view shows the first level.
  read_view("  VSize = 2\n  HSize = 1\n  DefaultFactFormat = 'x'\n  SuppressRows = True\n");
  EXPECT_EQ(rows()->get_max_width(), 2);
  EXPECT_EQ(cols()->get_max_width(), 1);
  EXPECT_EQ(rows()->get_roll_up_level(), -2);
  view->set_active(true);
  EXPECT_EQ(rows()->get_drill_down_level(), 0);
  EXPECT_EQ(rows()->get_length(), 4);  // a0 a1 a2, total
}

TEST_F(ViewTest, OlderStreamsStoredDrillLevelsByNumber) {
  load_small();
  make_slice();
  slice->get_dims()->Find("A")->MoveTo(da_horizontal, -1);
  slice->get_dims()->Find("C")->MoveTo(da_horizontal, -1);  // columns of width 3, no rows
  make_view();
  struct Case {
    const char* stored;
    int drill_down;
  };
  const Case cases[] = {{"HDrillDownLevel = 2", 1}, {"HDrillDownLevel = 3", 2}, {"HDrillDownLevel = 4", 2},
                        {"HDrillDownLevel = 0", 2}, {"HDrillDownLevel = -7", 2}};
  for (const Case& c : cases) {
    cols()->set_drill_down_level(0);
    read_view(std::string("  ") + c.stored + "\n");
    EXPECT_EQ(cols()->get_drill_down_level(), c.drill_down) << c.stored;
    // An axis narrower than the level asked for shows its deepest level.
    EXPECT_EQ(rows()->get_roll_up_level(), -1) << c.stored;
  }
  // A view of this release keeps what it read.
  cols()->set_drill_down_level(0);
  read_view("  RVer = '2.0.0.01'\n  HDrillDownLevel = 2\n");
  EXPECT_EQ(cols()->get_drill_down_level(), 0);
}

TEST_F(ViewTest, OlderStreamsShowEveryFactTheyDoNotHide) {
  load_small();
  make_slice();
  add_t();
  make_view();
  const char* facts =
      "  Facts = <\n    item\n      FieldName = 'S'\n    end\n"
      "    item\n      FieldName = 'T'\n      Visible = False\n    end>\n";
  read_view(facts);
  EXPECT_TRUE(fact("S")->get_visible());
  EXPECT_FALSE(fact("T")->get_visible());
  read_view(std::string("  RVer = '2.0.0.03'\n") + facts);
  EXPECT_FALSE(fact("S")->get_visible());
  EXPECT_FALSE(fact("T")->get_visible());
}

// A grid of one view whose columns repeat per visible fact.
class SmallGrid final : public TCellGrid {
 public:
  explicit SmallGrid(TZervaView* view) : view_(view) {}
  virtual ~SmallGrid() = default;
  TZervaView* CreateView() override { return view_; }
  int get_axis_length(int axis) override {
    const int facts = std::max(1, view_->get_facts()->visible_count());
    return axis == 0 ? view_->get_horizontal_axis()->get_length() * facts : view_->get_vertical_axis()->get_length();
  }

 private:
  TZervaView* view_;
};

TEST_F(ViewTest, GridCellsMapColumnsToViewColumnsAndFacts) {
  load_small();
  make_slice();
  add_t();
  make_view();
  fact("T")->set_visible(true);
  view->set_active(true);
  SmallGrid grid(view.get());
  TGridCell cell(&grid, 5, 1);  // view column 2, fact T
  EXPECT_EQ(cell.get_view_col(), 2);
  EXPECT_EQ(cell.get_fact(), fact("T"));
  EXPECT_EQ(TGridCell(&grid, TViewCell(view.get(), 2, 1), fact("T")).column(), 5);
  EXPECT_EQ(cell.get_value().value, 12.0);
  EXPECT_EQ(error_of([&] { TGridCell(&grid, -1, 0).get_fact(); }), 261);
  EXPECT_EQ(error_of([&] { TGridCell(&grid, 6, 0).get_fact(); }), 261);
  fact("T")->set_visible(false);
  EXPECT_EQ(error_of([&] { TGridCell(&grid, TViewCell(view.get(), 0, 0), fact("T")); }), 254);
  fact("S")->set_visible(false);
  EXPECT_EQ(error_of([&] { TGridCell(&grid, 0, 0).get_fact(); }), 265);
}

TEST_F(ViewTest, GridCellsReferToTheirGridWeakly) {
  load_small();
  make_slice();
  add_t();
  make_view();
  view->set_active(true);
  SmallGrid other(view.get());
  auto grid = std::make_unique<SmallGrid>(view.get());
  const TGridCell cell(grid.get(), 0, 1);
  const TGridCell copy = cell;
  EXPECT_TRUE(copy == cell);
  EXPECT_FALSE(TGridCell(&other, 0, 1) == cell);  // equal address, another grid
  EXPECT_EQ(cell.get_datapoint().get_category(), cell.get_cell_type());
  grid.reset();
  EXPECT_THROW(copy.get_fact(), EDeletedObject);
  EXPECT_THROW(copy.IsValidCoordinates(), EDeletedObject);
  EXPECT_FALSE(copy == cell);
}

}  // namespace
