// TGridAxis: one geometric axis of the pivot grid's view turned into
// pixels: header levels across the axis, cells along it, the first visible
// cell, and the cell under a point. Along the horizontal axis each view
// section repeats once per visible fact (a grid column is a (section, fact)
// pair); along the vertical axis a grid row is a section.
//
// TGridArea answers what a grid point shows: a data cell, a header cell, a
// dimension title, a fact title or the facts list.
//
// The grid owns both axes; an axis borrows the grid and reads its view
// axis afresh on every use. Main thread only.
#pragma once

#include <cstdint>

#include "components/foundation/wref_objects.h"
#include "components/foundation/zerva_enums.h"
#include "components/grid/base_grid/grid_axis_metrics.h"
#include "components/views/view_axis.h"
#include "platform/graphics/geometry.h"

class TZervaGrid;
class TGridFact;
class TViewDim;

// What a press at a point would do.
enum TGridState : uint8_t {
  gsNone = 0,
  gsSizing = 1,      // start resizing a column or a vertical title
  gsButton = 2,      // toggle a member (expand or collapse button)
  gsScrollBack = 3,  // scroll the axis back to where a merged cell starts
};

// A header cell: its level across the axis and its cell along it; the
// empty cell is {-1, -1, da_invisible}.
struct TGridAxisCell {
  int level = -1;
  int cell = -1;
  TDimAxis axis = da_invisible;
  bool empty() const { return cell < 0; }
};

struct TGridAxisCellInfo : TGridAxisCell {
  TRect rect;  // the cell's rectangle
};

class TGridAxis : public TWRefObject {
  ZERVA_CLASS(TGridAxis, TWRefObject)
  TGridAxis(TZervaGrid* grid, TDimAxis axis) : grid_(grid), axis_(axis) {}

  TZervaGrid* grid() const { return grid_; }
  TDimAxis axis() const { return axis_; }
  // The view axis of the grid's view (the view is made on first use).
  TViewAxis* view_axis() const;
  // Dimension columns of the axis: the drill-down level + 1 while the view
  // is active, else the view axis's configured width.
  int get_axis_width() const;

  // Size of one header level across the axis.
  virtual int GetLevelSize(int level) const = 0;
  // Size of one cell along the axis (with its grid line).
  virtual int GetCellSize(int cell) const = 0;
  // Signed pixels from the start of cell from to the start of cell to.
  virtual int GetDistance(int from, int to) const;
  // The cell at a pixel offset from the first visible cell.
  virtual int GetIndexAtRel(int offset) const;
  // Header levels shown.
  virtual int get_width() const { return get_axis_width(); }

  // Grid cells per view section: 1 across rows, the visible facts (at
  // least 1) across columns.
  int get_cells_per_section() const;
  // 0 while the view is inactive.
  int get_length() const;
  int get_axis_start() const { return first_cell_ / get_cells_per_section(); }
  TViewAxisSection GetViewSection(int cell) const;
  // The width of the scroll bar along this axis.
  int get_scrollbar_width() const;

  int first_cell() const { return first_cell_; }
  // EOLAPOutOfRange 261 (columns) or 262 (rows) outside 0 .. length - 1;
  // scrolls the data area there.
  void set_first_cell(int cell);
  // The data area scrolled: takes its first cell without scrolling again.
  void store_first_cell(int cell) { first_cell_ = cell; }
  int get_current_cell() const;
  // -length .. length - 1 (negative from the end), else 261 or 262; moves
  // the grid's current cell along this axis only.
  void set_current_cell(int cell);

  // The header cell under a grid point (the empty cell outside frame 3 or 5).
  TGridAxisCell GetCellAtPoint(const TPoint& pt) const;
  // A block of cells and levels in axis-relative coordinates (x along the
  // axis from the first visible cell, y across from the first level).
  TRect GetCellsAreaRel(int cell, int level, int levels, int cells) const;
  // Sum of the level sizes of count levels from level.
  int LevelsSize(int level, int count) const;
  // The button of the header cell of cell's section at level.
  TDrawBtnType GetButtonType(int cell, int level) const;

 private:
  [[noreturn]] void raise_range(int cell) const;

  TZervaGrid* grid_;
  TDimAxis axis_;
  int first_cell_ = 0;
};

class TVerticalGridAxis : public TGridAxis {
  ZERVA_CLASS(TVerticalGridAxis, TGridAxis)
  explicit TVerticalGridAxis(TZervaGrid* grid) : TGridAxis(grid, da_vertical) {}

  // The level width; EOLAPOutOfRange 227 outside -n .. n - 1 (negative from
  // the end).
  int GetLevelSize(int level) const override;
  int GetCellSize(int cell) const override;
  int GetIndexAtRel(int offset) const override;
  int GetVDimCellWidth(int level) const { return GetLevelSize(level); }
};

class THorizontalGridAxis : public TGridAxis {
  ZERVA_CLASS(THorizontalGridAxis, TGridAxis)
  explicit THorizontalGridAxis(TZervaGrid* grid) : TGridAxis(grid, da_horizontal) {}

  int GetLevelSize(int level) const override;
  int GetCellSize(int cell) const override;
  int GetDistance(int from, int to) const override;
  // 0 without cells.
  int get_width() const override;
};

// What a grid point shows.
enum TGridAreaKind : uint8_t {
  gakNone = 0,
  gakDataCell = 1,
  gakDimCell = 2,
  gakDimTitle = 4,
  gakFactTitle = 8,
  gakFactsList = 16,
};

class TGridArea {
 public:
  TGridArea() = default;
  // EOLAPValueError 21 for a null grid.
  TGridArea(TZervaGrid* grid, int x, int y);
  TGridArea(TZervaGrid* grid, const TPoint& pt) : TGridArea(grid, pt.x, pt.y) {}

  void init(int x, int y);
  int frame() const { return frame_; }
  TGridAreaKind kind() const { return kind_; }
  // Grid column (data cell, fact title), cell index (header cell), else -1.
  int column() const { return column_; }
  // Grid row (data cell), level (header cell), slice position (title), else -1.
  int row() const { return row_; }

  // The grid axis of the area's frame; 26 outside the two geometric axes.
  TGridAxis* get_axis() const;
  TRect get_frame_rect() const;
  TRect get_item_rect() const;
  TRect get_item_visible_rect() const;
  // EOLAPIllegalArea 267 unless a data cell or a fact title.
  TGridFact* get_fact() const;
  // EOLAPIllegalArea 267 unless a header cell or a dimension title.
  TViewDim* get_dim() const;

 private:
  TDimAxis area_axis() const;
  void init_axis(int x, int y);
  [[noreturn]] void bad_item(unsigned allowed) const;

  TZervaGrid* grid_ = nullptr;
  int8_t frame_ = -1;
  TGridAreaKind kind_ = gakNone;
  int column_ = -1;
  int row_ = -1;
};
