#include <gtest/gtest.h>

#include <cstdlib>

#include "grid_fixture.h"
#include "platform/graphics/color.h"

namespace {

class GridPaintTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    surface = window_dc::surface_of(form);
    pump();
  }
  // The pixel at a client point of the grid, as the colour it was painted in.
  uint32_t pixel(int x, int y) const { return surface->At(x, y); }
  // The buffer holds 0xRRGGBB, a COLORREF 0xBBGGRR.
  static uint32_t rgb(TColor c) {
    COLORREF v = ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }

  std::shared_ptr<TPixelBuffer> surface;
};

TEST_F(GridPaintTest, AHugeTablePaintsOnlyTheCellsOnScreenWithTheDescendantsWidths) {
  grid->SetRowCount(1000000);
  grid->SetColCount(1000);
  grid->own_widths = {30, 100, 0, 50};
  grid->SetSelection({3, 2, 4, 3});
  focus();
  grid->painted = 0;
  surface->Log().Enabled = true;
  grid->Invalidate();
  pump();

  // The fixed column, columns 1, 3, 4, 5 and the part of 6 that shows
  // (column 2 has no width), ten rows.
  EXPECT_EQ(grid->painted, 6 * 10);
  auto text = surface->Log().FindText("3,2");
  ASSERT_EQ(text.size(), 1u);
  TRect cell = grid->CellRect(3, 2);
  EXPECT_EQ(cell, Rect(133, 50, 183, 74));
  EXPECT_EQ(surface->Log().FindText("2,2").size(), 0u);
  EXPECT_EQ(surface->Log().FindText("5,9").size(), 1u);

  EXPECT_EQ(pixel(10, 40), rgb(clBtnFace));                           // fixed column
  EXPECT_EQ(pixel(cell.Left + 40, cell.Top + 20), rgb(clHighlight));  // selected, not focused
  EXPECT_EQ(pixel(131, 10), rgb(clBlack));                            // line in the fixed row
  EXPECT_EQ(pixel(183, 100), rgb(clSilver));                          // line in the data area

  const char* shot = std::getenv("ZERVA_GRID_SNAPSHOT");
  if (shot) surface->SaveToPng(shot, Rect(0, 0, 400, 300));
}

TEST_F(GridPaintTest, TheAreaBeyondTheLastCellTakesTheGridColour) {
  grid->SetColCount(3);
  grid->SetRowCount(3);
  grid->SetColor(clYellow);
  pump();
  EXPECT_EQ(pixel(300, 10), rgb(clYellow));
  EXPECT_EQ(pixel(10, 200), rgb(clYellow));
  EXPECT_EQ(pixel(55, 15), rgb(clBtnFace));
}

}  // namespace
