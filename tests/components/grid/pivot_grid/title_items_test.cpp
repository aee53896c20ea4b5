// Dimension title items and the facts list: filling a title's value list
// from the slice filter and applying it, the root and order buttons, and
// choosing and ordering facts.
#include <cstdlib>
#include <string>
#include <vector>

#include "components/cube/cube_fact.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_list.h"
#include "components/views/dims_filter.h"
#include "components/views/slice_dims.h"
#include "pivot_fixture.h"
#include "platform/controls/window_dc.h"
#include "platform/rtl/call_out.h"

using slice_test::error_of;
using slice_test::message_of;

namespace {

// Starts each test with the small cube, its slice and a view showing S, but with nothing
// activated: tests that need values call set_active themselves.
class TitleItemTest : public PivotTest {
 protected:
  void SetUp() override {
    PivotTest::SetUp();
    make_grid_view();
  }
  TGridDim* gdim(const char* name) const {
    return static_cast<TGridDim*>(grid->get_view()->get_dims()->Find(name, true));
  }
  // A fresh drop-down list of item, filled.
  TDropDownFilterList* filled(TFilterControl* item) {
    // Filling is the step that reads the filter's present state into the list, so a test calls
    // this again after each close rather than reuse the old list.
    TDropDownFilterList* list = item->create_filter_list();
    item->FillFilter(list);
    return list;
  }
  static std::vector<std::string> texts(TDropDownFilterList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->ValueCount(); ++i) out.push_back(list->Value(i).c_str());
    return out;
  }
  TFilterState state_of(const char* dim_name, int index) const {
    // The index is that of the value in the dimension, not its row in a list, so it stays valid
    // when the list is descending or leaves values out.
    return filter()->ValueStateByNdx(dim(dim_name), index);
  }
};

}  // namespace

TEST_F(TitleItemTest, InactiveSliceListsNothing) {
  TDimFilterItem* item = gdim("A")->get_control();
  TDropDownFilterList* list = filled(item);
  // The view has a slice here, but the grid was never activated, so there are no values to offer
  // and no row may map to one.
  EXPECT_EQ(list->ValueCount(), 0);
  EXPECT_TRUE(item->value_index().empty());
}

TEST_F(TitleItemTest, ListShowsTheValuesAndOkAppliesTheChecks) {
  grid->set_active(true);
  std::vector<std::string> waits;
  slice->OnActionWait = [&](TObject*, TWaitActionType type, bool start) {
    waits.push_back(std::to_string(type) + (start ? "+" : "-"));
  };
  TDimFilterItem* item = gdim("A")->get_control();
  TDropDownFilterList* list = filled(item);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"a0", "a1", "a2"}));
  EXPECT_EQ(item->value_index(), (std::vector<int>{0, 1, 2}));
  // Unchecking row 1 touches the list alone; the filter changes when CloseFilter is called with 1,
  // the OK result.
  list->Check(1, false);
  item->CloseFilter(list, 1);
  EXPECT_EQ(state_of("A", 1), fs_FilteredOut);
  EXPECT_EQ(state_of("A", 0), fs_Visible);
  EXPECT_EQ(list->ValueCount(), 0);  // the list is cleared
  // One start and one end in this order: the whole list is applied as a single filter action.
  EXPECT_EQ(waits, (std::vector<std::string>{std::to_string(wat_Filter) + "+", std::to_string(wat_Filter) + "-"}));
  EXPECT_TRUE(item->get_filtered());
}

