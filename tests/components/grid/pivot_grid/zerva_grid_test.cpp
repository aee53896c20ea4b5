// The pivot grid component: its view, totals text, accessors, errors, the
// change filter and the properties older versions stored under other names.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "components/foundation/message_catalogue.h"
#include "components/foundation/wref_component.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/views/view_cell.h"
#include "painted_cells.h"
#include "pivot_fixture.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/classes/strings.h"
#include "tests/platform/classes/text_form.h"

using slice_test::ChainRecorder;
using slice_test::error_of;
using slice_test::message_of;

namespace {

// Reads a text form into grid.
void read_form(TZervaGrid* grid, const std::string& form) { text_form::read(form, grid); }

}  // namespace

TEST_F(PivotTest, NewGridHasAnInactiveViewOwnedByIt) {
  TGridView* view = grid->get_view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Owner(), grid);
  EXPECT_EQ(view->get_client(), grid);
  EXPECT_FALSE(grid->get_active());
  EXPECT_EQ(view->get_facts()->ClassType(), TGridFacts::StaticClass());
  EXPECT_EQ(view->get_dims()->ClassType(), TGridDims::StaticClass());
  EXPECT_EQ(grid->glyphs().frame_count(), 2);
  EXPECT_FALSE(grid->glyphs().bitmap()->Empty());
}

TEST_F(PivotTest, ViewSetToNilIsFreedAndMadeAgainOnNextUse) {
  make_grid_view();
  grid->set_active(true);
  ASSERT_TRUE(grid->get_active());
  ChainRecorder seen(grid->chain());
  WRefPassive::TWeakRefBase<TWRefComponent> old(grid->get_view());
  grid->set_view(nullptr);
  EXPECT_FALSE(old.alive());
  EXPECT_EQ(seen.bits, std::vector<unsigned>{0x0FFFFFFF});
  TGridView* fresh = grid->get_view();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Owner(), grid);
  EXPECT_FALSE(fresh->get_active());
  EXPECT_EQ(fresh->get_slice(), nullptr);
}

