// TZCustomGrid: construction, properties, counts and sizes, structure
// changes, streaming and the window messages. Geometry, painting, input and
// editing live in the zgrid_*.cpp files of this folder.
#include "components/grid/base_grid/zcustom_grid.h"

#include <algorithm>

#include "components/grid/base_grid/zinplace_edit.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/controls/form.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

// The counts stand before the fixed counts because SetFixedCols and SetFixedRows raise when the
// value is not below the count in force. With the default 5 columns, setting FixedCols to 6 before
// ColCount is 10 would raise.
ZERVA_PUBLISHED(
    TZCustomGrid,
    Property("ColCount", &TZCustomGrid::ColCount, &TZCustomGrid::SetColCount).Default(5),
    Property("RowCount", &TZCustomGrid::RowCount, &TZCustomGrid::SetRowCount).Default(5),
    Property("FixedCols", &TZCustomGrid::FixedCols, &TZCustomGrid::SetFixedCols).Default(1),
    Property("FixedRows", &TZCustomGrid::FixedRows, &TZCustomGrid::SetFixedRows).Default(1),
    Property("DefaultColWidth", &TZCustomGrid::DefaultColWidth, &TZCustomGrid::SetDefaultColWidth)
        .Default(64),
    Property("DefaultRowHeight", &TZCustomGrid::DefaultRowHeight,
             &TZCustomGrid::SetDefaultRowHeight)
        .Default(24),
    Property("GridLineWidth", &TZCustomGrid::GridLineWidth, &TZCustomGrid::SetGridLineWidth)
        .Default(1),
    Property("Options", &TZCustomGrid::Options, &TZCustomGrid::SetOptions))

TZCustomGrid::TZCustomGrid(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), col_count_ * default_col_width_, row_count_ * default_row_height_);
  Initialize();
}

TZCustomGrid::~TZCustomGrid() = default;  // the editor is a component of the grid, freed with it

void TZCustomGrid::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The grid holds a plain pointer to the editor, so it must be dropped when the editor goes. The
  // cell -1, -1 stands for no cell being edited.
  if (operation == opRemove && component == inplace_edit_) {
    inplace_edit_ = nullptr;
    inplace_col_ = -1;
    inplace_row_ = -1;
  }
}

void TZCustomGrid::Initialize() {
  // Scrolling and the current cell both start at the first cell that is not fixed, so the fixed
  // counts must be final before this runs.
  top_left_ = {fixed_cols_, fixed_rows_};
  current_ = top_left_;
  anchor_ = current_;
  // With row selection the anchor sits in the last column while the current cell is in the first
  // scrolling one, so Selection() spans the whole scrolling part of the row.
  if (options_.Contains(goRowSelect)) anchor_.X = col_count_ - 1;
}

// ---- counts and sizes

void TZCustomGrid::SetColCount(int value) {
  if (value < 1) value = 1;
  if (value == col_count_) return;
  // At least one column must stay scrollable, so the fixed columns shrink first, while the old
  // count still holds. With 5 columns, 2 of them fixed, a new count of 2 first sets the fixed
  // columns to 1. SetFixedCols also sends the current cell back to the first scrolling cell.
  if (fixed_cols_ >= value) SetFixedCols(value - 1);
  ChangeSize(value, row_count_);
  if (options_.Contains(goRowSelect)) {
    // ChangeSize lowers the anchor to fit but does not raise it: growing from 5 to 8 columns
    // leaves it at 4, so a row selection has to be stretched to 7 here.
    anchor_.X = col_count_ - 1;
    Invalidate();
  }
}

void TZCustomGrid::SetRowCount(int value) {
  if (value < 1) value = 1;
  if (value == row_count_) return;
  if (fixed_rows_ >= value) SetFixedRows(value - 1);
  ChangeSize(col_count_, value);
}

