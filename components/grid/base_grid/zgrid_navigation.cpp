// TZCustomGrid: the current cell, the selection and scrolling, from code,
// the keyboard, the mouse wheel and the scroll bars.
#include <algorithm>

#include "components/grid/base_grid/zcustom_grid.h"
#include "components/grid/base_grid/zinplace_edit.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

// ---- current cell and anchor

void TZCustomGrid::MoveCurrent(int col, int row, bool move_anchor, bool show) {
  // A bad index throws before anything changes. A refusal by SelectCell just after returns
  // silently instead, leaving the cell, the anchor and the view to stay as they are.
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_)
    throw EInvalidZGridOperation(SIndexOutOfRange);
  if (!SelectCell(col, row)) return;
  // The old selection and cell are saved first because selection_moved and InvalidateCell below
  // need the places being left as well as the new ones.
  TZGridRect old_sel = Selection();
  TZGridCoord old_current = current_;
  current_ = {col, row};
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  // Without goRangeSelect the anchor follows the cell even when move_anchor is false, so no range
  // can open between the two.
  if (move_anchor || !options_.Contains(goRangeSelect)) {
    anchor_ = current_;
    if (options_.Contains(goRowSelect)) anchor_.X = col_count_ - 1;
  }
  // With goRowSelect the cell is pinned to the first scrolling column and the anchor to the last
  // one, so the pair spans the row: with 6 columns and 1 fixed, X runs from 1 to 5.
  if (options_.Contains(goRowSelect)) current_.X = fixed_cols_;
  if (show) ClampInView(current_);
  selection_moved(old_sel);
  InvalidateCell(old_current.X, old_current.Y);
  InvalidateCell(current_.X, current_.Y);
}

void TZCustomGrid::MoveAnchor(const TZGridCoord& anchor) {
  // Only the far end of the selection moves here and the current cell stays. A grid that can be
  // edited, or has no range selection, moves the cell and the anchor together instead.
  if (options_.Contains(goRangeSelect) && !options_.Contains(goEditing)) {
    TZGridRect old_sel = Selection();
    anchor_ = anchor;
    if (options_.Contains(goRowSelect)) anchor_.X = col_count_ - 1;
    // The caller's anchor is used, not anchor_, so in row select mode the view does not jump to
    // the last column.
    ClampInView(anchor);
    selection_moved(old_sel);
  } else {
    MoveCurrent(anchor.X, anchor.Y, true, true);
  }
}

// Used for moves made by the user: after the cell has moved, the editor is brought up to date and
// Click is raised, which MoveColRow does not do.
void TZCustomGrid::FocusCell(int col, int row, bool move_anchor) {
  MoveCurrent(col, row, move_anchor, true);
  UpdateEdit();
  Click();
}

void TZCustomGrid::MoveColRow(int col, int row, bool move_anchor, bool show) {
  MoveCurrent(col, row, move_anchor, show);
}

void TZCustomGrid::ClampInView(const TZGridCoord& coord) {
  if (!HandleAllocated()) return;
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  // A cell that is only partly visible counts as outside, since the test is against the last fully
  // visible one. Fixed cells do not trigger a scroll to the left or up.
  bool right = coord.X > info.Horz.LastFullVisibleCell,
       below = coord.Y > info.Vert.LastFullVisibleCell;
  bool left = coord.X >= fixed_cols_ && coord.X < top_left_.X,
       above = coord.Y >= fixed_rows_ && coord.Y < top_left_.Y;
  if (!right && !below && !left && !above) return;
  TZGridCoord old_top_left = top_left_;
  TZGridCoord max_top_left = CalcMaxTopLeft(coord, info);
  // Runs while top_left_ still has its old value, so anything painted by this call matches what is
  // on screen.
  Update();
  // Going left or up, the cell becomes the first one shown. Going right or down, the origin comes
  // from CalcMaxTopLeft for this cell, held at the fixed count so that the origin never enters the
  // fixed cells.
  if (left)
    top_left_.X = coord.X;
  else if (right)
    top_left_.X = std::max(max_top_left.X, fixed_cols_);
  if (above)
    top_left_.Y = coord.Y;
  else if (below)
    top_left_.Y = std::max(max_top_left.Y, fixed_rows_);
  if (top_left_ != old_top_left) TopLeftMoved(old_top_left);
}

// ---- scrolling

void TZCustomGrid::MoveTopLeft(int left, int top) {
  // There is no range check here: KeyDown and ModifyScrollBar clamp their targets before they
  // call.
  if (left == top_left_.X && top == top_left_.Y) return;
  Update();
  TZGridCoord old = top_left_;
  top_left_ = {left, top};
  TopLeftMoved(old);
}

