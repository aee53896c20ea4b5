/*
 * Copies the grid's dimensions into vectors, so that a walk keeps its list whatever its work
 * changes.
 */
#include "components/grid/pivot_grid/title_walk.h"

#include <algorithm>

std::vector<TGridDim*> AllDims(TGridDims* dims, bool last_first) {
  std::vector<TGridDim*> all;
  const int count = dims->Count();
  all.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) all.push_back(dims->Items(last_first ? count - 1 - i : i));
  return all;
}

std::vector<TGridDim*> AxisDims(TGridDims* dims, TDimAxis axis, int count) {
  std::vector<TGridDim*> on_axis;
  // A negative count, cast to size_t, would ask for a huge reserve.
  on_axis.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) on_axis.push_back(static_cast<TGridDim*>(dims->GetDim(axis, i)));
  return on_axis;
}
