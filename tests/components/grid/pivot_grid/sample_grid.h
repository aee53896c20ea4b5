// Shared fixture: the bundled sample data (data/sales.csv) in a cube, a
// slice with Region and Salesman on the rows, Year on the columns and
// Product and Month outside, and a pivot grid on a window of the headless
// screen showing the sum of Amount as "Sales". The expected sums are read
// from the file again, independently of the cube.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/custom_control.h"

struct SampleRecord {
  std::string region, product, salesman, year;
  double amount = 0;
};

class SampleGridTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The records of the sample file.
  static const std::vector<SampleRecord>& records();
  // The sum of Amount over the records that pass keep.
  template <class Keep>
  static double sum(Keep keep) {
    double total = 0;
    for (const SampleRecord& r : records())
      if (keep(r)) total += r.amount;
    return total;
  }
  // Delivers posted messages and paints what is invalid.
  static void pump();
  // The grid's text and value of a data cell.
  std::string text(int col, int row) const;
  double value(int col, int row) const;
  // The member text of a section at a level of a view axis.
  std::string member(TDimAxis axis, int section, int level) const;
  // Every data cell of the grid (one visible fact) equals the sum of the
  // records of its members that keep passes; reports the first mismatches.
  void expect_cells_match_the_file(const std::function<bool(const SampleRecord&)>& keep = nullptr) const;
  // The title item of a dimension.
  TDimFilterItem* title(const char* dim) const;

  std::unique_ptr<TZervaCube> cube;
  std::unique_ptr<TZervaSlice> slice;
  std::unique_ptr<TCustomControl> form;  // owns the grid
  TZervaGrid* grid = nullptr;
};
