// TOLAPDataGrid: the child control of the pivot grid that shows the data
// cells. Its column widths come from the grid's facts, its cells are drawn
// by the grid from the draw-cell cache, and its mouse and keyboard input is
// forwarded to the grid. The grid owns it (as owner component and parent).
#pragma once

#include "components/grid/zcustom_grid.h"

class TZervaGrid;

class TOLAPDataGrid : public TZCustomGrid {
  ZERVA_CLASS(TOLAPDataGrid, TZCustomGrid)
  explicit TOLAPDataGrid(TZervaGrid* owner);

  TZervaGrid* grid() const { return grid_; }
  // Makes the cell current (and visible).
  void MoveColRow(int col, int row, bool move_anchor, bool show) {
    TZCustomGrid::MoveColRow(col, row, move_anchor, show);
  }
  void MoveTopLeft(int left, int top) { TZCustomGrid::MoveTopLeft(left, top); }

 protected:
  void DrawCell(int col, int row, const TRect& rect, TZGridDrawState state) override;

 private:
  TZervaGrid* grid_;
};