TEST_F(TitleItemTest, DescendingListWithoutHiddenValuesKeepsTrueValueIndexes) {
  grid->set_active(true);
  // Only c1 passes C's filter: a1 (only with c0) becomes hidden for A.
  filter()->FilterValueByNdx(dim("C"), 0, true);
  filter()->Apply();
  ASSERT_EQ(state_of("A", 1), fs_Hidden);
  gdim("A")->set_descending(true);
  TDimFilterItem* item = gdim("A")->get_control();
  TDropDownFilterList* list = filled(item);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"a2", "a0"}));
  // Row 0 stands for value 2 and row 1 for value 0. Were the row taken for the value index,
  // unchecking row 0 below would filter out a0 instead of a2.
  EXPECT_EQ(item->value_index(), (std::vector<int>{2, 0}));
  list->Check(0, false);  // a2
  item->CloseFilter(list, 1);
  EXPECT_EQ(state_of("A", 2), fs_FilteredOut);
  EXPECT_NE(state_of("A", 0), fs_FilteredOut);

  grid->get_dim_filter()->set_show_hidden_values(true);
  list = filled(item);
  // With hidden values shown, a1 returns to its place in the descending order, and a2 is still
  // listed although it has just been filtered out, so it can be checked again.
  EXPECT_EQ(texts(list), (std::vector<std::string>{"a2", "a1", "a0"}));
}

TEST_F(TitleItemTest, SingleValueDimensionChoosesOneValueOrNothing) {
  slice->get_dims()->Find("B", true)->set_disallow_multiple_values(true);
  grid->set_active(true);
  TDimFilterItem* item = gdim("B")->get_control();
  TDropDownFilterList* list = filled(item);
  ASSERT_TRUE(list->DisallowMultipleChecks());
  // The states are recorded rather than assumed, because the check below is that closing with no
  // choice leaves them as they were.
  const TFilterState before[] = {state_of("B", 0), state_of("B", 1)};
  list->Check(sel_uncheck_all);
  item->CloseFilter(list, 1);  // nothing chosen: nothing applied
  EXPECT_EQ(state_of("B", 0), before[0]);
  EXPECT_EQ(state_of("B", 1), before[1]);
  list = filled(item);
  // Clearing all checks first leaves row 1 as the single choice, whichever value was checked when
  // the list was filled.
  list->Check(sel_uncheck_all);
  list->Check(1, true);
  item->CloseFilter(list, 1);
  EXPECT_EQ(state_of("B", 0), fs_FilteredOut);
  EXPECT_EQ(state_of("B", 1), fs_Visible);
}

TEST_F(TitleItemTest, AnErrorWhileApplyingLeavesTheChangesPending) {
  grid->set_active(true);
  TDimFilterItem* item = gdim("A")->get_control();
  TDropDownFilterList* list = filled(item);
  list->Check(0, false);
  slice->OnActionWait = [](TObject*, TWaitActionType, bool) { throw Exception("busy"); };
  // The exception raised by the wait event passes out of CloseFilter to the caller, and a0 must
  // still be visible afterwards.
  EXPECT_EQ(message_of([&] { item->CloseFilter(list, 1); }), "busy");
  EXPECT_EQ(state_of("A", 0), fs_Visible);  // not applied
  // The raising handler has to go before the filter is applied again below.
  slice->OnActionWait = nullptr;
  list = filled(item);  // cancels what was pending
  EXPECT_TRUE(list->Checked(0));
  // Shows that filling the list dropped the pending change: had the uncheck of a0 survived, this
  // call would filter it out.
  filter()->Apply();
  EXPECT_EQ(state_of("A", 0), fs_Visible);
}

TEST_F(TitleItemTest, ItemWithoutSliceDimensionRaises) {
  // The view accepts a dimension name that the slice lacks. The title item can be made, but both
  // filling and closing its list must raise.
  TGridDim* stray = static_cast<TGridDim*>(grid->get_view()->get_dims()->Add("Nowhere"));
  TDimFilterItem* item = stray->get_control();
  TDropDownFilterList* list = item->create_filter_list();
  EXPECT_EQ(message_of([&] { item->FillFilter(list); }), "Field has no parent.");
  EXPECT_EQ(message_of([&] { item->CloseFilter(list, 1); }), "Field has no parent.");
  // Dimensions made without a view have no grid to hold a title item, so asking for the control is
  // already an error.
  TGridDims loose(nullptr);
  TGridDim* unbound = static_cast<TGridDim*>(loose.Add("X"));
  EXPECT_EQ(error_of([&] { unbound->get_control(); }), 40);
}

