/*
 * Maps between pixels and the cells and levels of the pivot grid's two header axes, and tells what
 * lies under a point. A section is one position on the view's axis; vertically it is one cell,
 * horizontally one cell per visible fact. Positions are the frame rectangles of CalcFrames plus
 * offsets counted from the first scrolled cell. Header areas are computed with Left and Right
 * along the axis and Top and Bottom across its levels, then swapped for the vertical axis. A hit
 * test stores indexes, from which rectangles, facts and dimensions are derived on request.
 */
#include "components/grid/pivot_grid/grid_axis.h"

#include <algorithm>
#include <cstdlib>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/view_dims.h"

ZERVA_PUBLISHED(TGridAxis)
ZERVA_PUBLISHED(TVerticalGridAxis)
ZERVA_PUBLISHED(THorizontalGridAxis)

// ---- TGridAxis

TViewAxis* TGridAxis::view_axis() const { return grid_->get_view()->get_axis(axis_); }

int TGridAxis::get_axis_width() const {
  TViewAxis* va = view_axis();
  // An active view shows levels down to the drill-down level, counted from 0: level 2 makes 3. An
  // inactive one shows the axis's full width.
  return grid_->get_view()->get_active() ? va->get_drill_down_level() + 1 : va->get_width();
}

int TGridAxis::GetDistance(int from, int to) const {
  // Assumes equal cells, so 3 to 8 at size 20 is 100, and a target before the start gives a
  // negative distance. The horizontal axis overrides this because its columns differ. The product
  // is taken in 64 bits, as it can exceed an int.
  return grid_extent((int64_t{to} - from) * GetCellSize(from));
}

int TGridAxis::GetIndexAtRel(int offset) const {
  return index_at_offset(first_cell_, offset, get_length(), [this](int cell) { return GetCellSize(cell); });
}

int TGridAxis::get_cells_per_section() const {
  if (axis_ == da_vertical) return 1;
  // At least 1 even with no visible fact, because GetViewSection divides by it.
  return std::max(1, grid_->get_view()->get_facts()->visible_count());
}

int TGridAxis::get_length() const {
  TGridView* view = grid_->get_view();
  if (!view->get_active()) return 0;
  // Counted in cells, not sections: 5 sections with 3 visible facts are 15 cells.
  return view_axis()->get_length() * get_cells_per_section();
}

TViewAxisSection TGridAxis::GetViewSection(int cell) const {
  // With 3 facts, cells 6 to 8 all belong to section 2.
  return TViewAxisSection(view_axis(), cell / get_cells_per_section());
}

int TGridAxis::get_scrollbar_width() const {
  return axis_ == da_vertical ? grid_->vbar_width() : grid_->hbar_height();
}

void TGridAxis::raise_range(int cell) const {
  const TVarRec args[] = {cell};
  throw EOLAPOutOfRange(axis_ == da_horizontal ? ERR_G_COL_RANGE : ERR_G_ROW_RANGE, args, 0);
}

void TGridAxis::set_first_cell(int cell) {
  // On an inactive or empty axis the length is 0, so every cell is refused here.
  if (cell < 0 || cell >= get_length()) raise_range(cell);
  // SetTopLeft moves both axes at once, so the other axis's first cell is passed back unchanged.
  TGridAxis* other = grid_->get_axis(axis_ == da_vertical ? da_horizontal : da_vertical);
  if (axis_ == da_horizontal)
    grid_->SetTopLeft(cell, other->first_cell());
  else
    grid_->SetTopLeft(other->first_cell(), cell);
}

int TGridAxis::get_current_cell() const {
  const TGridCell cell = grid_->get_current_cell();
  return axis_ == da_vertical ? cell.row() : cell.column();
}

void TGridAxis::set_current_cell(int cell) {
  const int length = get_length();
  if (cell < -length || cell >= length) raise_range(cell);
  // Negative cells count from the end: with 10 cells, -1 is cell 9 and -10 is cell 0, while -11
  // was refused above.
  if (cell < 0) cell += length;
  const TGridCell current = grid_->get_current_cell();
  if (axis_ == da_vertical)
    grid_->set_current_cell(TGridCell(grid_, current.column(), cell));
  else
    grid_->set_current_cell(TGridCell(grid_, cell, current.row()));
}

