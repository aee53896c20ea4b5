/*
 * Keeps a scrolling cell grid in step with the pivot grid that owns it. A scroll-bar action
 * becomes a new first cell on a grid axis; when the top-left cell changes, it is fitted to the
 * table's end, reported to the grid and copied back to the bars. The grid's scroll range lock
 * breaks this circle: while it is held, fitting, bar updates and bar actions return at once. Mouse
 * input is offered to the grid before the base class sees it, with event positions converted to
 * the grid's client coordinates.
 */
#include "components/grid/pivot_grid/grid_data_area.h"

#include <algorithm>

#include "components/foundation/zerva_raise.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/grid/pivot_grid/grid_scroll_fit.h"
#include "components/grid/pivot_grid/menu_keys.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/controls/messages.h"
#include "platform/controls/mouse.h"
#include "platform/controls/scroll_info.h"
#include "platform/controls/win_const.h"

ZERVA_PUBLISHED(TOLAPDataGrid)

TOLAPDataGrid::TOLAPDataGrid(TZervaGrid* owner) : TZCustomGrid(owner), grid_(owner) {
  // Without fixed columns and rows, column and row numbers here can go to the grid unchanged. The
  // control's own scroll bars stay off because the grid's two bars do that work.
  TZGridOptions options = Options();
  options >> goRangeSelect;
  options >> goTabs;
  SetOptions(options);
  SetBorderStyle(bsNone);
  SetScrollBars(ssNone);
  SetFixedCols(0);
  SetFixedRows(0);
}

// Calls must pair with BeginUpdate. At nesting 0 the call to Update passes its own check and
// clears the pending flag, so three requests inside two nested brackets end in one base Update.
void TOLAPDataGrid::EndUpdate() {
  if (--update_nesting_ == 0 && update_pending_) Update();
}

void TOLAPDataGrid::Update() {
  if (update_nesting_ > 0) {
    update_pending_ = true;
    return;
  }
  update_pending_ = false;
  TZCustomGrid::Update();
}

int TOLAPDataGrid::GetColWidths(int index) { return grid_->GetColWidth(index); }

void TOLAPDataGrid::DrawCell(int col, int row, const TRect& rect, TZGridDrawState state) {
  grid_->DrawDataCell(Canvas(), col, row, rect, state.Contains(gdSelected) || state.Contains(gdFocused));
}

// The handler is told of the cell but has no say in the result, which depends only on whether the
// view is active.
bool TOLAPDataGrid::SelectCell(int col, int row) {
  if (!grid_->get_view()->get_active()) return false;
  if (grid_->OnFactCellEnter) grid_->OnFactCellEnter(grid_, TGridCell(grid_, col, row));
  return true;
}

void TOLAPDataGrid::TopLeftChanged() {
  // Fitting comes first so that the grid is told the corrected position and not one that is about
  // to change.
  if (Visible()) fit_top_left();
  grid_->TopLeftModified(LeftCol(), TopRow());
  update_scroll_bars();
}

void TOLAPDataGrid::SizeChanged(int, int) { update_scroll_bars(); }

