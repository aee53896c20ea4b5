// TOLAPDataGrid: the child control of the pivot grid that shows the data
// cells. It keeps no data: its column widths come from the grid's facts,
// its cells are drawn by the grid from the draw-cell cache, and its mouse,
// keyboard, clicks and context menu are handed to the grid, whose events
// fire with the grid as sender. It keeps the top-left cell such that no
// empty band is left after the last column or row, mirrors its counts and
// position in the grid's two scroll bars, and turns scroll-bar actions into
// moves of the grid axes' first cells.
//
// The grid owns it (as owner component and parent) and lays it over the
// data frame. Main thread only.
#pragma once

#include "components/foundation/zerva_enums.h"
#include "components/grid/base_grid/zcustom_grid.h"
#include "platform/controls/scroll_bar.h"

class TZervaGrid;

class TOLAPDataGrid : public TZCustomGrid {
  ZERVA_CLASS(TOLAPDataGrid, TZCustomGrid)
  explicit TOLAPDataGrid(TZervaGrid* owner);

  TZervaGrid* grid() const { return grid_; }
  // Makes the cell current (and visible).
  void MoveColRow(int col, int row, bool move_anchor, bool show) {
    TZCustomGrid::MoveColRow(col, row, move_anchor, show);
  }
  void MoveTopLeft(int left, int top) { TZCustomGrid::MoveTopLeft(left, top); }

  // Update brackets: an Update asked for inside runs once when the last closes.
  void BeginUpdate() { ++update_nesting_; }
  void EndUpdate();
  void Update() override;

  // Moves the top-left cell back so that no empty band follows the last
  // column or row.
  void fit_top_left();
  // The grid's scroll bars take this grid's counts and position.
  void update_scroll_bars();
  // A scroll-bar action of the grid's bar for axis; EOLAPValueError 26 for
  // an axis other than vertical and horizontal.
  void scroll_bar_scroll(TDimAxis axis, TScrollCode code, int& pos);

  // Answers WM_GETDLGCODE with arrows and all keys but Tab (the platform's
  // key handling leaves Tab to the form then), follows CM_VISIBLECHANGED and
  // WM_SIZE with the scroll bars and the top-left cell.
  void Dispatch(TMessage& Message) override;
  // The wheel scrolls through the grid's vertical bar; a left press makes
  // the grid take the focus first.
  void WndProc(TMessage& Message) override;

 protected:
  int GetColWidths(int index) override;
  void DrawCell(int col, int row, const TRect& rect, TZGridDrawState state) override;
  bool SelectCell(int col, int row) override;
  void TopLeftChanged() override;
  void SizeChanged(int old_col_count, int old_row_count) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  // The grid's menu; a grid handler of the context popup takes the click.
  TPopupMenu* GetPopupMenu() override;
  void DoContextPopup(TPoint mouse_pos, bool& handled) override;
  void Click() override;
  void DblClick() override;

 private:
  // A click on the cell under the last mouse position, or on no cell.
  void click_cell(bool dbl);

  TZervaGrid* grid_;
  TPoint last_mouse_{-1, -1};
  int update_nesting_ = 0;
  bool update_pending_ = false;
};