int TGridAxis::LevelsSize(int level, int count) const {
  int64_t sum = 0;
  for (int i = level; i < level + count; ++i) sum += GetLevelSize(i);
  return grid_extent(sum);
}

TGridAxisCell TGridAxis::GetCellAtPoint(const TPoint& pt) const {
  const TRect& f = grid_->CalcFrames()[axis_ == da_horizontal ? gfHorzCells : gfVertCells];
  if (!f.Contains(pt)) return {};
  const bool horz = axis_ == da_horizontal;
  const int across = horz ? pt.y : pt.x;
  const int levels = get_width();
  int64_t pos = horz ? f.Top : f.Left;
  int level = -2;
  // Walks the level edges; pos is the start of level i. From Top 100 with two levels of 20, y 125
  // passes 100 and 120 and stops at 140, giving level 1. The extra round at i == levels tests the
  // end of the last level. A point exactly on the frame's start edge gives -1, which CalcGridState
  // turns away; -2 means beyond all levels.
  for (int i = 0; i <= levels; ++i) {
    if (pos >= across) {
      level = i - 1;
      break;
    }
    if (i < levels) pos += GetLevelSize(i);
  }
  if (level == -2) return {};
  const int along = horz ? pt.x : pt.y;
  const int length = get_length();
  int64_t end = horz ? f.Left : f.Top;
  // Here end is the far edge of cell j: from 50 with cells of 30, a point at 95 passes 80 and
  // stops at 110, the second cell shown. Beyond the last cell the result is empty.
  for (int j = first_cell_; j < length; ++j) {
    end += GetDistance(j, j + 1);
    if (end >= along) return {level, j, axis_};
  }
  return {};
}

TRect TGridAxis::GetCellsAreaRel(int cell, int level, int levels, int cells) const {
  TRect r;
  // Offsets count from the first scrolled cell, so an area may start before it. On a vertical axis
  // scrolled to 4 with rows of 20, three cells from 2 run from -40 to 20.
  r.Left = GetDistance(first_cell_, cell);
  r.Top = LevelsSize(0, level);
  r.Right = std::max(r.Left, GetDistance(first_cell_, cell + cells));
  r.Bottom = grid_extent(int64_t{r.Top} + LevelsSize(level, levels));
  return r;
}

TDrawBtnType TGridAxis::GetButtonType(int cell, int level) const {
  const TViewAxisSection section = GetViewSection(cell);
  // The extent is a half-open range of sections, f included and e not; the cells per section go
  // along so that header_button can compare it with first_cell_.
  const auto [f, e] = section.Extent(level);
  const int drill = section.get_drill_down_level();
  const bool last = level >= view_axis()->get_width() - 1;
  return header_button(get_cells_per_section(), f, e, first_cell_, level, drill, section.get_collapsed(), last,
                       axis_ == da_horizontal);
}

// ---- TVerticalGridAxis

int TVerticalGridAxis::GetLevelSize(int level) const {
  const int n = get_axis_width();
  // Levels from -n to n - 1 are accepted, the negative ones counting from the end: with 3 levels,
  // -1 is level 2.
  CheckRange(level, -n, n - 1, ERR_S_DIMPOS_RANGE);
  if (level < 0) level += n;
  const std::vector<int>& widths = grid()->vdim_widths();
  // A level without a stored width yet counts as 0 wide.
  return level < static_cast<int>(widths.size()) ? widths[level] : 0;
}

int TVerticalGridAxis::GetCellSize(int) const { return grid()->get_element(veDimValue)->get_height(); }

int TVerticalGridAxis::GetIndexAtRel(int offset) const {
  const int h = std::max(1, grid()->get_element(veDimValue)->get_height());
  // Rows are equally high, so a division replaces the walk: from row 10 with height 20, offset 45
  // gives row 12. The result is not held to the axis length.
  return first_cell() + offset / h;
}

// ---- THorizontalGridAxis

