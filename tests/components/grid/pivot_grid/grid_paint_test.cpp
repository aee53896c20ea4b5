// Painting of the pivot grid, checked on the recorded drawing operations and
// on pixels; one small grid is compared with a reference picture.
#include <cstdlib>
#include <string>

#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "painted_cells.h"
#include "pivot_fixture.h"
#include "platform/controls/snapshot.h"
#include "platform/controls/window_dc.h"
#include "platform/graphics/gdi_const.h"
#include "platform/graphics/pixel_buffer.h"
#include "png_picture.h"

namespace {

class PivotPaintTest : public PivotTest {
 protected:
  void SetUp() override {
    PivotTest::SetUp();
    surface = window_dc::surface_of(form);
  }
  void activate(int width = 400, int height = 260) {
    make_grid_view();
    grid->SetBounds(0, 0, width, height);
    grid->set_active(true);
  }
  // Paints the grid from scratch with the recording on.
  void repaint() {
    PaintInvalidWindows();
    painted_cells::repaint_recorded(grid, *surface);
  }
  const TDrawOp* text(const char* t, size_t index = 0) {
    auto found = surface->Log().FindText(t);
    return index < found.size() ? found[index] : nullptr;
  }
  uint32_t pixel(int x, int y) const { return surface->At(x, y); }
  static uint32_t rgb(TColor c) { return PixelOf(ColorToRGB(c)); }

  std::shared_ptr<TPixelBuffer> surface;
};

TEST_F(PivotPaintTest, InactiveViewErasesTheDataFrameInTheUnusedColour) {
  grid->set_unused_data_area_color(clRed);
  repaint();
  const TRect f6 = grid->CalcFrames()[gfDataArea];
  ASSERT_FALSE(grid->data_area()->Visible());
  EXPECT_EQ(pixel(f6.Left + 20, f6.Top + 20), rgb(clRed));
  // The fill reaches one pixel beyond the frame (the headers and bars then
  // paint over that rim).
  bool filled = false;
  for (const TDrawOp& op : surface->Log().Ops())
    filled |= op.Kind == TDrawOpKind::FillRect && op.BrushColor == ColorToRGB(clRed) &&
              op.Rect == IntersectRect(Rect(f6.Left - 1, f6.Top - 1, f6.Right + 1, f6.Bottom + 1), grid->ClientRect());
  EXPECT_TRUE(filled);
}

TEST_F(PivotPaintTest, HeadersShowValuesAndTotals) {
  activate();
  repaint();
  for (const char* value : {"a0", "a1", "a2", "b0", "b1"}) EXPECT_NE(text(value), nullptr) << value;
  // A total on each axis.
  ASSERT_NE(text("Totals", 1), nullptr);
  // Row headers are top-aligned, column headers centred vertically.
  EXPECT_EQ(text("a1")->Flags & DT_VCENTER, 0u);
  EXPECT_NE(text("b1")->Flags & DT_VCENTER, 0u);
  // Data cells from the cache: S at (a1, b1) is 8, right-aligned.
  const TDrawOp* eight = text("8.00");
  ASSERT_NE(eight, nullptr);
  EXPECT_NE(eight->Flags & DT_RIGHT, 0u);
  // No help address: no corner glyph.
  EXPECT_EQ(text("i"), nullptr);

  grid->set_user_total_str("Sum");
  repaint();
  EXPECT_EQ(text("Totals"), nullptr);
  EXPECT_NE(text("Sum", 1), nullptr);
}

TEST_F(PivotPaintTest, MemberStartingLeftOfTheFirstColumnShowsALeftArrow) {
  make_grid_view();
  slice->get_dims()->Find("C", true)->set_axis(da_horizontal);
  grid->SetBounds(0, 0, 230, 260);
  grid->set_active(true);
  TGridAxis* h = grid->get_axis(da_horizontal);
  h->set_first_cell(1);  // inside b0, which spans c0, c1 and its total
  ASSERT_EQ(h->first_cell(), 1);
  repaint();
  const TDrawOp* arrow = text("3");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->FontName, "Marlett");
  // The cell of b0 starts at the header's left edge, without its left edge line.
  const TDrawOp* b0 = text("b0");
  ASSERT_NE(b0, nullptr);
  const TRect f5 = grid->CalcFrames()[gfHorzCells];
  EXPECT_GT(b0->Rect.Left, arrow->Rect.Left);  // the text follows the arrow
  EXPECT_LT(arrow->Rect.Left - f5.Left + arrow->Origin.x, 6);
  EXPECT_NE(pixel(f5.Left, f5.Top + 12), rgb(clBtnHighlight));  // no left edge line
  const int next = f5.Left + h->GetDistance(1, 3);  // b1 starts with its edge line
  EXPECT_EQ(pixel(next, f5.Top + 12), rgb(clBtnHighlight));
  // Row headers of a vertical axis scrolled the same way show an up arrow.
  EXPECT_EQ(text("5"), nullptr);
}

// Paints the grid to a PNG under the temporary folder and compares it with
// the reference picture of that name (rewritten with ZERVA_UPDATE_PICTURES).
void expect_reference_picture(TZervaGrid* grid, const std::string& name) {
  const std::string shot = ::testing::TempDir() + name;
  SnapshotPng(grid, shot.c_str());
  const std::string reference = std::string(ZERVA_TEST_DATA_DIR) + "/../tests/components/grid/pivot_grid/pictures/" + name;
  if (std::getenv("ZERVA_UPDATE_PICTURES")) SnapshotPng(grid, reference.c_str());
  TPngPicture expected, actual;
  ASSERT_TRUE(ReadPng(reference, expected)) << reference;
  ASSERT_TRUE(ReadPng(shot, actual));
  // Exact pixels: the fonts are the project's and their rendering is fixed.
  EXPECT_EQ(DifferingPixels(expected, actual), 0) << "see " << shot;
}

TEST_F(PivotPaintTest, SmallGridMatchesItsReferencePicture) {
  activate(360, 220);
  grid->get_title_settings()->set_text("S by A and B");
  expect_reference_picture(grid, "pivot_grid_small.png");
}

// An inactive view shows the facts list item: its image and caption.
TEST_F(PivotPaintTest, FactsListMatchesItsReferencePicture) {
  make_grid_view();
  grid->SetBounds(0, 0, 360, 120);
  expect_reference_picture(grid, "pivot_grid_facts_list.png");
}

}  // namespace