// The view freed or deleted otherwise than by View := nil, by the
// application or by a listener of the grid told of a change: the grid
// shows a fresh view, as after View := nil, not the cells it kept of the
// one that went.
TEST_F(PivotTest, AViewThatWentIsReplacedAsByViewNil) {
  const struct {
    const char* how;
    std::function<void(TGridView*)> end;
  } ways[] = {
      {"View := nil", [&](TGridView*) { grid->set_view(nullptr); }},
      {"Free", [](TGridView* view) { view->Free(); }},
      {"delete", [](TGridView* view) { delete view; }},
      {"freed by a listener of the grid",
       [&](TGridView* view) {
         notify_listener_t listener{notify_listener_t::TChangeEvent([&view](TObject*, unsigned) {
           if (view) std::exchange(view, nullptr)->Free();
         })};
         grid->chain().add(listener);
         EXPECT_EQ(message_of([&] { grid->set_outside_bar_bk_color(clRed); }), "");
         EXPECT_EQ(view, nullptr) << "the listener was not told";
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    make_grid_view();
    grid->set_active(true);
    ASSERT_GT(painted_cells::expect_grid_shows_view(grid, form, "before"), 0);
    WRefPassive::TWeakRefBase<TWRefComponent> old(grid->get_view());
    way.end(grid->get_view());
    EXPECT_FALSE(old.alive());
    painted_cells::expect_grid_shows_view(grid, form, "after");
    EXPECT_FALSE(grid->get_active());
    EXPECT_EQ(grid->get_view()->get_slice(), nullptr);
  }
}

TEST_F(PivotTest, ViewCanOnlyBeSetToNil) {
  TGridView other(nullptr);
  EXPECT_EQ(error_of([&] { grid->set_view(&other); }), 264);
  EXPECT_EQ(message_of([&] { grid->set_view(&other); }), "The internal view object can be set only to NULL.");
  EXPECT_NE(grid->view_if_any(), &other);
}

TEST_F(PivotTest, TotalsTextIsTheUserTextOrTheCataloguesTotals) {
  EXPECT_EQ(grid->GetTotalsString(), Zervacube::LocalizeTextMessage(2411));
  EXPECT_EQ(grid->GetTotalsString(), "Totals");
  grid->set_user_total_str("Sum");
  EXPECT_EQ(grid->GetTotalsString(), "Sum");
  grid->set_user_total_str("");
  EXPECT_EQ(grid->GetTotalsString(), "Totals");
}

TEST_F(PivotTest, ElementsAndAxesByIndex) {
  EXPECT_EQ(grid->get_element(0)->type(), veDimValue);
  EXPECT_EQ(grid->get_element(3)->type(), veDimTitleDragging);
  EXPECT_EQ(grid->get_element(0), grid->get_element(0));  // made once
  EXPECT_EQ(grid->get_element(4), grid->get_dim_filter());
  EXPECT_EQ(grid->get_element(7), grid->get_title_settings());
  EXPECT_EQ(grid->get_element(9), grid->get_footer());
  for (int bad : {10, -1}) {
    EXPECT_EQ(error_of([&] { grid->get_element(bad); }), 22);
    EXPECT_EQ(message_of([&] { grid->get_element(bad); }),
              "Invalid value '" + std::to_string(bad) + "' of parameter 'index' in method get_element.");
  }
  EXPECT_EQ(grid->get_axis(da_vertical)->axis(), da_vertical);
  EXPECT_EQ(grid->get_axis(da_horizontal)->axis(), da_horizontal);
  EXPECT_EQ(message_of([&] { grid->get_axis(da_outside); }), "Only horizontal or vertical axes are allowed.");
}

TEST_F(PivotTest, FactAtColumnCountsFromTheEndForNegativeColumns) {
  EXPECT_EQ(grid->GetFactAtNdx(0), nullptr);  // no visible facts
  make_grid_view();
  TGridFacts* facts = grid->get_view()->get_facts();
  facts->Add("V", "")->set_visible(true);
  facts->Add("T", "")->set_visible(true);
  ASSERT_EQ(facts->visible_count(), 3);
  EXPECT_EQ(grid->GetFactAtNdx(0), gfact("S"));
  EXPECT_EQ(grid->GetFactAtNdx(4), gfact("V"));
  EXPECT_EQ(grid->GetFactAtNdx(-1), gfact("T"));
}

TEST_F(PivotTest, ChangesOnlyFromViewStylesheetOrGridReachClients) {
  make_grid_view();
  ChainRecorder seen(grid->chain());
  TZervaView stranger(nullptr);
  grid->on_change(&stranger, 0x100);
  EXPECT_TRUE(seen.bits.empty());
  grid->on_change(grid->get_view(), 0x100);
  grid->on_change(grid, 0x200);
  EXPECT_EQ(seen.bits, (std::vector<unsigned>{0x100, 0x200}));
}

TEST_F(PivotTest, LoadingFinishedIsPassedOnAloneOtherwiseAsAChange) {
  make_grid_view();
  ChainRecorder seen(grid->chain());
  grid->begin_update();
  grid->on_change(grid->get_view(), 0x20000);  // loading ended: handled at once
  grid->on_change(grid->get_view(), 0x20100);  // an ordinary change, deferred
  grid->end_update();
  EXPECT_EQ(seen.bits, (std::vector<unsigned>{0x20000, 0x20100, 0x20100}));
  seen.bits.clear();
  grid->begin_update();
  grid->on_change(grid->get_view(), 0x20000);
  grid->on_change(grid->get_view(), 0x100);
  grid->end_update();
  EXPECT_EQ(seen.bits.back(), 0x100u);  // the replay holds no loading bit
}

TEST_F(PivotTest, ChangesInsideAnUpdateAreReplayedOnce) {
  make_grid_view();
  ChainRecorder seen(grid->chain());
  grid->begin_update();
  grid->begin_update();
  grid->on_change(grid, 0x100);
  grid->on_change(grid, 0x200);
  grid->end_update();
  grid->end_update();
  grid->end_update();  // unbalanced: nothing
  // Each change is heard at once; the replay brings them together.
  EXPECT_EQ(seen.bits, (std::vector<unsigned>{0x100, 0x200, 0x300}));
}

TEST_F(PivotTest, ActiveViewWithoutVisibleFactsIsDeactivatedByAStructuralChange) {
  make_grid_view();
  grid->set_active(true);
  gfact("S")->set_visible(false);
  ASSERT_TRUE(grid->get_active());
  grid->on_change(grid->get_view(), 0x100);  // not structural
  EXPECT_TRUE(grid->get_active());
  grid->on_change(grid->get_view(), 0x80);
  EXPECT_FALSE(grid->get_active());
}

TEST_F(PivotTest, GridViewWithoutVisibleFactsRefusesToActivate) {
  make_grid_view();
  gfact("S")->set_visible(false);
  EXPECT_EQ(error_of([&] { grid->set_active(true); }), 265);
  EXPECT_EQ(message_of([&] { grid->set_active(true); }), "There are no visible facts in grid's view.");
  EXPECT_FALSE(grid->get_active());
  // Also where the activation drops dimensions the view had, which the grid
  // hears of first.
  TZervaSlice other(nullptr, cube.get());
  other.get_dims()->Add("A", da_vertical, -1);
  grid->get_view()->set_slice(&other);
  ASSERT_EQ(grid->get_view()->get_dims()->Count(), 3);
  EXPECT_EQ(error_of([&] { grid->set_active(true); }), 265);
  EXPECT_FALSE(grid->get_active());
  grid->get_view()->set_slice(slice.get());
}

// A move that rebuilds the slice (a dimension to or from the invisible axis)
// brings back every view that was active: the grid's view with every fact
// hidden as hiding left it, showing its empty columns, and a plain view that
// joined the slice first. A view whose listener refuses its return, with
// whatever exception, stays inactive alone, its listeners told, and the move
// stands; a listener that raises when told its view left or went stops
// nothing.
TEST_F(PivotTest, ASliceRebuildBringsBackEveryViewThatWasActive) {
  const auto library = [] { throw Exception("The chart cannot show the view."); };
  const auto runtime = [] { throw std::runtime_error("The chart cannot show the view."); };
  struct Refusal {
    const char* listener;
    bool comes_back;
    // Told of a change of the view, active or not after it.
    std::function<void(bool active)> told;
  };
  const Refusal refusals[] = {
      {"accepts", true, nullptr},
      {"accepts", true, nullptr},
      {"raises a library exception at the return", false, [&](bool active) { if (active) library(); }},
      {"raises a runtime_error at the return", false, [&](bool active) { if (active) runtime(); }},
      {"raises a bad_alloc at the return", false, [](bool active) { if (active) throw std::bad_alloc(); }},
      {"raises a runtime_error told the view left", true,
       [&, left = false](bool active) mutable {
         if (!active && !left) {
           left = true;
           runtime();
         }
       }},
      {"raises a runtime_error at the return and told the view went", false,
       [&, returned = false](bool active) mutable {
         if (!active && !returned) return;
         returned = active;
         runtime();
       }},
  };
  load_small();
  make_slice();
  TZervaView plain(nullptr);
  plain.set_slice(slice.get());
  plain.get_facts()->Add("S", "")->set_visible(true);
  plain.set_active(true);
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  view->get_facts()->Add("S", "")->set_visible(true);
  grid->set_active(true);
  gfact("S")->set_visible(false);
  ASSERT_TRUE(grid->get_active());
  // Joins last, so it comes back first; its listener is armed for the move.
  TZervaView refused(nullptr);
  refused.set_slice(slice.get());
  const std::function<void(bool)>* told = nullptr;
  notify_listener_t refuser(notify_listener_t::TChangeEvent([&](TObject*, unsigned) {
    if (told && *told) (*told)(refused.get_active());
  }));
  refused.chain().add(refuser);
  ChainRecorder heard(refused.chain());
  for (const Refusal& r : refusals) {
    const TDimAxis to = slice->get_dims()->Find("C")->get_axis() == da_invisible ? da_outside : da_invisible;
    SCOPED_TRACE("C to " + std::string(GetAxisName(to)) + ", the listener " + r.listener);
    refused.set_active(true);
    heard.bits.clear();
    told = &r.told;
    EXPECT_NO_THROW(slice->get_dims()->Find("C")->MoveTo(to, -1));
    told = nullptr;
    EXPECT_EQ(slice->get_dims()->Find("C")->get_axis(), to);
    EXPECT_TRUE(grid->get_active());
    ASSERT_TRUE(plain.get_active());
    EXPECT_EQ(refused.get_active(), r.comes_back);
    if (!r.comes_back) {
      EXPECT_NE(std::find(heard.bits.begin(), heard.bits.end(), 0x0FFFFFFFu), heard.bits.end());
    }
    EXPECT_EQ(TViewCell(&plain, 0, 0).get_value(plain.get_facts()->Find("S", true)).value, 1);  // a0, b0
    painted_cells::expect_grid_shows_view(grid, form, "after the move");
    EXPECT_TRUE(grid->data_area()->Visible());
  }
}

// Freeing a slice dimension that the grid's filter bar shows: the grid
// hears of it while the dimension is on its way out and takes it for gone,
// whether the view was never active, went with its slice or is active.
TEST_F(PivotTest, FreeingASliceDimensionTheGridShowsIsClean) {
  struct Case {
    const char* view;
    bool activate;
    bool deactivate;
  };
  const Case cases[] = {{"never active", false, false}, {"gone with its slice", true, true}, {"active", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    grid->set_view(nullptr);
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    make_grid_view();
    if (c.activate) grid->set_active(true);
    if (c.deactivate) slice->set_active(false);
    EXPECT_EQ(message_of([&] { slice->get_dims()->Find("B")->Free(); }), "");
    EXPECT_EQ(slice->get_dims()->Find("B"), nullptr);
    for (int i = 0; i < grid->get_view()->get_dims()->Count(); ++i) {
      TGridDim* dim = grid->get_view()->get_dims()->Items(i);
      EXPECT_EQ(dim->get_parent_item(), slice->get_dims()->Find(dim->FieldName())) << dim->FieldName();
    }
    slice->get_dims()->Add("B", da_horizontal, -1);
    grid->set_active(true);
    painted_cells::expect_grid_shows_view(grid, form, "B added back");
  }
}

// A listener of the view's chain or of the grid's that turns the view or
// the slice off when told of a change does so while that chain delivers,
// whose news reaches nobody: the grid shows the inactive view all the same,
// pixel for pixel as when the same change is followed by a deactivation of
// its own, refuses to report as then, and comes back when turned on.
TEST_F(PivotTest, AViewTurnedOffByAListenerLooksAsOneTurnedOffDirectly) {
  make_grid_view();
  TGridView* view = grid->get_view();
  const auto picture = [&] {
    painted_cells::pump();
    std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(form);
    painted_cells::repaint_recorded(grid, *surface);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < surface->Height(); ++y) pixels.insert(pixels.end(), surface->Row(y), surface->Row(y) + surface->Width());
    return pixels;
  };
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a filter applied",
       [&] {
         filter()->FilterValue(dim("A"), Variant(std::string("a1")), true);
         filter()->Apply();
       }},
      {"a sort", [&] { view->SortByFact(view->get_facts()->Find("S", true), da_vertical, 0); }},
  };
  const std::string report = ::testing::TempDir() + "listener_deactivation_report.csv";
  for (const Change& change : changes) {
    for (const bool slice_off : {false, true}) {
      const auto turn_off = [&] { slice_off ? slice->set_active(false) : view->set_active(false); };
      const auto start = [&] {
        grid->set_active(true);
        filter()->Reset();
        filter()->Apply();
        view->CancelFactSorting(da_vertical);
        painted_cells::pump();
      };
      start();
      change.make();
      turn_off();
      const std::vector<uint32_t> expected = picture();
      for (const bool of_grid : {false, true}) {
        SCOPED_TRACE(std::string(change.name) + ", a listener of the " + (of_grid ? "grid" : "view") + " turns the " +
                     (slice_off ? "slice" : "view") + " off");
        start();
        bool done = false;
        notify_listener_t listener{notify_listener_t::TChangeEvent([&](TObject*, unsigned) {
          if (done) return;
          done = true;
          turn_off();
        })};
        (of_grid ? grid->chain() : view->chain()).add(listener);
        change.make();
        ASSERT_TRUE(done);
        EXPECT_FALSE(view->get_active());
        EXPECT_TRUE(picture() == expected) << "the grid does not look as after a deactivation of its own";
        painted_cells::expect_grid_shows_view(grid, form, "after the change");
        EXPECT_EQ(error_code::error_of([&] { grid->Report(report.c_str(), "", rtCSV); }), 245);
        grid->set_active(true);
        painted_cells::expect_grid_shows_view(grid, form, "turned on again");
      }
    }
  }
  std::remove(report.c_str());
}