int THorizontalGridAxis::GetLevelSize(int) const { return grid()->get_element(veDimValue)->get_height(); }

// The separating line belongs to its column, so distances and hit tests include it.
int THorizontalGridAxis::GetCellSize(int cell) const { return grid()->GetColWidth(cell) + grid()->get_line_width(); }

int THorizontalGridAxis::GetDistance(int from, int to) const {
  // Column widths repeat with each section, hence the cells per section as the period.
  return periodic_distance(from, to, get_cells_per_section(), [this](int cell) { return GetCellSize(cell); });
}

// Without columns there are no levels either, though the view's axis may have dimensions.
int THorizontalGridAxis::get_width() const { return get_length() == 0 ? 0 : get_axis_width(); }

// ---- TGridArea

TGridArea::TGridArea(TZervaGrid* grid, int x, int y) : grid_(grid) {
  if (!grid) RaiseNullArgument();
  init(x, y);
}

void TGridArea::init(int x, int y) {
  // -1 marks an index that the kind found below does not use.
  column_ = row_ = -1;
  kind_ = gakNone;
  const TFrameRects& frames = grid_->CalcFrames();
  frame_ = static_cast<int8_t>(frames.frame_at(Point(x, y)));
  switch (frame_) {
    case gfOutsideBar:
      init_axis(x, y);
      // A dimension title under the point wins; the facts list is tried only when none was found.
      if (kind_ == gakNone && grid_->facts_list() && grid_->facts_list()->BoundsRect().Contains(Point(x, y)))
        kind_ = gakFactsList;
      break;
    case gfVertAxis:
    case gfHorzAxis:
      init_axis(x, y);
      break;
    case gfVertCells:
    case gfHorzCells: {
      const TGridAxisCell cell = get_axis()->GetCellAtPoint(Point(x, y));
      // On both axes column_ is the cell along the axis and row_ the level across it, so for a
      // vertical header column_ is a grid row.
      column_ = cell.cell;
      row_ = cell.level;
      kind_ = gakDimCell;
      break;
    }
    case gfDataCells:
      column_ = grid_->get_axis(da_horizontal)->GetIndexAtRel(x - frames[gfHorzCells].Left);
      row_ = grid_->get_axis(da_vertical)->GetIndexAtRel(y - frames[gfVertCells].Top);
      kind_ = gakDataCell;
      break;
    case gfFactsHeading:
      // The heading has no cells of its own; its titles stand over the data columns and scroll
      // with them.
      column_ = get_axis()->GetIndexAtRel(x - frames[gfHorzCells].Left);
      kind_ = gakFactTitle;
      break;
    default:
      break;
  }
}

void TGridArea::init_axis(int x, int y) {
  TGridDims* dims = grid_->get_view()->get_dims();
  // Runs backwards, so where titles overlap the later dimension wins. Titles not made yet or
  // hidden are passed over.
  for (int i = dims->Count() - 1; i >= 0; --i) {
    TDimFilterItem* item = dims->Items(i)->control_if_any();
    if (item && item->Visible() && item->BoundsRect().Contains(Point(x, y))) {
      TSliceDim* sd = dims->Items(i)->get_parent_item();
      // The position on its axis, which get_dim uses later to find the dimension again.
      row_ = sd ? sd->get_position() : -1;
      kind_ = gakDimTitle;
      return;
    }
  }
}

TDimAxis TGridArea::area_axis() const {
  switch (frame_) {
    case gfOutsideBar:
      return da_outside;
    case gfVertAxis:
    case gfVertCells:
      return da_vertical;
    case gfHorzAxis:
    case gfHorzCells:
    case gfFactsHeading:
      return da_horizontal;
    default:
      return da_invisible;
  }
}

TGridAxis* TGridArea::get_axis() const { return grid_->get_axis(area_axis()); }

TRect TGridArea::get_frame_rect() const { return frame_ < 0 ? TRect{} : grid_->CalcFrames()[frame_]; }

