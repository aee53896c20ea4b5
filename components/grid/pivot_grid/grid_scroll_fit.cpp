/*
 * Walks back from the last cell while whole cells fit, and resets a bar's page before its maximum
 * can fall below it.
 */
#include "components/grid/pivot_grid/grid_scroll_fit.h"

#include <algorithm>

#include "platform/controls/scroll_bar.h"

int fit_first_cell(int first, int edge, const TFitAxis& axis) {
  if (axis.count <= 0) return first;
  if (first >= axis.count) {
    first = axis.count - 1;
    edge = axis.extent(first);
  }
  if (edge == 0) return first;
  int room = axis.visible_extent - edge;
  while (room > 0 && first > 0) {
    // With 40 pixels of room and cells of 20 plus a 1 pixel line, one cell is taken (19 left) and
    // the next refused (-2). A cell leaving exactly 0 is refused too.
    room -= axis.extent(first - 1) + axis.line_width;
    if (room <= 0) break;
    --first;
  }
  return first;
}

void set_bar_range(TScrollBar* bar, int count, int page) {
  int max = std::max(0, count - 1);
  if (max < page || max == 0) {
    bar->SetPageSize(0);
    max = 0;
    page = 0;
  } else if (bar->PageSize() > max) {
    bar->SetPageSize(0);
  }
  bar->SetMax(max);
  bar->SetPageSize(page);
  bar->SetLargeChange(0);
  bar->SetEnabled(max != 0);
}
