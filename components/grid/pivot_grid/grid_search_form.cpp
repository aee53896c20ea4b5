/*
 * Forwards each search step of the dialog to the grid, provided that the dimension to search still
 * exists.
 */
#include "components/grid/pivot_grid/grid_search_form.h"

#include "components/foundation/forms/data_loader.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/view_dims.h"

namespace {
#include "stored_forms/grid_search_form_dfm.inc"
Zervautils::data_mem_storage_t grid_search_form_stored_form(k_grid_search_form, "TfrmGridSearchDimValue");
}  // namespace

TfrmGridSearchDimValue::TfrmGridSearchDimValue(TZervaGrid* grid)
    : TfrmSearchDimValue(grid, grid->HandleAllocated() ? grid->Handle() : nullptr), grid_(grid) {}

bool TfrmGridSearchDimValue::do_search(TSearchDimOptions& options) {
  // Its dimension may have gone with the grid's view meanwhile.
  TViewDim* dim = options.dim.peek();
  if (!dim) return false;
  // Stored before the search runs, so last_dim() gives this dimension also when the grid finds no
  // value.
  last_dim_ = dim;
  return grid_->locate_dim_value(options);
}

ZERVA_PUBLISHED(TfrmGridSearchDimValue)
