#include "components/grid/pivot_grid/grid_draw_cells_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "components/views/zerva_style.h"
#include "platform/controls/window_system.h"

namespace {

// A table of cols x rows cells; each cell's style is picked by a function of
// its address, its text is "c.r" unless a text is set.
class TFakeCells final : public TDrawCellsSource {
 public:
  TFakeCells(int cols, int rows) : cols(cols), rows(rows) {}

  bool ready = true;
  int cols, rows;
  int first_c = 0, first_r = 0;
  int visible_c = 10, visible_r = 30;
  std::map<std::pair<int, int>, std::string> texts;
  std::set<std::pair<int, int>> failing;
  std::vector<std::pair<int, int>> asked;
  std::map<int, int> estimates;
  // Distinct background colours for every cell when set, else two styles.
  bool many_styles = false;

  bool cells_ready() override { return ready; }
  int cells_count(TDimAxis axis) override { return axis == da_horizontal ? cols : rows; }
  int cells_first(TDimAxis axis) override { return axis == da_horizontal ? first_c : first_r; }
  int cells_visible(TDimAxis axis) override { return axis == da_horizontal ? visible_c : visible_r; }
  bool cell_look(int col, int row, const TZervaStyle*& style, AnsiString& text) override {
    asked.emplace_back(col, row);
    if (failing.count({col, row})) throw std::runtime_error("cell failed");
    scratch.get_bkcolor().set_value(many_styles ? TColor(row * 1000 + col) : TColor(row % 2 ? 0xFF : 0xFF00));
    scratch.get_format().set_value(std::to_string(col));  // formats differ, looks do not
    style = &scratch;
    auto it = texts.find({col, row});
    text = it != texts.end() ? it->second.c_str() : (std::to_string(col) + "." + std::to_string(row)).c_str();
    return true;
  }
  int cell_estimate(int col) override { return estimates.count(col) ? estimates[col] : 1000; }
  void set_cell_estimate(int col, int width) override { estimates[col] = width; }

 private:
  TZervaStyle scratch;
};

class DrawCellsCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { headless::reset(); }
};

TEST_F(DrawCellsCacheTest, CapacitiesArePowersOfTwoWithFloors) {
  struct Case {
    const char* name;
    int visible_c, visible_r, total;
    unsigned columns, rows;
  };
  const Case cases[] = {
      {"ten_by_thirty", 10, 30, 1000, 32, 64},
      {"forty_columns", 40, 30, 1000, 64, 64},
      {"seventy_rows", 10, 70, 1000, 32, 128},
  };
  for (const Case& c : cases) {
    TFakeCells cells(c.total, c.total);
    cells.visible_c = c.visible_c;
    cells.visible_r = c.visible_r;
    TGridDrawCellsCache cache(&cells);
    cache.update();
    EXPECT_EQ(cache.columns(), c.columns) << c.name;
    EXPECT_EQ(cache.rows(), c.rows) << c.name;
  }
}

TEST_F(DrawCellsCacheTest, SmallTableCachesOnlyItsCells) {
  TFakeCells cells(3, 2);
  TGridDrawCellsCache cache(&cells);
  cache.update();
  EXPECT_EQ(cells.asked.size(), 6u);
  ASSERT_NE(cache.find(2, 1), nullptr);
  EXPECT_EQ(cache.find(2, 1)->text, "2.1");
  EXPECT_EQ(cache.find(3, 1), nullptr);
  EXPECT_EQ(cache.find(-1, 0), nullptr);
}