void TZCustomGrid::SetFixedCols(int value) {
  if (value == fixed_cols_) return;
  if (value < 0) throw EInvalidZGridOperation(SIndexOutOfRange);
  if (value >= col_count_) throw EInvalidZGridOperation(SFixedColTooBig);
  fixed_cols_ = value;
  // Runs after the new value is stored, because it derives the scroll position and the current
  // cell from it. Both the old scroll position and the old selection are lost.
  Initialize();
  InvalidateGrid();
  UpdateScrollRange();
}

void TZCustomGrid::SetFixedRows(int value) {
  if (value == fixed_rows_) return;
  if (value < 0) throw EInvalidZGridOperation(SIndexOutOfRange);
  if (value >= row_count_) throw EInvalidZGridOperation(SFixedRowTooBig);
  fixed_rows_ = value;
  Initialize();
  InvalidateGrid();
  UpdateScrollRange();
}

int TZCustomGrid::GetColWidths(int index) {
  // An empty array means that all columns have the default width. An index outside the array also
  // gives the default instead of raising, unlike the setter.
  if (col_widths_.empty() || index < 0 || index >= static_cast<int>(col_widths_.size()))
    return default_col_width_;
  return col_widths_[index];
}

int TZCustomGrid::GetRowHeights(int index) {
  if (row_heights_.empty() || index < 0 || index >= static_cast<int>(row_heights_.size()))
    return default_row_height_;
  return row_heights_[index];
}

void TZCustomGrid::set_stored_extent(TZExtents& extents, int count, int default_value, int index,
                                     int value) {
  if (index < 0 || index >= count) throw EInvalidZGridOperation(SIndexOutOfRange);
  // The array comes into being with the first size set, the other cells being given default_value,
  // so that extents[index] exists for any index that passed the check above.
  if (extents.empty()) ResizeExtents(extents, count, default_value);
  extents[index] = value;
}

void TZCustomGrid::SetColWidths(int index, int value) {
  if (index < 0 || index >= col_count_) throw EInvalidZGridOperation(SIndexOutOfRange);
  if (!col_widths_.empty() && col_widths_[index] == value) return;
  // Nothing on screen changes, so there is no repaint and no ColWidthsChanged. The array does
  // exist from now on, so extents_differ_from_ancestor no longer stops at its test for an empty
  // one.
  if (col_widths_.empty() && value == default_col_width_) {
    set_stored_extent(col_widths_, col_count_, default_col_width_, index, value);
    return;
  }
  InvalidateGrid();
  set_stored_extent(col_widths_, col_count_, default_col_width_, index, value);
  ColWidthsChanged();
}

void TZCustomGrid::SetRowHeights(int index, int value) {
  if (index < 0 || index >= row_count_) throw EInvalidZGridOperation(SIndexOutOfRange);
  if (!row_heights_.empty() && row_heights_[index] == value) return;
  if (row_heights_.empty() && value == default_row_height_) {
    set_stored_extent(row_heights_, row_count_, default_row_height_, index, value);
    return;
  }
  InvalidateGrid();
  set_stored_extent(row_heights_, row_count_, default_row_height_, index, value);
  RowHeightsChanged();
}

void TZCustomGrid::SetDefaultColWidth(int value) {
  if (value == default_col_width_) return;
  // A new default discards the widths set for single columns: with the array empty, GetColWidths
  // returns the new default for all of them.
  col_widths_.clear();
  default_col_width_ = value;
  ColWidthsChanged();
  InvalidateGrid();
}

void TZCustomGrid::SetDefaultRowHeight(int value) {
  if (value == default_row_height_) return;
  row_heights_.clear();
  default_row_height_ = value;
  RowHeightsChanged();
  InvalidateGrid();
}

bool TZCustomGrid::TabStops(int index) const {
  // Tab stops share the extent array type, holding 1 for a stop and 0 for none. Without an array
  // each column is a stop, which matches the 1 that SetTabStops fills in.
  if (tab_stops_.empty() || index < 0 || index >= static_cast<int>(tab_stops_.size())) return true;
  return tab_stops_[index] != 0;
}