TRect TGridArea::get_item_rect() const {
  const TFrameRects& frames = grid_->CalcFrames();
  switch (kind_) {
    case gakDimTitle: {
      TViewDim* dim = get_dim();
      auto* gd = dynamic_cast<TGridDim*>(dim);
      return gd && gd->control_if_any() ? gd->control_if_any()->BoundsRect() : TRect{};
    }
    case gakFactsList:
      return grid_->facts_list() ? grid_->facts_list()->BoundsRect() : TRect{};
    case gakFactTitle: {
      TGridAxis* h = grid_->get_axis(da_horizontal);
      const TRect& heading = frames[gfFactsHeading];
      const int left = frames[gfHorzCells].Left;
      // The right edge is cut at the heading's end, while the left edge may lie outside it;
      // get_item_visible_rect clips the rest.
      return {left + h->GetDistance(h->first_cell(), column_), heading.Top,
              std::min(heading.Right, left + h->GetDistance(h->first_cell(), column_ + 1)), heading.Bottom};
    }
    case gakDimCell: {
      TGridAxis* axis = get_axis();
      const int p = axis->get_cells_per_section();
      // A header covers all cells of its extent, not just the one hit: with 3 facts, cell 7 is in
      // section 2, and an extent of 2 to 4 gives 6 cells from cell 6.
      const auto [f, e] = axis->GetViewSection(column_).Extent(row_);
      TRect r = axis->GetCellsAreaRel(p * f, row_, 1, p * (e - f));
      if (axis->axis() == da_vertical) {
        const TRect& o = frames[gfVertCells];
        // Swaps the axes: Left and Right of r run down the rows, Top and Bottom across the levels.
        return {o.Left + r.Top, o.Top + r.Left, o.Left + r.Bottom, o.Top + r.Right};
      }
      const TRect& o = frames[gfHorzCells];
      return {o.Left + r.Left, o.Top + r.Top, o.Left + r.Right, o.Top + r.Bottom};
    }
    case gakDataCell:
      return grid_->GetCellRect(column_, row_);
    default:
      return get_frame_rect();
  }
}

TRect TGridArea::get_item_visible_rect() const {
  if (kind_ == gakNone) return get_frame_rect();
  return IntersectRect(get_item_rect(), get_frame_rect());
}

TGridFact* TGridArea::get_fact() const {
  if (kind_ == gakDataCell) return static_cast<TGridFact*>(TGridCell(grid_, column_, row_).get_fact());
  // For a title column_ is a cell index along the horizontal axis; GetFactAtNdx turns it into the
  // fact.
  if (kind_ == gakFactTitle) return grid_->GetFactAtNdx(column_);
  bad_item(gakDataCell | gakFactTitle);
}

TViewDim* TGridArea::get_dim() const {
  if (kind_ != gakDimCell && kind_ != gakDimTitle) bad_item(gakDimCell | gakDimTitle);
  // row_ serves both kinds: for a title it is the dimension's position on the axis, for a header
  // cell its level.
  return grid_->get_view()->get_dims()->GetDim(area_axis(), row_);
}

// Kinds are bits, so allowed can name several of them at once.
void TGridArea::bad_item(unsigned allowed) const { throw EOLAPIllegalArea(kind_, allowed); }

// ---- TZervaGrid: cells and states under points

TRect TZervaGrid::GetCellRect(int col, int row) {
  const TFrameRects& f = CalcFrames();
  TGridAxis* h = get_axis(da_horizontal);
  TGridAxis* v = get_axis(da_vertical);
  // The two axes are measured from different frames, the columns from the horizontal header and
  // the rows from the vertical one. The result is not clipped, so a scrolled-off cell gives a
  // rectangle outside the data area.
  const int x = f[gfHorzCells].Left + h->GetDistance(h->first_cell(), col);
  const int y = f[gfVertCells].Top + v->GetDistance(v->first_cell(), row);
  return {x, y, grid_extent(int64_t{x} + h->GetCellSize(col)), grid_extent(int64_t{y} + v->GetCellSize(row))};
}

TGridState TZervaGrid::CalcGridState(const TPoint& pt) {
  TGridAxisCellInfo info;
  return CalcGridState(pt, info);
}