TEST_F(PivotTest, OlderFormPropertiesAreReadUnderTheirNewNames) {
  read_form(grid,
            "object G: TZervaGrid\n"
            "  FactsFilter.Caption = 'Measures'\n"
            "  FactsFilter.AllowFilter = False\n"
            "  DataFont.Name = 'Arial'\n"
            "  DimTitleBkColor = clRed\n"
            "  DimTitleFont.Name = 'Courier'\n"
            "  Title = 'Sales'\n"
            "  AllowTitle = False\n"
            "  TitleAlign = taCenter\n"
            "  DimOutsideBkColor = clYellow\n"
            "  FilterShowHiddenValues = True\n"
            "  ShowSingleFactCaption = True\n"
            "  TotalBkColor = clBlue\n"
            "end\n");
  EXPECT_EQ(grid->get_facts_list_settings()->get_caption(), "Measures");
  EXPECT_FALSE(grid->get_facts_list_settings()->get_allow_filter());
  EXPECT_EQ(grid->get_element(veDimTitle)->get_bk_color(), clRed);
  EXPECT_EQ(grid->get_facts_list_settings()->get_bk_color(), clRed);
  EXPECT_EQ(grid->get_element(veDimTitle)->get_font()->Name(), "Courier");
  EXPECT_EQ(grid->get_facts_list_settings()->get_font()->Name(), "Courier");
  EXPECT_EQ(grid->get_title_settings()->get_text(), "Sales");
  EXPECT_FALSE(grid->get_title_settings()->get_visible());
  EXPECT_EQ(grid->get_title_settings()->get_alignment(), taCenter);
  EXPECT_EQ(grid->get_outside_bar_bk_color(), clYellow);
  EXPECT_TRUE(grid->get_dim_filter()->get_show_hidden_values());
  EXPECT_TRUE(grid->get_facts_heading()->get_always_visible());
}