void TZCustomGrid::SetTabStops(int index, bool value) {
  set_stored_extent(tab_stops_, col_count_, 1, index, value ? 1 : 0);
}

void TZCustomGrid::SetGridLineWidth(int value) {
  value = std::max(value, 0);
  if (value == grid_line_width_) return;
  grid_line_width_ = value;
  InvalidateGrid();
  UpdateScrollRange();
}

int TZCustomGrid::GridWidth() {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  return info.Horz.GridBoundary;
}

int TZCustomGrid::GridHeight() {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  return info.Vert.GridBoundary;
}

int TZCustomGrid::VisibleColCount() {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  // Counts the scrolling columns that are fully visible, leaving out the fixed ones and a last
  // column that is cut off. With LeftCol 1 and the last full column 4 the result is 4.
  return info.Horz.LastFullVisibleCell - LeftCol() + 1;
}

int TZCustomGrid::VisibleRowCount() {
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  return info.Vert.LastFullVisibleCell - TopRow() + 1;
}

void TZCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TZCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TZCustomGrid::SizeChanged(int, int) {}

// ---- current cell and look

void TZCustomGrid::SetCol(int value) {
  if (value != current_.X) FocusCell(value, current_.Y, true);
}

void TZCustomGrid::SetRow(int value) {
  if (value != current_.Y) FocusCell(current_.X, value, true);
}

void TZCustomGrid::SetLeftCol(int value) {
  if (value != top_left_.X) MoveTopLeft(value, top_left_.Y);
}

void TZCustomGrid::SetTopRow(int value) {
  if (value != top_left_.Y) MoveTopLeft(top_left_.X, value);
}

TZGridRect TZCustomGrid::Selection() const {
  // The anchor may lie on any side of the current cell, so the corners are put in order here:
  // anchor (3, 1) and current (1, 4) give left 1, top 1, right 3, bottom 4.
  return {std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y),
          std::max(anchor_.X, current_.X), std::max(anchor_.Y, current_.Y)};
}

void TZCustomGrid::SetSelection(const TZGridRect& value) {
  auto inside = [this](int col, int row) {
    return col >= 0 && row >= 0 && col < col_count_ && row < row_count_;
  };
  // Both corners are checked before anything is assigned, so a bad rectangle leaves the selection
  // as it was.
  if (!inside(value.Left, value.Top) || !inside(value.Right, value.Bottom))
    throw EInvalidZGridOperation(SIndexOutOfRange);
  // Must be taken before the two corners change, since selection_moved is told the previous
  // rectangle.
  TZGridRect old = Selection();
  anchor_ = {value.Left, value.Top};
  current_ = {value.Right, value.Bottom};
  selection_moved(old);
}

void TZCustomGrid::SetOptions(TZGridOptions value) {
  if (value == options_) return;
  // Row selection and a permanently shown editor exclude each other, and row selection wins. The
  // option is removed before the set is stored, so the test below sees the reduced set.
  if (value.Contains(goRowSelect)) value >> goAlwaysShowEditor;
  options_ = value;
  if (!editor_mode_) {
    if (options_.Contains(goAlwaysShowEditor))
      ShowEditor();
    else
      HideEditor();
  }
  if (options_.Contains(goRowSelect)) MoveCurrent(current_.X, current_.Y, true, false);
  InvalidateGrid();
}

void TZCustomGrid::SetFixedColor(TColor value) {
  if (value == fixed_color_) return;
  fixed_color_ = value;
  InvalidateGrid();
}

void TZCustomGrid::SetBorderStyle(TBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  // The border is a window style set in CreateParams, so the window has to be created anew to show
  // it.
  RecreateWnd();
}

void TZCustomGrid::SetScrollBars(TScrollStyle value) {
  if (value == scroll_bars_) return;
  scroll_bars_ = value;
  RecreateWnd();
  UpdateScrollRange();
}

