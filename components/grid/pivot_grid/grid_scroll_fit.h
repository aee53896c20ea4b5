// Two routines that keep the pivot grid's data area and its scroll bars in
// step: the first visible cell that leaves no empty band after the last cell
// of an axis, and the range of a scroll bar for a number of cells.
#pragma once

#include <functional>

class TScrollBar;

// One axis of the data area as the fitting sees it.
struct TFitAxis {
  int count = 0;           // cells on the axis
  int line_width = 0;      // the grid line after each cell
  int visible_extent = 0;  // pixels the axis shows
  std::function<int(int)> extent;  // pixels of one cell
};

// The first visible cell that shows the last cell completely with as many
// cells before it as fit. edge is where the last cell ends on screen (0 when
// it is not on screen: first stays). A first past the last cell starts from
// the last cell.
int fit_first_cell(int first, int edge, const TFitAxis& axis);

// Sets bar's range for count cells of which page are visible: Max count - 1,
// PageSize page, no large change; a bar with nothing to scroll (one cell, or
// fewer cells than the page) gets 0 and 0 and is disabled.
void set_bar_range(TScrollBar* bar, int count, int page);