TEST_F(PivotTest, FormRoundTripStoresOnlyWhatDiffersFromTheDefaults) {
  grid->SetName("G1");
  grid->get_element(veDimTitle)->set_bk_color(clRed);
  grid->get_facts_heading()->get_font()->SetSize(12);
  grid->get_footer()->get_text()->Add("Footer line");
  grid->get_footer()->set_visible(true);
  grid->set_user_total_str("All");
  TMemoryStream binary;
  binary.WriteComponent(grid);
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  const std::string stored(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  EXPECT_NE(stored.find("DimTitleStyle.BkColor = clRed"), std::string::npos) << stored;
  EXPECT_NE(stored.find("FactsHeading.Font.Height"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("DimValueStyle.Font"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("DimValueStyle.BkColor"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("Footer.BkColor"), std::string::npos) << stored;  // the title's, through ParentColor
  EXPECT_EQ(stored.find("FactsList.Caption"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("TitleSettings.Text"), std::string::npos) << stored;

  auto* copy = new TZervaGrid(form);
  copy->SetParent(form);
  copy->HandleNeeded();
  read_form(copy, stored);
  EXPECT_EQ(copy->get_element(veDimTitle)->get_bk_color(), clRed);
  EXPECT_EQ(copy->get_facts_heading()->get_font()->Size(), 12);
  EXPECT_EQ(copy->get_footer()->get_text()->Strings(0), "Footer line");
  EXPECT_TRUE(copy->get_footer()->get_visible());
  EXPECT_EQ(copy->get_user_total_str(), "All");
  EXPECT_EQ(copy->get_facts_list_settings()->get_caption(), "Facts");
}