void TZCustomGrid::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style |= WS_TABSTOP;
  if (scroll_bars_ == ssVertical || scroll_bars_ == ssBoth) params.Style |= WS_VSCROLL;
  if (scroll_bars_ == ssHorizontal || scroll_bars_ == ssBoth) params.Style |= WS_HSCROLL;
  // Windows sends double-click messages just to windows whose class has this style.
  params.WindowClass.style |= CS_DBLCLKS;
  if (border_style_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

bool TZCustomGrid::IsActiveControl() {
  if (TCustomForm* form = GetParentForm(this)) return form->ActiveControl() == this;
  if (!HandleAllocated()) return false;
  // Without a parent form the focus decides. The walk goes up from the focused window through its
  // parents, so focus in a child window of the grid, such as an editor, counts as the grid's own.
  for (HWND h = GetFocus(); h != nullptr; h = GetParent(h))
    if (h == Handle()) return true;
  return false;
}

// ---- counts changed as a whole

void TZCustomGrid::change_size_steps(int new_col_count, int new_row_count, int old_col_count,
                                     int old_row_count) {
  // The old scroll position and the old drawing measures must be taken before the counts change,
  // as the repaint decision further down compares them with the new ones.
  TZGridCoord old_top_left = top_left_;
  TZGridDrawInfo old_info;
  CalcDrawInfo(old_info);
  col_count_ = new_col_count;
  row_count_ = new_row_count;
  // The fields are set directly because SetFixedCols would call Initialize and throw away the
  // scroll position and the current cell.
  if (fixed_cols_ >= col_count_) fixed_cols_ = col_count_ - 1;
  if (fixed_rows_ >= row_count_) fixed_rows_ = row_count_ - 1;
  // Empty arrays stay empty, so a grid with uniform sizes goes on without stored ones.
  if (!col_widths_.empty()) ResizeExtents(col_widths_, col_count_, default_col_width_);
  if (!tab_stops_.empty()) ResizeExtents(tab_stops_, col_count_, 1);
  if (!row_heights_.empty()) ResizeExtents(row_heights_, row_count_, default_row_height_);

  // The first scrolling cell stays inside the table and does not leave the
  // last cells half empty.
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  TZGridCoord max_top_left = CalcMaxTopLeft({col_count_ - 1, row_count_ - 1}, info);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. With 1 fixed column and a furthest position of 3, a left column of 6 becomes 3; with
  // a furthest position of 0 it becomes 1.
  top_left_.X = std::clamp(top_left_.X, fixed_cols_, std::max(fixed_cols_, max_top_left.X));
  top_left_.Y = std::clamp(top_left_.Y, fixed_rows_, std::max(fixed_rows_, max_top_left.Y));

  // A cell that was cut off moves to the last one left: after shrinking from 10 columns to 4,
  // column 7 becomes 3. MoveCurrent runs when this changes the current cell, and the anchor is
  // already inside the table by then.
  TZGridCoord cur{std::min(current_.X, col_count_ - 1), std::min(current_.Y, row_count_ - 1)};
  anchor_ = {std::min(anchor_.X, col_count_ - 1), std::min(anchor_.Y, row_count_ - 1)};
  if (cur != current_) MoveCurrent(cur.X, cur.Y, true, true);

  // When the first scrolling cell has moved, the cells shown have shifted, so repainting strips at
  // the edge would not be enough.
  if (virtual_view_ || top_left_ != old_top_left) {
    InvalidateGrid();
  } else if (HandleAllocated()) {
    // Only the strips that gained or lost cells.
    CalcDrawInfo(info);
    // The strip starts at the smaller of the two edges, which covers growing and shrinking alike:
    // going from 320 to 256 pixels repaints from 256 to the end of the client area, as does going
    // from 256 to 320.
    int x = std::min(old_info.Horz.GridBoundary, info.Horz.GridBoundary);
    int y = std::min(old_info.Vert.GridBoundary, info.Vert.GridBoundary);
    if (old_info.Horz.GridBoundary != info.Horz.GridBoundary) {
      TRect r = Rect(x, 0, ClientWidth(), ClientHeight());
      ::InvalidateRect(Handle(), &r, FALSE);
    }
    if (old_info.Vert.GridBoundary != info.Vert.GridBoundary) {
      TRect r = Rect(0, y, ClientWidth(), ClientHeight());
      ::InvalidateRect(Handle(), &r, FALSE);
    }
  }
  UpdateScrollRange();
  // The hook comes last, when counts, sizes and scroll range already agree, and receives the old
  // counts.
  SizeChanged(old_col_count, old_row_count);
}

void TZCustomGrid::ChangeSize(int new_col_count, int new_row_count) {
  int old_cols = col_count_, old_rows = row_count_;
  int old_fixed_cols = fixed_cols_, old_fixed_rows = fixed_rows_;
  // Any step may raise, including MoveCurrent and the SizeChanged hook, so a failure at any point
  // leads back to the old counts.
  try {
    change_size_steps(new_col_count, new_row_count, old_cols, old_rows);
  } catch (...) {
    col_count_ = old_cols;
    row_count_ = old_rows;
    fixed_cols_ = old_fixed_cols;
    fixed_rows_ = old_fixed_rows;
    // The same steps back to the old counts; the first error is the one
    // that passes on.
    try {
      // The steps run again because the size arrays, scroll position and current cell may already
      // follow the new counts. An override of SizeChanged may thus be called with old counts equal
      // to the present ones.
      change_size_steps(old_cols, old_rows, old_cols, old_rows);
    } catch (...) {
    }
    InvalidateGrid();
    throw;
  }
}

void TZCustomGrid::AdjustSize(int index, int amount, bool rows) {
  if (amount == 0) return;
  int old_cols = col_count_, old_rows = row_count_;
  // A reference to the member itself, so the assignment to count below changes the grid. Until
  // then the member holds the old count that the checks need.
  int& count = rows ? row_count_ : col_count_;
  int fixed = rows ? fixed_rows_ : fixed_cols_;
  // Added in 64 bits so that a large amount cannot overflow before it is compared with the limit.
  long long new_count = static_cast<long long>(count) + amount;
  if (index < 0 || index > count) throw EInvalidZGridOperation(SIndexOutOfRange);
  // A negative amount deletes that many cells starting at index. With 10 columns, index 8 and
  // amount -3 leave 7, which is below 8, so the range would run past the end. At least one
  // scrolling cell must remain, and a deletion may not start among the fixed cells, though an
  // insertion may.
  if (new_count < index || new_count <= fixed || (amount < 0 && index < fixed))
    throw EInvalidZGridOperation(STooManyDeleted);
  if (new_count > MaxGridExtents) throw EInvalidZGridOperation(SGridTooLarge);
  TZExtents& extents = rows ? row_heights_ : col_widths_;
  // All checks are done by now, so the arrays and the count change together or, after a failed
  // check, not at all.
  if (!extents.empty())
    ModifyExtents(extents, index, amount, rows ? default_row_height_ : default_col_width_);
  if (!rows && !tab_stops_.empty()) ModifyExtents(tab_stops_, index, amount, 1);
  count = static_cast<int>(new_count);

  // The current cell stays on the same content.
  TZGridCoord cur = current_;
  int& pos = rows ? cur.Y : cur.X;
  // Cells from index on shift by amount, and a deleted current cell falls to index. Deleting 2 at
  // index 3 turns position 4 into 3 and position 6 into 4; inserting 2 there turns 3 into 5.
  if (pos >= index) {
    if (amount < 0 && pos < index - amount)
      pos = index;
    else
      pos += amount;
  }
  pos = std::clamp(pos, fixed, count - 1);
  anchor_ = {std::min(anchor_.X, col_count_ - 1), std::min(anchor_.Y, row_count_ - 1)};
  // The real current cell is brought inside the new table first, because the scroll update and the
  // SizeChanged hook run before MoveCurrent takes it to its final place.
  current_ = {std::min(current_.X, col_count_ - 1), std::min(current_.Y, row_count_ - 1)};
  InvalidateGrid();
  UpdateScrollRange();
  SizeChanged(old_cols, old_rows);
  if (cur != current_) MoveCurrent(cur.X, cur.Y, true, true);
}

// ---- structure

namespace {

// Gives the new position of a cell after the cell at from is moved to to. For a move from 1 to 3,
// position 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 stays. A position of -1, meaning no cell,
// also stays, since from and to are not negative.
void move_adjust(int& pos, int from, int to) {
  if (pos == from)
    pos = to;
  else if (pos > from && pos <= to)
    --pos;
  else if (pos < from && pos >= to)
    ++pos;
}

}  // namespace

void TZCustomGrid::MoveColumn(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= col_count_ || to < 0 || to >= col_count_)
    throw EInvalidZGridOperation(SIndexOutOfRange);
  // Without stored widths the columns are equally wide, so their new order leaves the scroll range
  // alone and ColWidthsChanged can be skipped.
  bool had_widths = !col_widths_.empty();
  MoveExtent(col_widths_, from, to);
  MoveExtent(tab_stops_, from, to);
  // The current cell, the anchor and the edited cell follow their content to its new column, so
  // the editor is placed correctly by UpdateEdit at the end.
  move_adjust(current_.X, from, to);
  move_adjust(anchor_.X, from, to);
  move_adjust(inplace_col_, from, to);
  // The columns between the two positions shift by one, so the whole span is repainted, in cell
  // coordinates and over all rows.
  InvalidateRect({std::min(from, to), 0, std::max(from, to), row_count_ - 1});
  ColumnMoved(from, to);
  if (had_widths) ColWidthsChanged();
  UpdateEdit();
}

