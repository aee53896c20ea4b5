// What the pivot grid's draw-cell cache reads of the grid: the extent of
// the table, the cells in view, and each cell's text and look.
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/fact_styler.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_stylesheet.h"

// The view matches its slice only once the slice's chain delivered: while
// it holds a change (dimensions moved, a call out in the middle), the view's
// axes still stand for the slice's dimensions as they were.
bool TZervaGrid::view_chain_updating() const {
  if (!view_) return false;
  if (view_->chain().update_count() > 0) return true;
  TZervaSlice* slice = view_->get_slice();
  return slice && slice->chain().update_count() > 0;
}

bool TZervaGrid::cells_ready() {
  TGridView* view = get_view();
  return HandleAllocated() && view->get_active() && view->get_facts()->visible_count() > 0;
}

int TZervaGrid::cells_count(TDimAxis axis) { return get_axis(axis)->get_length(); }

int TZervaGrid::cells_first(TDimAxis axis) { return get_axis(axis)->first_cell(); }

int TZervaGrid::cells_visible(TDimAxis axis) {
  return axis == da_horizontal ? data_area_->VisibleColCount() : data_area_->VisibleRowCount();
}

bool TZervaGrid::cell_look(int col, int row, const TZervaStyle*& style, AnsiString& text) {
  const TGridCell cell(this, col, row);
  if (!cell.IsValidCoordinates()) return false;
  TViewFact* fact = cell.get_fact();
  const TViewCell view_cell = cell.view_cell();
  // One value and one style per cell: the text is what get_display_text
  // would give, without computing the style twice.
  const TCalcResult result = view_cell.get_value(fact);
  const TZervaStyle& look = fact->get_style(view_cell.get_datapoint());
  const TZervaStylesheet* sheet = fact->get_effective_stylesheet();
  const TCalcStatusCode status = result.get_status();
  text = status != cscOK ? sheet->get_status_texts().get_status_text(status)
                         : StyledCellText(sheet->get_status_texts(), look, result.value);
  style = &look;
  return true;
}

int TZervaGrid::cell_estimate(int col) {
  TGridFact* fact = GetFactAtNdx(col);
  return fact ? fact->get_estimated_width() : 0;
}

void TZervaGrid::set_cell_estimate(int col, int width) {
  if (TGridFact* fact = GetFactAtNdx(col)) fact->set_estimated_width(width);
}
