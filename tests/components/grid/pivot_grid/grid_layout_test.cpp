// Frames, layout, column widths and title positions of the pivot grid.
#include <climits>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/dim_scroller.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "platform/classes/string_list.h"
#include "pivot_fixture.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/snapshot.h"
#include "platform/rtl/exception.h"

namespace {

class GridLayoutTest : public PivotTest {
 protected:
  const TFrameRects& frames() { return grid->CalcFrames(); }
  int client_width() { return grid->ClientRect().Width(); }
  int value_height() { return grid->get_element(veDimValue)->get_height(); }
  TDimFilterItem* title(const char* dim) {
    return static_cast<TGridDim*>(grid->get_view()->get_dims()->Find(dim, true))->get_control();
  }
};

TEST_F(GridLayoutTest, TitleAndOutsideBarFrames) {
  const int w = client_width();
  EXPECT_EQ(frames()[gfTitle], Rect(0, 0, w, 20));  // 8-point font: 11 + 8 + 1
  EXPECT_EQ(frames()[gfOutsideBar], Rect(0, 21, w, 41));
  // Without vertical dimensions the vertical strip is absent and the data
  // area starts at the client's left edge.
  EXPECT_EQ(frames()[gfVertAxis], kNoFrame);
  EXPECT_EQ(frames()[gfVertCells], kNoFrame);
  EXPECT_EQ(frames()[gfDataArea].Left, 0);
  EXPECT_TRUE(frames().is_actual());

  grid->get_title_settings()->set_visible(false);
  EXPECT_EQ(frames()[gfTitle], kNoFrame);
  EXPECT_EQ(frames()[gfOutsideBar].Top, 0);
}

TEST_F(GridLayoutTest, ActiveViewFramesFollowTheAxes) {
  make_grid_view();
  grid->set_active(true);
  const TFrameRects& f = frames();
  // One row of column headers under the title row of B; A's strip at the left.
  EXPECT_EQ(f[gfHorzCells].Top, f[gfHorzAxis].Top + grid->get_element(veDimTitle)->get_height());
  EXPECT_EQ(f[gfHorzCells].Bottom, f[gfHorzAxis].Bottom);  // no facts heading with one fact
  EXPECT_EQ(f[gfFactsHeading], kNoFrame);
  EXPECT_EQ(f[gfDataArea].Left, f[gfVertAxis].Right + 1);
  EXPECT_EQ(f[gfDataArea].Top, f[gfHorzAxis].Bottom + 1);
  // Rows: a0 a1 a2 and the total; columns: b0 b1 and the total.
  TGridAxis* v = grid->get_axis(da_vertical);
  TGridAxis* h = grid->get_axis(da_horizontal);
  EXPECT_EQ(v->get_length(), 4);
  EXPECT_EQ(h->get_length(), 3);
  EXPECT_EQ(f[gfVertCells].Height(), 4 * value_height());
  EXPECT_EQ(f[gfHorzCells].Right, f[gfHorzCells].Left + h->GetDistance(0, 3));
  EXPECT_EQ(f[gfDataCells].Right, f[gfHorzCells].Right);
  EXPECT_EQ(f[gfDataCells].Bottom, f[gfVertCells].Bottom);
  // The data area lies over frame 6 with the counts of the axes.
  TOLAPDataGrid* area = grid->data_area();
  EXPECT_TRUE(area->Visible());
  EXPECT_EQ(area->BoundsRect(), f[gfDataArea]);
  EXPECT_EQ(area->ColCount(), 3);
  EXPECT_EQ(area->RowCount(), 4);

  // The highest frame wins: the facts heading over the header, the footer
  // over the data area.
  grid->get_facts_heading()->set_always_visible(true);
  grid->get_footer()->get_text()->Add("Footer line");
  grid->get_footer()->set_visible(true);
  const TRect& heading = frames()[gfFactsHeading];
  ASSERT_NE(heading, kNoFrame);
  EXPECT_EQ(frames().frame_at(Point(heading.Left + 2, heading.Top + 2)), gfFactsHeading);
  const TRect& footer = frames()[gfFooter];
  ASSERT_NE(footer, kNoFrame);
  EXPECT_EQ(footer.Bottom, grid->ClientRect().Bottom);
  EXPECT_EQ(frames()[gfDataArea].Bottom, footer.Top - grid->vbar_width());
  EXPECT_EQ(frames().frame_at(Point(footer.Left + 50, footer.Top + 2)), gfFooter);
}

TEST_F(GridLayoutTest, NarrowClientWidensToTheMinimum) {
  make_grid_view();
  grid->SetBounds(0, 0, 60, 300);  // raised to the minimum
  grid->set_active(true);
  slice->get_dims()->Find("B", true)->set_axis(da_vertical);  // a second row level needs more
  const TFrameRects& f = frames();
  const TPoint min = grid->get_min_size();
  ASSERT_GT(min.x, grid->ClientRect().Width());
  EXPECT_EQ(min.x, 2 * grid->hbar_height() + f[gfVertAxis].Right + 1);
  for (int id : {int(gfTitle), int(gfOutsideBar)}) EXPECT_EQ(f[id].Right, min.x) << id;
  EXPECT_EQ(f[gfHorzAxis].Right, min.x - grid->hbar_height() - 1);
  EXPECT_EQ(f[gfDataArea].Right, min.x - grid->hbar_height());  // measured from the widened edge
  // A resize is raised to the minimum.
  int w = 10, h = 10;
  EXPECT_TRUE(grid->CanResize(w, h));
  EXPECT_EQ(w, min.x);
  EXPECT_EQ(h, min.y);
}

TEST_F(GridLayoutTest, LayoutInsideAnUpdateIsDeferredAndReplayedOnce) {
  make_grid_view();
  grid->set_active(true);
  int fired = 0;
  grid->OnLayoutChanged = TNotifyEvent([&](TObject*) { ++fired; });
  grid->LayoutChanged(0);  // nothing asked: no event
  EXPECT_EQ(fired, 0);

  grid->begin_update();
  EXPECT_FALSE(grid->UpdateLayout(false));
  grid->LayoutChanged(0x10);
  grid->LayoutChanged(0x20);
  EXPECT_EQ(fired, 0);
  grid->end_update();
  EXPECT_EQ(fired, 1);

  grid->LayoutChanged(0x01);
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(grid->UpdateLayout(false));
  EXPECT_THROW(grid->InvalidateFrame(11), EAssertionFailed);
}

// With the grid's view inactive, the application filters the slice and
// applies the filter; the grid's OnLayoutChanged frees or deletes the grid's
// view meanwhile. That ends the grid's handling of the change alone: the
// slice the filter serves is there and active, and the filter is applied.
TEST_F(GridLayoutTest, ApplyingAFilterGoesOnWhenTheGridsHandlerFreesItsView) {
  make_grid_view();
  for (const bool use_delete : {false, true}) {
    SCOPED_TRACE(use_delete ? "delete" : "Free");
    make_slice();
    slice->set_active(true);
    grid->get_view()->set_slice(slice.get());
    ASSERT_FALSE(grid->get_view()->get_active());
    int fired = 0;
    grid->OnLayoutChanged = TNotifyEvent([&](TObject*) {
      if (fired++ != 0) return;
      if (use_delete)
        delete grid->get_view();
      else
        grid->get_view()->Free();
    });
    const TCubeDim* a = dim("A");
    TDimsFilter* filter = slice->GetDimensionsFilter();
    filter->FilterValue(a, Variant(std::string("a1")), true);
    EXPECT_NO_THROW(filter->Apply());
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(slice->get_active());
    EXPECT_TRUE(filter->HasFilter(a));
  }
}

TEST_F(GridLayoutTest, OneVisibleFactIsAtLeastTheWidestColumn) {
  make_grid_view();
  grid->set_active(true);
  EXPECT_GE(grid->GetColWidth(0), 64);
  EXPECT_EQ(grid->widest_column(), std::max(64, gfact("S")->get_width()));
  EXPECT_EQ(grid->get_axis(da_horizontal)->GetCellSize(1), grid->GetColWidth(1) + 1);
}

TEST_F(GridLayoutTest, LongTextsWidenTheirColumn) {
  make_grid_view();
  gfact("S")->set_scalefactor(1e9);  // 31,000,000,000.00 and the like
  grid->set_active(true);
  TCanvas* canvas = grid->Canvas();
  canvas->SetFont(grid->get_element(veDimValue)->get_font());
  const int text = canvas->TextWidth("31,000,000,000.00");
  EXPECT_GE(gfact("S")->get_estimated_width(), text + 6);
  EXPECT_GE(grid->GetColWidth(2), text + 6);  // the column shows the whole text
}

TEST_F(GridLayoutTest, FactsNarrowerThanTheTotalsTextShareItsWidth) {
  make_grid_view();
  cube->get_facts()->AddFormula("T", "SUM($self, V)");
  cube->get_facts()->AddFormula("U", "SUM($self, V)");
  TGridFacts* facts = grid->get_view()->get_facts();
  facts->Add("T", "")->set_visible(true);
  facts->Add("U", "")->set_visible(true);
  grid->get_element(veDimValue)->get_font()->SetSize(48);  // a totals text wider than three columns
  grid->set_active(true);
  int sum = 0;
  for (const char* name : {"S", "T", "U"}) sum += gfact(name)->get_width();
  TCanvas* canvas = grid->Canvas();
  canvas->SetFont(grid->get_element(veDimValue)->get_font());
  EXPECT_EQ(sum, canvas->TextWidth(grid->GetTotalsString()) + 8);
  EXPECT_GT(gfact("U")->get_width(), gfact("S")->get_width());  // the last changed takes the rest
  // With several facts a column is its fact's own width.
  EXPECT_EQ(grid->GetColWidth(0), gfact("S")->get_width());
}

TEST_F(GridLayoutTest, VerticalLevelsFitTheirValuesAndGlyphs) {
  make_grid_view();
  slice->get_dims()->Find("B", true)->set_axis(da_vertical);
  grid->set_active(true);
  const std::vector<int>& widths = grid->vdim_widths();
  ASSERT_EQ(widths.size(), 2u);
  TCanvas* canvas = grid->Canvas();
  canvas->SetFont(grid->get_element(veDimValue)->get_font());
  const int totals = canvas->TextWidth(grid->GetTotalsString()) + 8;
  // Values "a0" .. and "b0" .. are narrower than the totals text; the level
  // with a deeper one after it has room for a button glyph.
  EXPECT_EQ(widths[1], std::max(totals, title("B")->get_title_width(true)));
  EXPECT_GE(widths[0], canvas->TextWidth("a0") + 8 + 10 + 5);
  // A user width is kept even when the values are wider.
  title("A")->set_user_width(12);
  grid->update_field_widths();
  EXPECT_EQ(grid->vdim_widths()[0], 12);
}

TEST_F(GridLayoutTest, TitleItemsSitOnTheirBarsAndScroll) {
  make_grid_view();
  grid->set_active(true);
  const TFrameRects& f = frames();
  EXPECT_EQ(title("C")->BoundsRect().TopLeft(), f[gfOutsideBar].TopLeft());
  EXPECT_EQ(title("B")->BoundsRect().TopLeft(), f[gfHorzAxis].TopLeft());
  EXPECT_EQ(title("A")->Left(), f[gfVertAxis].Left);
  EXPECT_EQ(title("A")->Top(), f[gfDataArea].Top - grid->get_element(veDimTitle)->get_height());
  EXPECT_EQ(title("A")->Width(), grid->get_axis(da_vertical)->GetLevelSize(0));

  // AllowDimOutside off: outside titles are hidden.
  grid->set_dim_outside(false);
  EXPECT_FALSE(title("C")->Visible());
  grid->set_dim_outside(true);
  EXPECT_TRUE(title("C")->Visible());
}

// The application's code that placing a title calls takes the first
// vertical dimension out of the slice: the levels after it move up, and the
// placing goes on over the levels still there, without an error.
TEST_F(GridLayoutTest, TitlesArePlacedWhenAPlacingTakesAVerticalDimensionAway) {
  make_grid_view();
  slice->get_dims()->Find("B", true)->set_axis(da_vertical);
  TDimFilterItem* a = title("A");
  a->SetBounds(0, 0, 1, 1);  // so that placing it moves it
  const TWndMethod own = a->WindowProc();
  bool taken = false;
  a->SetWindowProc(TWndMethod([&](TMessage& m) {
    own(m);
    if (!std::exchange(taken, true)) delete slice->get_dims()->Find("A", true);
  }));
  EXPECT_NO_THROW(grid->UpdateFieldPositions());
  ASSERT_TRUE(taken);
  grid->UpdateFieldPositions();
  EXPECT_TRUE(title("B")->Visible());
  EXPECT_EQ(title("B")->Left(), frames()[gfVertAxis].Left);
}

TEST_F(GridLayoutTest, ScrollerPositionHidesLeadingHorizontalTitles) {
  load({{0, 0, 0, 1}, {1, 1, 1, 2}});
  make_slice();
  slice->get_dims()->Find("A", true)->set_axis(da_horizontal);
  slice->get_dims()->Find("C", true)->set_axis(da_horizontal);
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  view->get_facts()->Add("S", "")->set_visible(true);
  grid->SetBounds(0, 0, 120, 300);  // the three titles do not fit
  grid->set_active(true);
  dim_scroller_t* scroller = grid->dim_scroller(da_horizontal, false);
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(scroller->Visible());
  EXPECT_EQ(scroller->BoundsRect().Right, frames()[gfHorzAxis].Right);
  scroller->ClickButton(btNext);  // the scroller's clicks move the titles
  scroller->ClickButton(btNext);
  ASSERT_EQ(scroller->Position(), 2);
  TGridDims* dims = view->get_dims();
  auto item = [&](int i) { return static_cast<TGridDim*>(dims->GetDim(da_horizontal, i))->get_control(); };
  EXPECT_FALSE(item(0)->Visible());
  EXPECT_FALSE(item(1)->Visible());
  EXPECT_TRUE(item(2)->Visible());
  EXPECT_EQ(item(2)->Left(), frames()[gfHorzAxis].Left);

  // Wide enough again: the scroller goes and the titles come back.
  grid->SetBounds(0, 0, 600, 300);
  EXPECT_FALSE(scroller->Visible());
  EXPECT_EQ(scroller->Position(), 0);
  EXPECT_TRUE(item(0)->Visible());
}

TEST_F(GridLayoutTest, ScrollBarsMirrorTheDataArea) {
  load({{0, 0, 0, 1}, {1, 1, 1, 2}, {2, 0, 0, 3}, {3, 1, 1, 4}, {4, 0, 1, 5}, {5, 1, 0, 6}});
  make_slice();
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  view->get_facts()->Add("S", "")->set_visible(true);
  grid->SetBounds(0, 0, 400, 150);  // a few rows of seven
  grid->set_active(true);
  TScrollBar* bar = grid->scroll_bar(true);
  TOLAPDataGrid* area = grid->data_area();
  EXPECT_EQ(bar->Max(), 6);
  EXPECT_EQ(bar->PageSize(), area->VisibleRowCount());
  EXPECT_TRUE(bar->Enabled());
  EXPECT_FALSE(grid->scroll_bar(false)->Enabled());  // three columns fit

  grid->get_axis(da_vertical)->set_first_cell(2);
  EXPECT_EQ(area->TopRow(), 2);
  EXPECT_EQ(bar->Position(), 2);
  // The row headers follow the data.
  EXPECT_EQ(grid->get_axis(da_vertical)->first_cell(), 2);
  EXPECT_THROW(grid->get_axis(da_vertical)->set_first_cell(7), EOLAPOutOfRange);

  // Scrolled to the end, then made taller: no empty band after the last row.
  bar->Scroll(scBottom);
  grid->SetBounds(0, 0, 400, 400);
  EXPECT_EQ(area->TopRow(), 0);
}

TEST_F(GridLayoutTest, AutoSizeFollowsAPivot) {
  make_grid_view();
  grid->get_title_settings()->set_text("Sales");  // the answer then depends on the layout only
  grid->set_active(true);
  grid->SetAutoSize(true);
  auto proposed = [&] {
    int w = grid->Width(), h = grid->Height();
    EXPECT_TRUE(grid->CanAutoSize(w, h));
    return w;
  };
  const int before = grid->Width();
  EXPECT_EQ(before, proposed());
  // C joins B on the columns: twice as many columns, a wider grid.
  slice->get_dims()->Find("C", true)->set_axis(da_horizontal);
  EXPECT_GT(grid->Width(), before);
  EXPECT_EQ(grid->Width(), proposed());
  slice->get_dims()->Find("C", true)->set_axis(da_outside);
  EXPECT_EQ(grid->Width(), before);
  // Without a title the width only grows to what the layout needs: layouts
  // repeated over the same content leave it where it is.
  grid->get_title_settings()->set_text("");
  const int untitled = grid->Width();
  grid->UpdateLayout(false);
  grid->UpdateLayout(false);
  EXPECT_EQ(grid->Width(), untitled);
}

// Stored sizes near the ends of the int range: the grid lays itself out,
// paints and answers hit tests with every frame inside a sane range.
struct HugeStoredSize {
  const char* name;
  std::function<void(TZervaGrid*)> store;
};

void PrintTo(const HugeStoredSize& c, std::ostream* os) { *os << c.name; }

class GridHugeStoredSizes : public GridLayoutTest, public ::testing::WithParamInterface<HugeStoredSize> {};

TEST_P(GridHugeStoredSizes, LayOutPaintAndHitTestInRange) {
  make_grid_view();
  grid->set_active(true);
  GetParam().store(grid);
  grid->UpdateFieldAppearance();
  const TFrameRects& f = frames();
  const int limit = 8 * kMaxElementHeight;
  for (int id = 0; id < kFrameCount; ++id) {
    SCOPED_TRACE(id);
    for (int edge : {f[id].Left, f[id].Top, f[id].Right, f[id].Bottom}) {
      EXPECT_GE(edge, -1);
      EXPECT_LE(edge, limit);
    }
  }
  // The title items (the filter bar's controls) stay as tall as an element
  // may be, and side by side within the grid's range.
  TGridDims* dims = grid->get_view()->get_dims();
  for (int i = 0; i < dims->Count(); ++i) {
    const TDimFilterItem* item = dims->Items(i)->get_control();
    SCOPED_TRACE(item->get_text().c_str());
    EXPECT_LE(item->Height(), kMaxElementHeight);
    EXPECT_LE(int64_t{item->Left()} + item->Width(), kMaxGridExtent);
  }
  const std::string shot = ::testing::TempDir() + "grid_huge_" + GetParam().name + ".png";
  SnapshotPng(grid, shot.c_str());
  for (int y = 0; y < grid->Height(); y += 17) grid->CalcGridState(Point(40, y));
  // The exports take the stored sizes too.
  for (TOLAPReportType type : {rtHTML, rtXLS}) {
    const std::string page = ::testing::TempDir() + "grid_huge_" + GetParam().name + ".html";
    EXPECT_EQ(grid->Report(page.c_str(), "", type), 1);
    std::remove(page.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, GridHugeStoredSizes,
    ::testing::Values(
        HugeStoredSize{"FooterHeight",
                       [](TZervaGrid* g) {
                         g->get_footer()->set_visible(true);
                         g->get_footer()->set_height_prop(INT_MAX);
                       }},
        HugeStoredSize{"HeaderHeightAboveTitle",
                       [](TZervaGrid* g) {
                         g->get_header()->set_visible(true);
                         g->get_header()->SetAboveTitle(true);
                         g->get_header()->set_height_prop(INT_MAX);
                       }},
        HugeStoredSize{"ValueFontHeight", [](TZervaGrid* g) { g->get_element(veDimValue)->get_font()->SetHeight(-200000000); }},
        HugeStoredSize{"ValueFontHeightNearIntMin",
                       [](TZervaGrid* g) { g->get_element(veDimValue)->get_font()->SetHeight(-2147483000); }},
        HugeStoredSize{"TitleFontHeightIntMin", [](TZervaGrid* g) { g->get_title_settings()->get_font()->SetHeight(INT_MIN); }},
        HugeStoredSize{"ValueFontHeightIntMin", [](TZervaGrid* g) { g->get_element(veDimValue)->get_font()->SetHeight(INT_MIN); }},
        HugeStoredSize{"ValueFontHeightIntMax", [](TZervaGrid* g) { g->get_element(veDimValue)->get_font()->SetHeight(INT_MAX); }},
        HugeStoredSize{"DimTitleFontHeight", [](TZervaGrid* g) { g->get_element(veDimTitle)->get_font()->SetHeight(-200000000); }},
        HugeStoredSize{"DimTitleFontHeightNearIntMin",
                       [](TZervaGrid* g) { g->get_element(veDimTitle)->get_font()->SetHeight(-2147483000); }},
        HugeStoredSize{"InactiveDimTitleFontHeightIntMin",
                       [](TZervaGrid* g) { g->get_element(veDimTitleInactive)->get_font()->SetHeight(INT_MIN); }},
        HugeStoredSize{"FactMinWidthsNearTheLimit",
                       [](TZervaGrid* g) {
                         TCubeFacts* cube_facts = g->get_view()->get_slice()->get_cube()->get_facts();
                         cube_facts->activate(cube_facts->AddFormula("T", "SUM($self, V)"));
                         TGridFacts* facts = g->get_view()->get_facts();
                         facts->Add("T", "")->set_visible(true);
                         for (int i = 0; i < facts->Count(); ++i)
                           static_cast<TGridFact*>(facts->Items(i))->set_min_width(0x7FFFFFF7);
                       }}),
    [](const ::testing::TestParamInfo<HugeStoredSize>& c) { return std::string(c.param.name); });

}  // namespace
