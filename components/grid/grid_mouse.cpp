// Mouse, keyboard, sizing and pivoting by drag and drop in the pivot grid.
#include "components/grid/zerva_grid.h"

#include "components/grid/dim_filter_item.h"
#include "components/grid/grid_drag_object.h"

bool TZervaGrid::mouse_down(TControl*, TMouseButton, TShiftState, int, int) { return false; }

bool TZervaGrid::mouse_move(TControl*, TShiftState, int, int) { return false; }

bool TZervaGrid::mouse_up(TControl*, TMouseButton, TShiftState, int, int) { return false; }

// The current cell is passed, not the mouse position. An unassigned event is skipped.
void TZervaGrid::do_datacell_click(bool dbl) {
  const TFactCellEvent& event = dbl ? OnFactCellDblClick : OnFactCellClick;
  if (event) event(this, get_current_cell());
}

// Click and double click have separate events, and only the one that matches dbl is raised.
void TZervaGrid::do_dimtitle_click(TViewDim* dim, bool dbl) {
  const TDimTitleEvent& event = dbl ? OnDimTitleDblClick : OnDimTitleClick;
  if (event) event(this, dim);
}

bool TZervaGrid::do_dimtitle_mousedown(TViewDim*, TMouseButton, TShiftState, int, int) { return false; }

// The grid owns the drag object and the caller gets a borrowed pointer. Starting another drag
// replaces the object, which destroys the former one and leaves earlier pointers to it dangling.
void TZervaGrid::start_permutate(TDimFilterItem* item, TDragObject*& drag_object) {
  drag_object_ = std::make_unique<TZervaDragObject>(item);
  drag_object = drag_object_.get();
}

bool TZervaGrid::can_permutate(TDimFilterItem*, TObject*, int, int) { return false; }

void TZervaGrid::make_permutation(TDimFilterItem*, TObject*, int, int) {}

void TZervaGrid::end_permutate(TDimFilterItem*) {}

void TZervaGrid::TakeFocus() {}