void TOLAPDataGrid::fit_top_left() {
  // An empty table has no last cell: the counts minus 1 below would give -1.
  if (grid_->scroll_range_locked() || ColCount() == 0 || RowCount() == 0) return;
  TZervaGrid::TScrollRangeLock lock(grid_);
  BeginUpdate();
  try {
    TZGridDrawInfo info;
    CalcDrawInfo(info);
    const TRect last_col = CellRect(ColCount() - 1, TopRow());
    const TRect last_row = CellRect(LeftCol(), RowCount() - 1);
    auto axis = [this](const TZGridAxisDrawInfo& a, bool cols) {
      return TFitAxis{a.GridCellCount, a.EffectiveLineWidth, a.GridExtent,
                      [this, cols](int i) { return cols ? GetColWidths(i) : GetRowHeights(i); }};
    };
    // An empty rectangle for the last column or row is passed on as an edge of 0.
    const int left = fit_first_cell(LeftCol(), last_col.IsEmpty() ? 0 : last_col.Right, axis(info.Horz, true));
    const int top = fit_first_cell(TopRow(), last_row.IsEmpty() ? 0 : last_row.Bottom, axis(info.Vert, false));
    if (left != LeftCol() || top != TopRow()) MoveTopLeft(left, top);
  } catch (...) {
    // The bracket has to close on an exception too; otherwise the nesting would stay above 0 and
    // later Updates would only be noted, never run. On both paths it closes while the range lock
    // is still held.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TOLAPDataGrid::update_scroll_bars() {
  if (grid_->scroll_range_locked() || !HandleAllocated()) return;
  // This must precede the lock, since fit_top_left does nothing once the range is locked.
  if (Visible()) fit_top_left();
  // Setting a range or position may make a bar report a scroll; under the lock scroll_bar_scroll
  // ignores it.
  TZervaGrid::TScrollRangeLock lock(grid_);
  TScrollBar* horz = grid_->scroll_bar(false);
  TScrollBar* vert = grid_->scroll_bar(true);
  if (Visible()) {
    set_bar_range(horz, ColCount(), VisibleColCount());
    set_bar_range(vert, RowCount(), VisibleRowCount());
    horz->SetPosition(LeftCol());
    vert->SetPosition(TopRow());
  } else {
    set_bar_range(horz, 0, 0);
    set_bar_range(vert, 0, 0);
    horz->SetPosition(0);
    vert->SetPosition(0);
  }
}

// The caller's pos is corrected in place, so the bar ends up at the position really used. Codes
// without a case of their own take pos as it comes.
void TOLAPDataGrid::scroll_bar_scroll(TDimAxis axis, TScrollCode code, int& pos) {
  if (axis != da_vertical && axis != da_horizontal) RaiseNonGeometricalAxis(axis);
  if (grid_->scroll_range_locked()) return;
  TScrollBar* bar = grid_->scroll_bar(axis == da_vertical);
  const int page = bar->PageSize();
  switch (code) {
    case scPageUp:
      pos = std::max(0, pos - page);
      break;
    case scPageDown:
      pos += page;
      break;
    case scEndScroll:
      return;
    default:
      break;
  }
  // The last page stays full: with Max 99 and a page of 10, a page down from 85 gives 95, which is
  // cut to 90.
  pos = std::max(0, std::min(pos, bar->Max() - page + 1));
  TGridAxis* grid_axis = grid_->get_axis(axis);
  // With a page of 0 the limit above is Max + 1, which can equal the length; set_first_cell would
  // raise for it, and for any position on an empty axis.
  if (pos < grid_axis->get_length()) grid_axis->set_first_cell(pos);
}

// ---- input handed to the grid

void TOLAPDataGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Stored before the grid can take the press, because click_cell later depends on it.
  last_mouse_ = Point(x, y);
  // A press the grid takes ends here, without OnMouseDown. Moves and releases differ: their events
  // fire either way and only the base handling is skipped.
  if (grid_->mouse_down(this, button, shift, x, y)) return;
  const TPoint p = grid_->ScreenToClient(ClientToScreen(Point(x, y)));
  if (grid_->CalcFrames().frame_at(p) == gfDataArea) {
    TControlState state = ControlState();
    state << csClicked;
    SetControlState(state);
  }
  if (grid_->OnMouseDown) grid_->OnMouseDown(grid_, button, shift, p.x, p.y);
  TZCustomGrid::MouseDown(button, shift, x, y);
}

void TOLAPDataGrid::MouseMove(TShiftState shift, int x, int y) {
  last_mouse_ = Point(x, y);
  const bool handled = grid_->mouse_move(this, shift, x, y);
  const TPoint p = grid_->ScreenToClient(ClientToScreen(Point(x, y)));
  if (grid_->OnMouseMove) grid_->OnMouseMove(grid_, shift, p.x, p.y);
  if (!handled) TZCustomGrid::MouseMove(shift, x, y);
}

void TOLAPDataGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool handled = grid_->mouse_up(this, button, shift, x, y);
  const TPoint p = grid_->ScreenToClient(ClientToScreen(Point(x, y)));
  if (grid_->OnMouseUp) grid_->OnMouseUp(grid_, button, shift, p.x, p.y);
  if (!handled) TZCustomGrid::MouseUp(button, shift, x, y);
}

void TOLAPDataGrid::KeyDown(uint16_t& key, TShiftState shift) {
  grid_->KeyDownHandler(this, key, shift);
  TZCustomGrid::KeyDown(key, shift);
}

void TOLAPDataGrid::KeyUp(uint16_t& key, TShiftState shift) {
  if (grid_->OnKeyUp) grid_->OnKeyUp(grid_, key, shift);
  TZCustomGrid::KeyUp(key, shift);
}

void TOLAPDataGrid::KeyPress(char& key) {
  if (grid_->OnKeyPress) grid_->OnKeyPress(grid_, key);
  TZCustomGrid::KeyPress(key);
}

TPopupMenu* TOLAPDataGrid::GetPopupMenu() { return grid_->PopupMenu(); }

void TOLAPDataGrid::DoContextPopup(TPoint mouse_pos, bool& handled) {
  // Without a handler the base class carries on and finds the grid's menu through GetPopupMenu.
  if (!grid_->OnContextPopup) {
    TZCustomGrid::DoContextPopup(mouse_pos, handled);
    return;
  }
  // The grid's own context path, in its coordinates.
  grid_->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid_->Handle()), PointToLParam(ClientToScreen(mouse_pos)));
  // Stops the platform from opening a menu of its own for the same click.
  handled = true;
}

void TOLAPDataGrid::Click() { click_cell(false); }

void TOLAPDataGrid::DblClick() { click_cell(true); }

void TOLAPDataGrid::click_cell(bool dbl) {
  // Click and DblClick carry no position, so the cell comes from the last mouse event. A negative
  // column means no cell was hit.
  const TZGridCoord cell = MouseCoord(last_mouse_.x, last_mouse_.y);
  if (cell.X < 0)
    grid_->do_click(dbl);
  else
    grid_->do_datacell_click(cell.X, cell.Y, dbl);
}

void TOLAPDataGrid::WndProc(TMessage& m) {
  if (m.Msg == WM_LBUTTONDOWN) grid_->TakeFocus();
  if (m.Msg == WM_MOUSEWHEEL) {
    // Each notch scrolls the configured number of lines through the grid's
    // vertical bar; the selection stays where it is.
    TScrollBar* bar = grid_->scroll_bar(true);
    // The high word is unsigned; the cast restores the sign, so 0xFF88 becomes -120 and scrolls
    // down.
    const int delta = static_cast<int16_t>(HIWORD(m.WParam));
    const int lines = Mouse->WheelScrollLines();
    for (int i = 0; i < lines; ++i) {
      const WPARAM code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
      const WPARAM pos = static_cast<uint16_t>(bar->Position() + delta);
      // Sending the bar its own scroll message makes the wheel take the same path as a press on
      // the bar's arrows.
      bar->Perform(CN_VSCROLL, code | (pos << 16), reinterpret_cast<LPARAM>(bar->Handle()));
    }
    m.Result = 1;
    return;
  }
  TZCustomGrid::WndProc(m);
}

void TOLAPDataGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS;
      return;
    case CM_VISIBLECHANGED:
      update_scroll_bars();
      break;
    case WM_SIZE:
      // The base class takes in the new size first, as fitting measures the visible extent.
      TZCustomGrid::Dispatch(m);
      fit_top_left();
      return;
    case CN_KEYDOWN: {
      // The data area has the focus while the view is active: the grid's
      // popup menu (or any menu above) takes its short cuts from here.
      if (ComponentState().Contains(csDesigning)) {
        m.Result = 0;
        return;
      }
      TWMKey key{m};
      if (IsControlMenuKey(this, key)) {
        // A result of 1 marks the key as used, so it is not handled again as ordinary input.
        m.Result = 1;
        return;
      }
      break;
    }
    default:
      break;
  }
  TZCustomGrid::Dispatch(m);
}
