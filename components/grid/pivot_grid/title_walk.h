// Walks over the grid's titles for work that calls code able to free any of
// them, their dimensions, the view or the grid. The dimensions are taken
// first, and one that went before its turn is passed over (held.h); each
// title's work runs as the title's own, so that a title that goes stops its
// work there and the walk goes on. The grid's code cannot go on once the
// grid went: it ends there (EndOperation).
#pragma once

#include <cstddef>
#include <vector>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "platform/classes/held.h"

class TZervaGrid;

// Every dimension of dims, first to last (last_first: the other way).
std::vector<TGridDim*> AllDims(TGridDims* dims, bool last_first = false);
// The first count dimensions of axis, in order.
std::vector<TGridDim*> AxisDims(TGridDims* dims, TDimAxis axis, int count);

// Runs work(dim, title, index) for the title of each of dims still there at
// its turn (index: its place in dims), making a title that is missing.
template <class Work>
void ForEachTitle(const TZervaGrid* grid, const std::vector<TGridDim*>& dims, Work&& work) {
  const THeld<const TZervaGrid> held_grid(grid);
  const std::vector<THeld<TGridDim>> held(dims.begin(), dims.end());
  for (size_t i = 0; i < held.size(); ++i) {
    TGridDim* dim = held[i];
    if (!dim) continue;
    TDimFilterItem* title = dim->get_control();
    HandleFor(title, [&] { work(dim, title, i); });
    held_grid.EndIfWent();
  }
}

// Runs work on a title or the facts list as its own work: when it goes, the
// work stops there and the grid's code goes on (unless the grid went too).
template <class Work>
void TitleWork(const TZervaGrid* grid, TFilterControl* title, Work&& work) {
  const THeld<const TZervaGrid> held_grid(grid);
  HandleFor(title, work);
  held_grid.EndIfWent();
}
