// TZCustomGrid: drawing geometry, hit tests and screen rectangles. Every
// walk covers the fixed cells and the cells on screen only, so the cost
// does not grow with the number of rows or columns.
#include <algorithm>
#include <cstdint>

#include "components/grid/base_grid/zcustom_grid.h"
#include "platform/controls/window_system.h"

void TZCustomGrid::CalcFixedInfo(TZGridDrawInfo& info) {
  auto fixed = [this](TZGridAxisDrawInfo& axis, bool line, int fixed_count, int first, int count,
                      TZGetExtentsFunc extent) {
    // Lines take room on an axis when either the fixed or the scrolling cells have them, so both
    // parts share one line width.
    axis.EffectiveLineWidth = line ? grid_line_width_ : 0;
    axis.FixedCellCount = fixed_count;
    axis.FirstGridCell = first;
    axis.GridCellCount = count;
    axis.GetExtent = extent;
    // Summed in 64 bits and capped at half the int range, so that very large extents cannot
    // overflow the int field.
    long long boundary = 0;
    for (int i = 0; i < fixed_count; ++i) boundary += (this->*extent)(i) + axis.EffectiveLineWidth;
    axis.FixedBoundary = static_cast<int>(std::min<long long>(boundary, INT32_MAX / 2));
  };
  fixed(info.Horz, options_.Contains(goFixedVertLine) || options_.Contains(goVertLine), fixed_cols_,
        top_left_.X, col_count_, &TZCustomGrid::get_col_width_prv);
  fixed(info.Vert, options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine), fixed_rows_,
        top_left_.Y, row_count_, &TZCustomGrid::get_row_height_prv);
}

// Needs FixedBoundary and FirstGridCell from CalcFixedInfo. With a fixed boundary of 65, an extent
// of 200 and cells of 64 plus a line of 1, the ends are 130, 195 and 260. The third cell is cut,
// so GridBoundary is 200, FullVisBoundary is 195 and LastFullVisibleCell is the second scrolling
// cell.
void TZCustomGrid::calc_axis(TZGridAxisDrawInfo& axis, int extent) {
  axis.GridExtent = extent;
  axis.GridBoundary = axis.FixedBoundary;
  axis.FullVisBoundary = axis.FixedBoundary;
  // Stays at the first scrolling cell even when that cell does not fit; FullVisBoundary then
  // equals FixedBoundary.
  axis.LastFullVisibleCell = axis.FirstGridCell;
  long long boundary = axis.FixedBoundary;
  for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
    boundary += (this->*axis.GetExtent)(i) + axis.EffectiveLineWidth;
    // A cell still counts as fully visible when only the line after it falls outside the client
    // area.
    if (boundary > static_cast<long long>(extent) + axis.EffectiveLineWidth) {
      axis.GridBoundary = extent;
      return;
    }
    axis.GridBoundary = static_cast<int>(boundary);
    axis.LastFullVisibleCell = i;
    axis.FullVisBoundary = axis.GridBoundary;
  }
}

void TZCustomGrid::CalcDrawInfoXY(TZGridDrawInfo& info, int width, int height) {
  CalcFixedInfo(info);
  calc_axis(info.Horz, width);
  calc_axis(info.Vert, height);
}

void TZCustomGrid::CalcDrawInfo(TZGridDrawInfo& info) {
  CalcDrawInfoXY(info, ClientWidth(), ClientHeight());
}

// The line after a cell belongs to that cell. The walk does not stop at the client area's edge, so
// a point beyond it can yield a cell that is off screen; MouseMove checks for this itself.
TZGridCoord TZCustomGrid::CalcCoordFromPoint(int x, int y, const TZGridDrawInfo& info) {
  auto find = [this](const TZGridAxisDrawInfo& axis, int n) {
    int start, stop;
    long long line;
    if (n < axis.FixedBoundary) {
      start = 0;
      stop = axis.FixedCellCount;
      line = 0;
    } else {
      start = axis.FirstGridCell;
      stop = axis.GridCellCount;
      line = axis.FixedBoundary;
    }
    for (int i = start; i < stop; ++i) {
      line += (this->*axis.GetExtent)(i) + axis.EffectiveLineWidth;
      if (n < line) return i;
    }
    return -1;
  };
  return {find(info.Horz, x), find(info.Vert, y)};
}