// Expects top_left_ to be set already and compares it with the old origin to find which axis
// moved. TopLeftChanged runs even when there is no window handle.
void TZCustomGrid::TopLeftMoved(const TZGridCoord& old_top_left) {
  UpdateScrollPos();
  if (HandleAllocated()) {
    // Horizontal moves shift the fixed rows and the data, vertical ones the
    // fixed columns and the data; those areas are painted again.
    TZGridDrawInfo info;
    CalcFixedInfo(info);
    if (old_top_left.X != top_left_.X) {
      // The fixed columns to the left of this area do not move horizontally, so they are left out.
      TRect r = Rect(info.Horz.FixedBoundary, 0, ClientWidth(), ClientHeight());
      ::InvalidateRect(Handle(), &r, FALSE);
    }
    if (old_top_left.Y != top_left_.Y) {
      TRect r = Rect(0, info.Vert.FixedBoundary, ClientWidth(), ClientHeight());
      ::InvalidateRect(Handle(), &r, FALSE);
    }
  }
  TopLeftChanged();
}

// Keeps an open editor over its cell when the cells shift beneath it.
void TZCustomGrid::TopLeftChanged() {
  if (editor_mode_ && inplace_edit_ != nullptr)
    inplace_edit_->UpdateLoc(CellRect(current_.X, current_.Y));
}

void TZCustomGrid::UpdateScrollPos() {
  if (!HandleAllocated() || scroll_bars_ == ssNone) return;
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  TZGridCoord max_top_left = CalcMaxTopLeft({col_count_ - 1, row_count_ - 1}, info);
  // (top-left - fixed) of (max - fixed) on 0..127; 0 when every cell fits.
  auto position = [](int first, int fixed, int max) {
    // With 1 fixed row, a maximum of 51 and row 26 on top, the result is 25 * 127 / 50 = 63. The
    // product is 64-bit because an int would overflow beyond about 16.9 million rows.
    return max > fixed
               ? static_cast<int>(static_cast<long long>(first - fixed) * 127 / (max - fixed))
               : 0;
  };
  if (scroll_bars_ == ssHorizontal || scroll_bars_ == ssBoth) {
    // A single column cannot scroll by cells, so its position is a pixel offset, on the same scale
    // as the range in UpdateScrollRange.
    int pos = col_count_ == 1 ? col_offset_ : position(top_left_.X, fixed_cols_, max_top_left.X);
    SetScrollPos(Handle(), SB_HORZ, pos, TRUE);
  }
  if (scroll_bars_ == ssVertical || scroll_bars_ == ssBoth)
    SetScrollPos(Handle(), SB_VERT, position(top_left_.Y, fixed_rows_, max_top_left.Y), TRUE);
}