TEST_F(TitleItemTest, RootButtonOnTheFirstDimensionOfEachGeometricAxis) {
  grid->set_active(true);
  struct Case {
    const char* dim;
    bool root;
    bool enabled;
  };
  // The root axis is the horizontal one.
  for (const Case& c : {Case{"A", true, true}, Case{"B", true, false}, Case{"C", false, false}}) {
    SCOPED_TRACE(c.dim);
    TDimFilterItem* item = gdim(c.dim)->get_control();
    item->UpdateProperties();
    EXPECT_NE(item->order_button(), nullptr);
    EXPECT_EQ(item->root_button() != nullptr, c.root);
    if (c.root) {
      EXPECT_EQ(item->root_button()->Enabled(), c.enabled);
    }
  }
  // Pinning the root axis removes the button from A, which could have changed the root, and leaves
  // the one on B. The items must update their properties before the buttons show this.
  slice->set_pin_root_axis(true);
  gdim("A")->get_control()->UpdateProperties();
  gdim("B")->get_control()->UpdateProperties();
  EXPECT_EQ(gdim("A")->get_control()->root_button(), nullptr);
  EXPECT_NE(gdim("B")->get_control()->root_button(), nullptr);
}

TEST_F(TitleItemTest, OrderAndRootButtonsAct) {
  grid->set_active(true);
  TDimFilterItem* a = gdim("A")->get_control();
  a->UpdateProperties();
  static_cast<TOrderButton*>(a->order_button())->DoClick();
  EXPECT_TRUE(gdim("A")->get_descending());
  // A is on the vertical axis, so its button makes that axis the root in place of the horizontal
  // one.
  static_cast<TRootButton*>(a->root_button())->DoClick();
  EXPECT_EQ(slice->get_root_axis(), da_vertical);
}

TEST_F(TitleItemTest, FactsListShowsAnInactiveFactByActivatingIt) {
  grid->set_active(true);
  TCubeFact* w = cube->get_facts()->AddFormula("W", "SUM($self, V)");
  // A negative number marks a fact that is not active in the cube. The check near the end expects
  // zero or more, which proves that choosing W activated it.
  ASSERT_LT(w->no(), 0);
  grid->get_view()->get_facts()->Add("W", "");
  TFactsListControl* facts = grid->facts_list();
  TDropDownFilterList* list = filled(facts);
  // W belongs to the view's facts already, so it is its inactive state, not a missing entry, that
  // keeps it off the list.
  EXPECT_EQ(texts(list), std::vector<std::string>{"S"});  // active facts only
  grid->get_facts_list_settings()->set_list_inactive_facts(true);
  list = filled(facts);
  ASSERT_EQ(texts(list), (std::vector<std::string>{"S", "W"}));
  EXPECT_FALSE(list->Checked(1));
  list->Check(1, true);
  facts->CloseFilter(list, 1);
  EXPECT_GE(w->no(), 0);
  EXPECT_TRUE(gfact("W")->get_visible());
  // Activating a fact from the list must not leave the grid turned off.
  EXPECT_TRUE(grid->get_active());
}

TEST_F(TitleItemTest, FactsAreReorderedOnlyWhenTheListClosesWithOk) {
  cube->get_facts()->AddFormula("W", "SUM($self, V)");
  TGridFacts* gf = grid->get_view()->get_facts();
  gf->Add("W", "")->set_visible(true);
  TFactsListControl* facts = grid->facts_list();
  TDropDownFilterList* list = filled(facts);
  ASSERT_EQ(texts(list), (std::vector<std::string>{"S", "W"}));
  // Moves row 1 to row 0 in the list. Closing with 2 instead of 1 must discard this, so the view
  // still begins with S.
  facts->MoveItem(list, 1, 0);
  facts->CloseFilter(list, 2);
  EXPECT_EQ(gf->Items(0)->FieldName(), "S");
  // The refilled list starts from the unchanged order S, W, so the same move now gives W, S once
  // it is closed with 1.
  list = filled(facts);
  facts->MoveItem(list, 1, 0);
  facts->CloseFilter(list, 1);
  EXPECT_EQ(gf->Items(0)->FieldName(), "W");
  EXPECT_EQ(gf->Items(1)->FieldName(), "S");
}