TEST_F(DrawCellsCacheTest, ScrollingOneRowRefillsOnlyThatRow) {
  TFakeCells cells(100, 1000);
  TGridDrawCellsCache cache(&cells);
  cache.update();
  cells.asked.clear();
  cells.first_r = 1;  // rows 1 .. 32 are needed now; 1 .. 31 are cached
  cache.update();
  std::set<int> rows;
  for (auto& a : cells.asked) rows.insert(a.second);
  EXPECT_EQ(rows, std::set<int>{32});
  EXPECT_EQ(cells.asked.size(), 12u);  // visible columns + 2

  // Back up: row 0 was never overwritten (row 64 would have been), nothing to do.
  cells.asked.clear();
  cells.first_r = 0;
  cache.update();
  EXPECT_TRUE(cells.asked.empty());

  // 64 rows down the ring slot of row 0 holds row 64: scrolling back refills it.
  cells.first_r = 64;
  cache.update();
  cells.asked.clear();
  cells.first_r = 0;
  cache.update();
  EXPECT_EQ(cells.asked.size(), 32u * 12u);
  EXPECT_EQ(cache.find(0, 64), nullptr);
  ASSERT_NE(cache.find(0, 0), nullptr);
}

TEST_F(DrawCellsCacheTest, EqualLooksShareOneStyleWhateverTheirFormat) {
  TFakeCells cells(5, 4);
  TGridDrawCellsCache cache(&cells);
  cache.update();
  EXPECT_EQ(cache.style_count(), 2u);
  EXPECT_EQ(cache.find(0, 0)->style, cache.find(4, 2)->style);
  EXPECT_NE(cache.find(0, 0)->style, cache.find(0, 1)->style);
}

TEST_F(DrawCellsCacheTest, MoreThan2048StylesForceAFullRebuild) {
  TFakeCells cells(40, 100000);
  cells.many_styles = true;
  cells.visible_c = 38;  // 40 columns a row
  TGridDrawCellsCache cache(&cells);
  cache.update();  // 40 x 32 = 1280 styles
  cells.first_r = 32;
  cache.update();  // 2560 styles: over the limit, kept until the next update
  EXPECT_EQ(cache.style_count(), 2560u);
  cells.asked.clear();
  cells.first_r = 33;
  cache.update();
  EXPECT_EQ(cells.asked.size(), 40u * 32u);  // every visible cell again
  EXPECT_EQ(cache.style_count(), 1280u);
}

TEST_F(DrawCellsCacheTest, LongTextWidensTheEstimate) {
  TFakeCells cells(2, 1);
  cells.texts[{1, 0}] = "123,456,789,012.50";
  cells.estimates[0] = 1000;
  cells.estimates[1] = 20;
  TGridDrawCellsCache cache(&cells);
  EXPECT_TRUE(cache.update());
  EXPECT_EQ(cells.estimates[0], 1000);  // "0.0" fits
  const int grown = cells.estimates[1];
  EXPECT_GT(grown, 20);
  // Another pass with the text in place changes nothing: it fits now.
  cells.asked.clear();
  TGridDrawCellsCache again(&cells);
  EXPECT_FALSE(again.update());
  EXPECT_EQ(cells.estimates[1], grown);
}

TEST_F(DrawCellsCacheTest, FailedOrOutsideCellsHoldNothingToDraw) {
  TFakeCells cells(3, 3);
  TGridDrawCellsCache cache(&cells);
  cache.update();
  ASSERT_EQ(cache.find(1, 1)->text, "1.1");

  // The slot of (1, 1) is refilled for (1, 65) after scrolling, and that fails.
  cells.rows = 100;
  cells.failing.insert({1, 65});
  cells.first_r = 64;
  EXPECT_THROW(cache.update(), std::runtime_error);
  EXPECT_EQ(cache.find(1, 65), nullptr);
  EXPECT_EQ(cache.find(1, 1), nullptr);  // no stale text of the old cell either

  cache.clear();
  EXPECT_EQ(cache.rows(), 0u);
  EXPECT_EQ(cache.find(0, 0), nullptr);  // a capacity of 0 finds nothing

  cells.ready = false;
  EXPECT_FALSE(cache.update());
  EXPECT_EQ(cache.find(0, 0), nullptr);
}

}  // namespace
