// TGridAxis: one geometric axis of the pivot grid's view turned into
// pixels: levels across the axis, cells along it, the first visible cell.
// The grid owns both axes; an axis borrows the grid and reads its view
// axis afresh on every use. Main thread only.
#pragma once

#include "components/foundation/wref_objects.h"
#include "components/foundation/zerva_enums.h"

class TZervaGrid;
class TViewAxis;

class TGridAxis : public TWRefObject {
  ZERVA_CLASS(TGridAxis, TWRefObject)
  TGridAxis(TZervaGrid* grid, TDimAxis axis) : grid_(grid), axis_(axis) {}

  TZervaGrid* grid() const { return grid_; }
  TDimAxis axis() const { return axis_; }
  // The view axis of the grid's view (the view is made on first use).
  TViewAxis* view_axis() const;
  // Dimension columns of the axis: the drill-down level + 1 while the view
  // is active, else the view axis's configured width.
  int get_axis_width() const;
  // Header levels shown.
  virtual int get_width() const { return get_axis_width(); }
  int first_cell() const { return first_cell_; }

 protected:
  int first_cell_ = 0;

 private:
  TZervaGrid* grid_;
  TDimAxis axis_;
};

class TVerticalGridAxis : public TGridAxis {
  ZERVA_CLASS(TVerticalGridAxis, TGridAxis)
  explicit TVerticalGridAxis(TZervaGrid* grid) : TGridAxis(grid, da_vertical) {}
};

class THorizontalGridAxis : public TGridAxis {
  ZERVA_CLASS(THorizontalGridAxis, TGridAxis)
  explicit THorizontalGridAxis(TZervaGrid* grid) : TGridAxis(grid, da_horizontal) {}
};
