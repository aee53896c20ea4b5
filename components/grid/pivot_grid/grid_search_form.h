// TfrmGridSearchDimValue: the value search dialog of a pivot grid. Each
// search step is the grid's locate_dim_value; the dialog remembers the
// dimension searched last. The grid owns it (made on first use) and is the
// parent window of its window.
#pragma once

#include "components/grid/pivot_grid/dim_value_search.h"

class TZervaGrid;

class TfrmGridSearchDimValue : public TfrmSearchDimValue {
  ZERVA_CLASS(TfrmGridSearchDimValue, TfrmSearchDimValue)
  explicit TfrmGridSearchDimValue(TZervaGrid* grid);

  TZervaGrid* grid() const { return grid_; }
  // The dimension searched last; null before a search or when it died.
  TViewDim* last_dim() const { return last_dim_.peek(); }

 protected:
  bool do_search(TSearchDimOptions& options) override;

 private:
  TZervaGrid* grid_;
  WRefPassive::TWeakRefBase<TViewDim> last_dim_;
};