TEST_F(TitleItemTest, FactsListAppliesTheChecksOfOkWhenCodeItCallsFreesTheListsValues) {
  cube->get_facts()->AddFormula("W", "SUM($self, V)");
  grid->get_view()->get_facts()->Add("W", "");
  TFactsListControl* facts = grid->facts_list();
  TDropDownFilterList* list = filled(facts);
  ASSERT_EQ(texts(list), (std::vector<std::string>{"S", "W"}));
  list->Check(0, false);
  list->Check(1, true);
  // Code called as the first fact changes frees the values.
  g_call_outs.observer = [](void* context) {
    if (filter_list_t* values = static_cast<TDropDownFilterList*>(context)->filter_list_if_made()) values->Free();
  };
  g_call_outs.observer_context = list;
  EXPECT_NO_THROW(facts->CloseFilter(list, 1));
  // The observer is global and its context points to this test's list, so it must be removed
  // before other code calls out.
  g_call_outs.observer = nullptr;
  EXPECT_FALSE(gfact("S")->get_visible());
  EXPECT_TRUE(gfact("W")->get_visible());
}

TEST_F(TitleItemTest, BeforeOpenEventsCanRefuse) {
  TViewDim* asked = nullptr;
  grid->OnBeforeOpenFilter = [&](TObject*, TViewDim* d, bool& allow) {
    asked = d;
    allow = false;
  };
  EXPECT_FALSE(gdim("A")->get_control()->BeforeOpenFilter());
  // The event receives the view's own dimension object, not a copy or the slice's dimension, so a
  // handler can compare pointers.
  EXPECT_EQ(asked, gdim("A"));
  grid->OnBeforeOpenFacts = [](TObject*, bool& allow) { allow = false; };
  EXPECT_FALSE(grid->facts_list()->BeforeOpenFilter());
  grid->OnBeforeOpenFacts = nullptr;
  // With no handler assigned, nothing refuses and the list may open.
  EXPECT_TRUE(grid->facts_list()->BeforeOpenFilter());
}