void TZCustomGrid::MoveRow(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= row_count_ || to < 0 || to >= row_count_)
    throw EInvalidZGridOperation(SIndexOutOfRange);
  bool had_heights = !row_heights_.empty();
  MoveExtent(row_heights_, from, to);
  move_adjust(current_.Y, from, to);
  move_adjust(anchor_.Y, from, to);
  move_adjust(inplace_row_, from, to);
  InvalidateRect({0, std::min(from, to), col_count_ - 1, std::max(from, to)});
  RowMoved(from, to);
  if (had_heights) RowHeightsChanged();
  UpdateEdit();
}

void TZCustomGrid::DeleteColumn(int index) {
  // The column is moved to the end and the count then cut by one, so its stored width leaves with
  // it. A bad index raises in MoveColumn before anything changes. ColumnMoved is called first,
  // unless the column is already last. A single remaining column stays, because SetColCount takes
  // 0 as 1.
  MoveColumn(index, col_count_ - 1);
  SetColCount(col_count_ - 1);
}

void TZCustomGrid::DeleteRow(int index) {
  // Works as DeleteColumn does, with RowMoved as the hook and SetRowCount keeping at least one
  // row.
  MoveRow(index, row_count_ - 1);
  SetRowCount(row_count_ - 1);
}

void TZCustomGrid::ColumnMoved(int, int) {}
void TZCustomGrid::RowMoved(int, int) {}