void TZCustomGrid::UpdateScrollRange() {
  if (scroll_bars_ == ssNone || !HandleAllocated() || !Showing()) return;
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  TZGridCoord max_top_left = CalcMaxTopLeft({col_count_ - 1, row_count_ - 1}, info);
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  if (scroll_bars_ == ssHorizontal || scroll_bars_ == ssBoth) {
    // A lone column 500 pixels wide in a client area of 300 gives 200, the furthest offset
    // ModifyScrollBar allows. With more columns the range is 127, or 0 when there is nothing to
    // scroll.
    si.nMax = col_count_ == 1 ? std::max(0, GetColWidths(0) - ClientWidth())
                              : (max_top_left.X > fixed_cols_ ? 127 : 0);
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  }
  if (scroll_bars_ == ssVertical || scroll_bars_ == ssBoth) {
    si.nMax = max_top_left.Y > fixed_rows_ ? 127 : 0;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  UpdateScrollPos();
}

void TZCustomGrid::ModifyScrollBar(int bar, int scroll_code, int pos) {
  if (CanFocus() && !Focused()) SetFocus();
  if (bar == SB_HORZ && col_count_ == 1) {
    // One column: the bar scrolls pixels of it.
    int max_offset = std::max(0, GetColWidths(0) - ClientWidth());
    int offset = col_offset_;
    switch (scroll_code) {
      case SB_LINEUP:
        offset -= Canvas()->TextWidth("0");
        break;
      case SB_LINEDOWN:
        offset += Canvas()->TextWidth("0");
        break;
      case SB_PAGEUP:
        offset -= ClientWidth();
        break;
      case SB_PAGEDOWN:
        offset += ClientWidth();
        break;
      case SB_THUMBPOSITION:
        offset = pos;
        break;
      case SB_THUMBTRACK:
        // Without goThumbTracking the grid waits for SB_THUMBPOSITION, sent when the thumb is
        // released.
        if (!options_.Contains(goThumbTracking)) return;
        offset = pos;
        break;
      case SB_TOP:
        offset = 0;
        break;
      case SB_BOTTOM:
        offset = max_offset;
        break;
      default:
        return;
    }
    // The cases above may overshoot; this one clamp bounds them all.
    offset = std::clamp(offset, 0, max_offset);
    if (offset != col_offset_) {
      col_offset_ = offset;
      InvalidateGrid();
      UpdateScrollPos();
    }
    return;
  }

  TZGridDrawInfo info;
  CalcDrawInfo(info);
  const TZGridAxisDrawInfo& axis = bar == SB_HORZ ? info.Horz : info.Vert;
  int fixed = axis.FixedCellCount;
  TZGridCoord max_top_left = CalcMaxTopLeft({col_count_ - 1, row_count_ - 1}, info);
  // Taking the larger value keeps the upper limit from falling below fixed, which std::clamp
  // further down requires.
  int max_cell = std::max(fixed, bar == SB_HORZ ? max_top_left.X : max_top_left.Y);
  int first = axis.FirstGridCell;
  int target = first;
  // GetExtent is a member pointer held by the axis, so the code below serves both columns and
  // rows.
  auto extent = [&](int i) { return (this->*axis.GetExtent)(i); };
  switch (scroll_code) {
    case SB_LINEUP:
      target = first - 1;
      break;
    case SB_LINEDOWN:
      target = first + 1;
      break;
    case SB_PAGEUP: {
      // The cells that fit on a page ending at the first cell.
      long long room = static_cast<long long>(axis.GridExtent) - axis.FixedBoundary;
      int n = 0;
      for (int i = first - 1; i >= fixed; --i) {
        room -= extent(i) + axis.EffectiveLineWidth;
        if (room < 0) break;
        ++n;
      }
      target = first - std::max(n, 1);
      break;
    }
    case SB_PAGEDOWN:
      // The last fully visible cell becomes the first, so one cell of context remains: from 5 with
      // 14 last, the target is 14.
      target = first + std::max(axis.LastFullVisibleCell - first, 1);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (scroll_code == SB_THUMBTRACK && !options_.Contains(goThumbTracking)) return;
      // Reverses the scale of UpdateScrollPos: 0 gives fixed and 127 gives max_cell. With fixed 1
      // and max_cell 51, position 63 gives 1 + 3150 / 127 = 25.
      target = fixed + static_cast<int>(static_cast<long long>(std::clamp(pos, 0, 127)) *
                                        (max_cell - fixed) / 127);
      break;
    case SB_TOP:
      target = fixed;
      break;
    case SB_BOTTOM:
      target = max_cell;
      break;
    default:
      return;
  }
  // The same limits end the loops below, so a hidden cell at either limit can still become the
  // target.
  target = std::clamp(target, fixed, max_cell);
  // Hidden cells are stepped over in the direction of the move.
  if (target < first) {
    while (target > fixed && extent(target) <= 0) --target;
  } else {
    while (target < max_cell && extent(target) <= 0) ++target;
  }
  if (target == first) return;
  if (bar == SB_HORZ)
    MoveTopLeft(target, top_left_.Y);
  else
    MoveTopLeft(top_left_.X, target);
}

// ---- keyboard and wheel

void TZCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // Key 0 matches no case, so both targets keep their present values.
  if (!CanGridAcceptKey(key, shift)) key = 0;
  TZGridCoord new_current = current_, new_top_left = top_left_;
  TZGridDrawInfo info;
  CalcDrawInfo(info);
  // One less than the cells fully shown, so paging keeps one of them in view, but never less than
  // 1.
  int page_width = std::max(info.Horz.LastFullVisibleCell - top_left_.X, 1);
  int page_height = std::max(info.Vert.LastFullVisibleCell - top_left_.Y, 1);
  bool row_select = options_.Contains(goRowSelect);
  if (shift.Contains(ssCtrl)) {
    switch (key) {
      case VK_UP:
        // Ctrl with up or down scrolls the view only; the current cell may leave the screen.
        --new_top_left.Y;
        break;
      case VK_DOWN:
        ++new_top_left.Y;
        break;
      case VK_LEFT:
        if (!row_select) {
          // Cell and view shift by the same amount, so the cell keeps its place on screen unless a
          // limit is met.
          new_current.X -= page_width;
          new_top_left.X -= page_width;
        }
        break;
      case VK_RIGHT:
        if (!row_select) {
          new_current.X += page_width;
          new_top_left.X += page_width;
        }
        break;
      case VK_PRIOR:
        new_current.Y = top_left_.Y;
        break;
      case VK_NEXT:
        new_current.Y = info.Vert.LastFullVisibleCell;
        break;
      case VK_HOME:
        new_current = {fixed_cols_, fixed_rows_};
        break;
      case VK_END:
        new_current = {col_count_ - 1, row_count_ - 1};
        break;
      default:
        break;
    }
  } else {
    switch (key) {
      case VK_UP:
        --new_current.Y;
        break;
      case VK_DOWN:
        ++new_current.Y;
        break;
      case VK_LEFT:
        // In row select mode the column is pinned, so left and right step through the rows.
        if (row_select)
          --new_current.Y;
        else
          --new_current.X;
        break;
      case VK_RIGHT:
        if (row_select)
          ++new_current.Y;
        else
          ++new_current.X;
        break;
      case VK_NEXT:
        new_current.Y += page_height;
        new_top_left.Y += page_height;
        break;
      case VK_PRIOR:
        new_current.Y -= page_height;
        new_top_left.Y -= page_height;
        break;
      case VK_HOME:
        if (row_select)
          new_current.Y = fixed_rows_;
        else
          new_current.X = fixed_cols_;
        break;
      case VK_END:
        if (row_select)
          new_current.Y = row_count_ - 1;
        else
          new_current.X = col_count_ - 1;
        break;
      case VK_TAB:
        if (shift.Contains(ssAlt)) break;
        // Next or previous tab stop, wrapping to the next or previous row
        // and round the table; stops at the column it started from.
        for (int steps = 0; steps <= col_count_; ++steps) {
          if (shift.Contains(ssShift)) {
            if (--new_current.X < fixed_cols_) {
              new_current.X = col_count_ - 1;
              if (--new_current.Y < fixed_rows_) new_current.Y = row_count_ - 1;
            }
          } else if (++new_current.X >= col_count_) {
            new_current.X = fixed_cols_;
            if (++new_current.Y >= row_count_) new_current.Y = fixed_rows_;
          }
          if (TabStops(new_current.X) || new_current.X == current_.X) break;
        }
        // Otherwise Shift+Tab would leave the anchor behind in the FocusCell call below and extend
        // the selection.
        shift >> ssShift;  // the anchor follows
        break;
      case kKeyF2:
        SetEditorMode(true);
        break;
      default:
        break;
    }
  }
  TZGridCoord max_top_left = CalcMaxTopLeft({col_count_ - 1, row_count_ - 1}, info);
  new_top_left.X = std::clamp(new_top_left.X, fixed_cols_, std::max(fixed_cols_, max_top_left.X));
  new_top_left.Y = std::clamp(new_top_left.Y, fixed_rows_, std::max(fixed_rows_, max_top_left.Y));
  // The view moves before the cell, so ClampInView, reached through FocusCell, only corrects what
  // is still out of view.
  if (new_top_left != top_left_) MoveTopLeft(new_top_left.X, new_top_left.Y);
  // Keys cannot reach fixed cells. The clamp needs fewer fixed columns than columns, and likewise
  // for rows below.
  new_current.X = std::clamp(new_current.X, fixed_cols_, col_count_ - 1);
  new_current.Y = std::clamp(new_current.Y, fixed_rows_, row_count_ - 1);
  // A key that leaves the cell where it was raises no Click. With Shift held the anchor stays,
  // which extends the selection.
  if (new_current != current_) FocusCell(new_current.X, new_current.Y, !shift.Contains(ssShift));
}

void TZCustomGrid::KeyPress(char& key) {
  inherited::KeyPress(key);
  // Enter toggles the editor and is then consumed. With goAlwaysShowEditor it passes through
  // untouched.
  if (!options_.Contains(goAlwaysShowEditor) && key == '\r') {
    if (editor_mode_)
      HideEditor();
    else
      ShowEditor();
    key = 0;
  }
}

bool TZCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mouse_pos) {
  if (inherited::DoMouseWheelDown(shift, mouse_pos)) return true;
  // The wheel moves the current row, not just the view, and counts as handled even on the last
  // row.
  if (current_.Y < row_count_ - 1) SetRow(current_.Y + 1);
  return true;
}

bool TZCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mouse_pos) {
  if (inherited::DoMouseWheelUp(shift, mouse_pos)) return true;
  if (current_.Y > fixed_rows_) SetRow(current_.Y - 1);
  return true;
}