TZGridCoord TZCustomGrid::MouseCoord(int x, int y) {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  TZGridCoord c = CalcCoordFromPoint(x, y, info);
  if (c.X == -1 || c.Y == -1) return {-1, -1};
  return c;
}

// Walks back from coord, taking room from the far edge. With an extent of 200, a line of 1, a
// fixed boundary of 65 and cells of 64, coord 10 leaves 136, cell 9 leaves 71 and cell 8 leaves 6,
// which is below 65, so the result is 9. A coord too large to fit is returned unchanged.
TZGridCoord TZCustomGrid::CalcMaxTopLeft(const TZGridCoord& coord, const TZGridDrawInfo& info) {
  auto max_cell = [this](const TZGridAxisDrawInfo& axis, int start) {
    int result = start;
    long long line = static_cast<long long>(axis.GridExtent) + axis.EffectiveLineWidth;
    for (int i = start; i >= axis.FixedCellCount; --i) {
      int extent = (this->*axis.GetExtent)(i);
      if (extent <= 0) continue;  // hidden cells take no room
      line -= extent + axis.EffectiveLineWidth;
      if (line < axis.FixedBoundary) break;
      result = i;
    }
    return result;
  };
  return {max_cell(info.Horz, coord.X), max_cell(info.Vert, coord.Y)};
}

TRect TZCustomGrid::GridRectToScreenRect(const TZGridRect& rect, bool include_line) {
  TRect result;
  if (rect.Left > rect.Right || rect.Top > rect.Bottom) return result;
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  // The cell after the last full one may be partly visible, so only a range that starts beyond it
  // is rejected here.
  if (rect.Left > info.Horz.LastFullVisibleCell + 1 || rect.Top > info.Vert.LastFullVisibleCell + 1)
    return result;

  // Pixel position of the start of cell `line` (0 when it lies off screen).
  auto line_pos = [this](const TZGridAxisDrawInfo& axis, int line) {
    long long pos = 0;
    int start = 0;
    if (line >= axis.FixedCellCount) {
      if (line >= axis.FirstGridCell) pos = axis.FixedBoundary;
      start = axis.FirstGridCell;
    }
    for (int i = start; i < line; ++i) {
      pos += (this->*axis.GetExtent)(i) + axis.EffectiveLineWidth;
      // The callers below read 0 as off screen, although cell 0 also starts there.
      if (pos > axis.GridExtent) return 0;
    }
    return static_cast<int>(pos);
  };
  auto calc = [&](const TZGridAxisDrawInfo& axis, int lo, int hi, int& out_lo, int& out_hi) {
    // A range that begins among the cells scrolled out is cut to the first one shown, or is empty
    // when it ends among them too.
    if (lo >= axis.FixedCellCount && lo < axis.FirstGridCell) {
      if (hi < axis.FirstGridCell) return false;
      lo = axis.FirstGridCell;
    }
    if (hi > axis.LastFullVisibleCell) {
      hi = axis.LastFullVisibleCell;
      // Takes in the partly visible cell after the last full one, and steps back when that cell
      // would start off screen.
      if (hi < axis.GridCellCount - 1) ++hi;
      if (line_pos(axis, hi) == 0) --hi;
    }
    out_lo = line_pos(axis, lo);
    out_hi = line_pos(axis, hi);
    // Either the range ends at cell 0 or its end has no position on screen; the extent of the
    // first cell then gives the far edge.
    if (out_hi == 0)
      out_hi = out_lo + (this->*axis.GetExtent)(lo);
    else
      out_hi += (this->*axis.GetExtent)(hi);
    // The clip comes before the line is added, so with include_line the result may pass the client
    // edge by one line width.
    out_hi = std::min(out_hi, axis.GridExtent);
    if (include_line) out_hi += axis.EffectiveLineWidth;
    return true;
  };
  TRect r;
  if (!calc(info.Horz, rect.Left, rect.Right, r.Left, r.Right)) return result;
  if (!calc(info.Vert, rect.Top, rect.Bottom, r.Top, r.Bottom)) return result;
  if (col_count_ == 1 && col_offset_ != 0) {
    // The only column starts col_offset_ pixels left of the client area.
    r.Left = 0;
    r.Right = std::min(info.Horz.GridExtent, GetColWidths(0) - col_offset_);
    if (include_line) r.Right += info.Horz.EffectiveLineWidth;
  }
  return r;
}

