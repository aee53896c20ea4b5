/*
 * Looks the view axis up through the grid on each call and derives widths from it.
 */
#include "components/grid/grid_axis.h"

#include "components/grid/zerva_grid.h"

ZERVA_PUBLISHED(TGridAxis)
ZERVA_PUBLISHED(TVerticalGridAxis)
ZERVA_PUBLISHED(THorizontalGridAxis)

TViewAxis* TGridAxis::view_axis() const { return grid_->get_view()->get_axis(axis_); }

// In an active view, drill-down level 2 gives 3.
int TGridAxis::get_axis_width() const {
  TGridView* view = grid_->get_view();
  TViewAxis* axis = view->get_axis(axis_);
  return view->get_active() ? axis->get_drill_down_level() + 1 : axis->get_width();
}