TGridState TZervaGrid::CalcGridState(const TPoint& pt, TGridAxisCellInfo& info) {
  const TFrameRects& f = CalcFrames();
  const int frame = f.frame_at(pt);
  switch (frame) {
    case gfVertAxis:
    case gfDataCells:
      // Sizing is tested before anything else in each frame, so near an edge it wins over a
      // button.
      return in_sizing_zone(pt) ? gsSizing : gsNone;
    case gfFactsHeading: {
      if (in_sizing_zone(pt)) return gsSizing;
      TGridAxis* h = get_axis(da_horizontal);
      // An empty axis still has a title per visible fact, so the walk must not stop at a length of
      // 0.
      const int limit = std::max(get_view()->get_facts()->visible_count(), h->get_length());
      const TRect& r = f[gfFactsHeading];
      int end = r.Left;
      int cell = h->first_cell();
      int size = 0;
      // Ends with end past the point and size the last width added. From 50 with widths of 30, x
      // 95 gives cell 1 and a rectangle from 80 to 109. To the right of the last title, that title
      // is kept.
      for (int c = h->first_cell(); end <= pt.x && c < limit; ++c) {
        size = h->GetCellSize(c);
        end += size;
        cell = c;
      }
      info.level = 0;
      info.cell = cell;
      info.axis = da_horizontal;
      info.rect = {end - size, r.Top, end - 1, r.Bottom - 1};
      return gsNone;
    }
    case gfVertCells:
    case gfHorzCells: {
      if (in_sizing_zone(pt)) return gsSizing;
      TGridAxis* axis = get_axis(frame == gfHorzCells ? da_horizontal : da_vertical);
      // Assigned through the base type, so only level, cell and axis are set; the rectangle
      // follows once the hit is known to be valid.
      static_cast<TGridAxisCell&>(info) = axis->GetCellAtPoint(pt);
      if (info.empty() || info.level < 0) return gsNone;
      const TRect& o = f[frame];
      // One cell on one level, not the header's whole extent, so the button box sits in the cell
      // that was hit.
      const TRect rel = axis->GetCellsAreaRel(info.cell, info.level, 1, 1);
      info.rect = axis->axis() == da_vertical
                      ? TRect{o.Left + rel.Top, o.Top + rel.Left, o.Left + rel.Bottom, o.Top + rel.Right}
                      : TRect{o.Left + rel.Left, o.Top + rel.Top, o.Left + rel.Right, o.Top + rel.Bottom};
      // The 10 x 10 button box at the cell's start corner (the same box in
      // the vertical axis's transposed space).
      const TRect box{info.rect.Left + 3, info.rect.Top + 3, info.rect.Left + 13, info.rect.Top + 13};
      if (!box.Contains(pt)) return gsNone;
      const TDrawBtnType button = axis->GetButtonType(info.cell, info.level);
      const int p_cells = axis->get_cells_per_section();
      const int first = p_cells * axis->GetViewSection(info.cell).Extent(info.level).first;
      // A header over several cells has its expand button in its first cell only, and only while
      // expanding is allowed.
      if ((button == dbExpand || button == dbCollapse) && allow_expand_ && first == info.cell) return gsButton;
      // The scroll-back button counts only in the first cell shown; ScrollAxis can then bring back
      // the header's start.
      if ((button == dbScrollUp || button == dbScrollLeft) && info.cell == axis->first_cell()) return gsScrollBack;
      return gsNone;
    }
    default:
      return gsNone;
  }
}

// The null says that only the yes or no is wanted, not the item to size.
bool TZervaGrid::in_sizing_zone(const TPoint& pt) { return find_sizing_item(pt, nullptr); }

void TZervaGrid::ScrollAxis(const TGridAxisCell& cell) {
  // Returns early because set_first_cell would raise on an inactive view, whose axes have length
  // 0.
  if (!get_view()->get_active() || cell.empty()) return;
  TGridAxis* axis = get_axis(cell.axis);
  const int first = axis->GetViewSection(cell.cell).Extent(cell.level).first;
  // Turns the section back into a cell: an extent starting at section 2 with 3 facts scrolls to
  // cell 6.
  axis->set_first_cell(first * axis->get_cells_per_section());
}
