// What the pivot grid's data area shows against its view: the posted
// messages pumped, the grid painted from scratch with the drawing log on,
// then its data area's columns and rows compared with the view's (sections
// times visible facts) and the text painted in each data cell in view
// compared with the cell's TGridCell text. Header-only, for the pivot grid
// tests and the randomized operations test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/view_cell.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/draw_log.h"
#include "platform/graphics/pixel_buffer.h"

namespace painted_cells {

inline void pump() {
  while (DispatchPostedMessage()) {
  }
  PaintInvalidWindows();
}

// Paints the grid from scratch into surface with its drawing log on.
inline void repaint_recorded(TZervaGrid* grid, TPixelBuffer& surface) {
  surface.Log().Clear();
  surface.Log().Enabled = true;
  grid->Invalidate();
  grid->data_area()->Invalidate();
  PaintInvalidWindows();
  surface.Log().Enabled = false;
}

// The texts painted in the data area's cells by one full repaint of the
// grid on top-level window form, by (column, row).
inline std::map<std::pair<int, int>, std::string> paint(TZervaGrid* grid, TControl* form) {
  pump();
  std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(form);
  repaint_recorded(grid, *surface);
  TOLAPDataGrid* area = grid->data_area();
  const TPoint origin = area->ClientToScreen(TPoint{0, 0});
  const TPoint top = form->ClientToScreen(TPoint{0, 0});
  const TPoint at{origin.x - top.x, origin.y - top.y};
  std::map<std::pair<int, int>, std::string> texts;
  if (!area->Visible()) return texts;
  // The cells in view, whole or cut by the edge; the rectangle of a cell
  // beyond the edge is empty or starts again at the area's left or top.
  int left = -1;
  for (int c = area->LeftCol(); c < area->ColCount(); ++c) {
    const TRect cell = area->CellRect(c, area->TopRow());
    if (cell.IsEmpty() || cell.Left <= left) break;
    left = cell.Left;
    int upper = -1;
    for (int r = area->TopRow(); r < area->RowCount(); ++r) {
      const TRect rect = area->CellRect(c, r);
      if (rect.IsEmpty() || rect.Top <= upper) break;
      upper = rect.Top;
      texts[{c, r}] = "";
    }
  }
  for (const TDrawOp& op : surface->Log().Ops()) {
    // Drawn by a control whose client lies where the data area's does, and
    // seen: a control of no size draws nothing.
    if (op.Kind != TDrawOpKind::Text || op.Origin.x != at.x || op.Origin.y != at.y || op.ClipBox.IsEmpty()) continue;
    // The cell the text lies in (inset 3, 2; aligned left or right): a cell
    // cut by the area's right or bottom edge keeps its left and top, and its
    // column's width.
    int col = -1, row = -1;
    for (const auto& [key, text] : texts) {
      const TRect rect = area->CellRect(key.first, key.second);
      if (op.Rect.Top - 2 == rect.Top && op.Rect.Left >= rect.Left + 3 &&
          op.Rect.Left < rect.Left + grid->GetColWidth(key.first)) {
        col = key.first;
        row = key.second;
        break;
      }
    }
    if (col < 0) {
      ADD_FAILURE() << "text '" << op.Text.c_str() << "' painted outside the data cells at " << op.Rect.Left << ","
                    << op.Rect.Top;
      continue;
    }
    texts[{col, row}] = op.Text.c_str();
  }
  return texts;
}

// The grid painted against its view; where tells the caller's step. The
// number of data cells compared that show a text.
inline int expect_grid_shows_view(TZervaGrid* grid, TControl* form, const std::string& where) {
  const std::map<std::pair<int, int>, std::string> texts = paint(grid, form);
  TGridView* view = grid->get_view();
  TOLAPDataGrid* area = grid->data_area();
  if (!view->get_active()) {
    EXPECT_FALSE(area->Visible()) << where;
    return 0;
  }
  // A view column takes one grid column per visible fact, one when all are hidden.
  const int facts = view->get_facts()->visible_count();
  const int columns = view->get_horizontal_axis()->get_length() * std::max(facts, 1);
  const int rows = view->get_vertical_axis()->get_length();
  EXPECT_EQ(grid->get_axis(da_horizontal)->get_length(), columns) << where;
  EXPECT_EQ(grid->get_axis(da_vertical)->get_length(), rows) << where;
  if (columns == 0 || rows == 0) return 0;
  EXPECT_EQ(area->ColCount(), columns) << where;
  EXPECT_EQ(area->RowCount(), rows) << where;
  if (area->ColCount() != columns || area->RowCount() != rows) return 0;
  int shown = 0;
  for (const auto& [key, text] : texts) {
    const std::string want = facts == 0 ? std::string() : std::string(TGridCell(grid, key.first, key.second).get_display_text().c_str());
    EXPECT_EQ(text, want) << where << ": data cell " << key.first << ", " << key.second;
    shown += !text.empty();
  }
  return shown;
}

}  // namespace painted_cells