TRect TZCustomGrid::CellRect(int col, int row) {
  return BoxRect(col, row, col, row);
}

// The corners may come in either order; they are sorted first because GridRectToScreenRect returns
// an empty rectangle for a reversed range.
TRect TZCustomGrid::BoxRect(int left, int top, int right, int bottom) {
  return GridRectToScreenRect(
      {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)},
      false);
}

// ---- invalidation

void TZCustomGrid::InvalidateGrid() {
  Invalidate();
}

void TZCustomGrid::InvalidateRect(const TZGridRect& rect) {
  if (!HandleAllocated()) return;
  // The lines after the cells are included, so they are repainted along with the cells.
  TRect r = GridRectToScreenRect(rect, true);
  if (!r.IsEmpty()) ::InvalidateRect(Handle(), &r, FALSE);
}

void TZCustomGrid::InvalidateCell(int col, int row) {
  InvalidateRect({col, row, col, row});
}
void TZCustomGrid::InvalidateCol(int col) {
  InvalidateRect({col, 0, col, row_count_ - 1});
}
void TZCustomGrid::InvalidateRow(int row) {
  InvalidateRect({0, row, col_count_ - 1, row});
}

namespace {

// Adds the parts of a outside b (up to four bands) to out.
int subtract_rect(const TRect& a, const TRect& b, TRect* out) {
  // The top and bottom bands take the full width of a, and the side bands only the height of the
  // overlap, so no two overlap. Cutting (0, 0, 60, 100) from (0, 0, 100, 100) leaves the single
  // band (60, 0, 100, 100).
  TRect c = IntersectRect(a, b);
  if (c.IsEmpty()) {
    if (a.IsEmpty()) return 0;
    out[0] = a;
    return 1;
  }
  int n = 0;
  if (c.Top > a.Top) out[n++] = Rect(a.Left, a.Top, a.Right, c.Top);
  if (c.Bottom < a.Bottom) out[n++] = Rect(a.Left, c.Bottom, a.Right, a.Bottom);
  if (c.Left > a.Left) out[n++] = Rect(a.Left, c.Top, c.Left, c.Bottom);
  if (c.Right < a.Right) out[n++] = Rect(c.Right, c.Top, a.Right, c.Bottom);
  return n;
}

}  // namespace

// Call this after the selection has changed: the new cells come from Selection(), and both
// rectangles use the present scroll position. Only the areas covered by one of the two are
// repainted, which spares cells that stay selected.
void TZCustomGrid::selection_moved(const TZGridRect& old_sel) {
  if (!HandleAllocated()) return;
  TRect old_rect = GridRectToScreenRect(old_sel, true);
  TRect new_rect = GridRectToScreenRect(Selection(), true);
  if (old_rect == new_rect) return;
  // Room for four bands from each of the two subtractions.
  TRect parts[8];
  int n = subtract_rect(old_rect, new_rect, parts);
  n += subtract_rect(new_rect, old_rect, parts + n);
  for (int i = 0; i < n; ++i) ::InvalidateRect(Handle(), &parts[i], FALSE);
}