// ---- default hooks

bool TZCustomGrid::SelectCell(int, int) {
  return true;
}
bool TZCustomGrid::CanEditAcceptKey(char) {
  return true;
}
bool TZCustomGrid::CanGridAcceptKey(uint16_t, TShiftState) {
  return true;
}
bool TZCustomGrid::CanEditModify() {
  // Unlike the hooks around it, this one answers from a field, so the grid's own code can change
  // the answer without an override.
  return can_edit_modify_;
}
AnsiString TZCustomGrid::GetEditText(int, int) {
  return AnsiString();
}
void TZCustomGrid::SetEditText(int, int, const AnsiString&) {}
int TZCustomGrid::GetEditLimit() {
  return 0;
}
AnsiString TZCustomGrid::GetEditMask(int, int) {
  return AnsiString();
}
TZEditStyle TZCustomGrid::GetEditStyle(int, int) {
  return esSimple;
}
bool TZCustomGrid::BeginColumnDrag(int&, int&, TPoint) {
  // The two int references let an override put other values in their place; this default leaves
  // them as passed and agrees. The other drag hooks below do the same.
  return true;
}
bool TZCustomGrid::BeginRowDrag(int&, int&, TPoint) {
  return true;
}
bool TZCustomGrid::CheckColumnDrag(int&, int&, TPoint) {
  return true;
}
bool TZCustomGrid::CheckRowDrag(int&, int&, TPoint) {
  return true;
}
bool TZCustomGrid::EndColumnDrag(int&, int&, TPoint) {
  return true;
}
bool TZCustomGrid::EndRowDrag(int&, int&, TPoint) {
  return true;
}