namespace {

uint32_t rgb(TColor c) {
  // Swaps red and blue to get from the 0x00BBGGRR layout of COLORREF to the surface's 0x00RRGGBB.
  // For example 0x00332211 becomes 0x00112233; the top byte stays 0.
  COLORREF v = ColorToRGB(c);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

}  // namespace

TEST_F(TitleItemTest, TitlesArePaintedInTheStyleOfTheirState) {
  grid->set_active(true);
  grid->SetBounds(0, 0, 500, 300);
  grid->data_area()->SetVisible(false);  // placed by the layout, not here
  // The titles are stacked at tops 10, 40 and 70 and the facts list at 100. The samples at y 12,
  // 72 and 103 thus fall into A, C and the facts list.
  int top = 10;
  for (const char* name : {"A", "B", "C"}) {
    TDimFilterItem* item = gdim(name)->get_control();
    item->UpdateProperties();
    item->SetBounds(10, top, item->get_title_width(true), item->Height());
    item->UpdateSize();
    top += 30;
  }
  grid->facts_list()->UpdateProperties();
  grid->facts_list()->SetBounds(10, top, grid->facts_list()->get_title_width(true), 20);
  grid->facts_list()->UpdateSize();
  grid->facts_list()->Show();  // the layout hides it: one fact is nothing to choose from
  // Posted messages are delivered before the repaint, so that what they change is in the picture
  // that is sampled.
  while (DispatchPostedMessage()) {
  }
  grid->Invalidate();
  PaintInvalidWindows();
  // The grid sits at 0, 0 in the form and is painted on the form's surface, so grid coordinates
  // can be used there as they are.
  auto surface = window_dc::surface_of(form);
  // With the environment variable set, the picture is also saved to the path it names, for looking
  // at; the checks do not depend on it.
  if (const char* shot = std::getenv("ZERVA_TITLE_SNAPSHOT")) surface->SaveToPng(shot, Rect(0, 0, 300, 160));
  // Inside each title, left of its text: its state's background.
  EXPECT_EQ(surface->At(12, 12), rgb(grid->get_element(veDimTitle)->get_bk_color()));
  // C is outside the axes and takes the inactive title style, unlike A.
  EXPECT_EQ(surface->At(12, 72), rgb(grid->get_element(veDimTitleInactive)->get_bk_color()));
  EXPECT_EQ(surface->At(12, top + 3), rgb(grid->get_facts_list_settings()->get_bk_color()));
}

namespace {

// A grid that lets its title items show only in a band of its client area.
class TClippingGrid : public TZervaGrid {
 public:
  explicit TClippingGrid(TComponent* owner) : TZervaGrid(owner) {}
  TRect visible;  // client coordinates
  // Answers the request for the allowed rectangle itself, in screen coordinates, and sets Result
  // to 1 to mark it as answered. Other messages, and a request that brings no rectangle to fill,
  // go to the base class.
  void Dispatch(TMessage& m) override {
    if (m.Msg == OCM_GETCLIENTRECT && m.LParam) {
      const TPoint a = ClientToScreen(visible.TopLeft());
      const TPoint b = ClientToScreen(visible.BottomRight());
      *reinterpret_cast<TRect*>(m.LParam) = Rect(a.x, a.y, b.x, b.y);
      m.Result = 1;
      return;
    }
    TZervaGrid::Dispatch(m);
  }
};

}  // namespace

TEST_F(TitleItemTest, TitleOnAnAxisPaintsOnlyWhereTheGridAllows) {
  // The fixture's grid is on the same form and would otherwise paint on the surface that is
  // sampled below.
  grid->SetVisible(false);
  auto* clipping = new TClippingGrid(form);
  clipping->SetParent(form);
  clipping->SetBounds(0, 0, 400, 200);
  clipping->HandleNeeded();
  // Title A spans x 10 to 130 and the band ends at 60, so the sample at x 20 must show the title's
  // colour and the one at x 80 must not.
  clipping->visible = Rect(0, 0, 60, 200);  // the title's left part only
  clipping->get_view()->set_slice(slice.get());
  clipping->get_view()->get_facts()->Add("S", "")->set_visible(true);
  clipping->set_active(true);
  clipping->data_area()->SetVisible(false);  // placed by the layout, not here
  clipping->facts_list()->SetVisible(false);
  auto* a = static_cast<TGridDim*>(clipping->get_view()->get_dims()->Find("A", true))->get_control();
  auto* c = static_cast<TGridDim*>(clipping->get_view()->get_dims()->Find("C", true))->get_control();
  a->UpdateProperties();
  c->UpdateProperties();
  a->SetBounds(10, 10, 120, a->Height());
  c->SetBounds(10, 40, 120, c->Height());  // outside the axes: never clipped
  while (DispatchPostedMessage()) {
  }
  clipping->Invalidate();
  PaintInvalidWindows();
  auto surface = window_dc::surface_of(form);
  if (const char* shot = std::getenv("ZERVA_CLIP_SNAPSHOT")) surface->SaveToPng(shot, Rect(0, 0, 200, 80));
  const uint32_t title = rgb(clipping->get_element(veDimTitle)->get_bk_color());
  const uint32_t outside = rgb(clipping->get_element(veDimTitleInactive)->get_bk_color());
  EXPECT_EQ(surface->At(20, 12), title);
  EXPECT_NE(surface->At(80, 12), title);
  // C has the same width as A, so the same x of 80 shows that its right part is painted beyond the
  // band.
  EXPECT_EQ(surface->At(80, 42), outside);
  // The title's buttons at its right end are clipped with it.
  ASSERT_NE(a->order_button(), nullptr);
  // The button's position is taken from the control, since it depends on the title's layout; the
  // sample lies two pixels inside its corner.
  const TRect order = a->order_button()->BoundsRect();
  EXPECT_NE(surface->At(order.Left + 2, order.Top + 2), title);
}