// ---- streaming

bool TZCustomGrid::extents_differ_from_ancestor(bool cols, TFiler* filer) {
  const TZExtents& own = cols ? col_widths_ : row_heights_;
  // With no stored sizes there is nothing to write, whatever the ancestor has.
  if (own.empty()) return false;
  auto* ancestor = dynamic_cast<TZCustomGrid*>(filer->Ancestor());
  if (ancestor == nullptr) return true;
  int count = cols ? col_count_ : row_count_;
  if ((cols ? ancestor->col_count_ : ancestor->row_count_) != count) return true;
  for (int i = 0; i < count; ++i) {
    // The getters are compared, not the arrays, so an ancestor without stored sizes takes part
    // with its default. Own widths that are all 64 equal an ancestor whose default is 64, and
    // nothing is written.
    int mine = cols ? GetColWidths(i) : GetRowHeights(i);
    int theirs = cols ? ancestor->GetColWidths(i) : ancestor->GetRowHeights(i);
    if (mine != theirs) return true;
  }
  return false;
}

void TZCustomGrid::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Without this flag neither property is defined, so the sizes are neither written nor recognised
  // when reading.
  if (!save_cell_extents_) return;
  filer->DefineProperty("ColWidths", TReaderProc(this, &TZCustomGrid::read_col_widths),
                        TWriterProc(this, &TZCustomGrid::write_col_widths),
                        extents_differ_from_ancestor(true, filer));
  filer->DefineProperty("RowHeights", TReaderProc(this, &TZCustomGrid::read_row_heights),
                        TWriterProc(this, &TZCustomGrid::write_row_heights),
                        extents_differ_from_ancestor(false, filer));
}

void TZCustomGrid::read_col_widths(TReader* reader) {
  reader->ReadListBegin();
  // The place in the list is the column number. The column count must be loaded before this list,
  // since a value beyond the last column makes SetColWidths raise.
  for (int i = 0; !reader->EndOfList(); ++i) SetColWidths(i, reader->ReadInteger());
  reader->ReadListEnd();
}

void TZCustomGrid::write_col_widths(TWriter* writer) {
  writer->WriteListBegin();
  // Columns with the default width are written too, since a gap would shift the later values to
  // the wrong columns.
  for (int i = 0; i < col_count_; ++i) writer->WriteInteger(GetColWidths(i));
  writer->WriteListEnd();
}

void TZCustomGrid::read_row_heights(TReader* reader) {
  reader->ReadListBegin();
  // As with the widths, the row count has to be in force first, or SetRowHeights raises for the
  // surplus values.
  for (int i = 0; !reader->EndOfList(); ++i) SetRowHeights(i, reader->ReadInteger());
  reader->ReadListEnd();
}

void TZCustomGrid::write_row_heights(TWriter* writer) {
  writer->WriteListBegin();
  for (int i = 0; i < row_count_; ++i) writer->WriteInteger(GetRowHeights(i));
  writer->WriteListEnd();
}
