// TZCustomGrid: the general grid control under the pivot grid's data area.
//
// A windowed control that shows a table of cells with optional fixed
// (header) columns and rows, grid lines, a current cell and a rectangular
// selection; it scrolls by cells (with or without its window's scroll bars),
// follows the keyboard and the mouse wheel, sizes and moves columns and rows
// with the mouse, scrolls on a timer while the mouse selects past an edge,
// and lays an in-place editor (zinplace_edit.h) over the current cell.
//
// It paints no content: each cell is painted by a descendant's DrawCell.
// Every column width and row height is read through the virtual
// GetColWidths / GetRowHeights, in the drawing geometry too, so a
// descendant may take them from elsewhere without storing them here.
// Nothing walks all rows or columns per paint or per scroll: geometry walks
// only the fixed cells and the cells on screen (and runs of hidden cells of
// width 0 next to them).
//
// The grid owns its extent arrays and its editor. Main thread only.
#pragma once

#include "components/grid/base_grid/zgrid_extents.h"
#include "components/grid/base_grid/zgrid_types.h"
#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/scroll_info.h"

class TZInplaceEdit;
class TFiler;
class TReader;
class TWriter;

class TZCustomGrid : public TCustomControl {
  ZERVA_CLASS(TZCustomGrid, TCustomControl)

  explicit TZCustomGrid(TComponent* owner);
  ~TZCustomGrid() override;
  // The control's size adjustment, beside the grid's own AdjustSize of rows
  // or columns.
  using TCustomControl::AdjustSize;

  // ---- counts and sizes
  int ColCount() const { return col_count_; }
  // Below 1 becomes 1; fixed columns not below the new count drop to count - 1.
  void SetColCount(int value);
  int RowCount() const { return row_count_; }
  void SetRowCount(int value);
  int FixedCols() const { return fixed_cols_; }
  // SIndexOutOfRange when negative, SFixedColTooBig when not below ColCount.
  void SetFixedCols(int value);
  int FixedRows() const { return fixed_rows_; }
  void SetFixedRows(int value);
  // Read through GetColWidths; writing stores the width (SIndexOutOfRange
  // outside the columns) and calls ColWidthsChanged when it changed.
  int ColWidths(int index) { return GetColWidths(index); }
  void SetColWidths(int index, int value);
  int RowHeights(int index) { return GetRowHeights(index); }
  void SetRowHeights(int index, int value);
  int DefaultColWidth() const { return default_col_width_; }
  // Discards the stored widths.
  void SetDefaultColWidth(int value);
  int DefaultRowHeight() const { return default_row_height_; }
  void SetDefaultRowHeight(int value);
  bool TabStops(int index) const;
  void SetTabStops(int index, bool value);
  int GridLineWidth() const { return grid_line_width_; }
  void SetGridLineWidth(int value);
  // The end of the last cell shown, in pixels.
  int GridWidth();
  int GridHeight();
  // Fully visible scrolling columns and rows.
  int VisibleColCount();
  int VisibleRowCount();

  // ---- current cell, selection, scrolling
  int Col() const { return current_.X; }
  void SetCol(int value);
  int Row() const { return current_.Y; }
  void SetRow(int value);
  int LeftCol() const { return top_left_.X; }
  void SetLeftCol(int value);
  int TopRow() const { return top_left_.Y; }
  void SetTopRow(int value);
  // The selected cells: anchor and current cell, ordered.
  TZGridRect Selection() const;
  // Anchor at (Left, Top), current cell at (Right, Bottom).
  // SIndexOutOfRange when a corner lies outside the table.
  void SetSelection(const TZGridRect& value);
  TZGridState GridState() const { return grid_state_; }

  // ---- look and behaviour
  TZGridOptions Options() const { return options_; }
  void SetOptions(TZGridOptions value);
  TColor FixedColor() const { return fixed_color_; }
  void SetFixedColor(TColor value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value);
  bool DefaultDrawing() const { return default_drawing_; }
  void SetDefaultDrawing(bool value) { default_drawing_ = value; }
  bool VirtualView() const { return virtual_view_; }
  // Every size change repaints the whole grid.
  void SetVirtualView(bool value) { virtual_view_ = value; }
  bool SaveCellExtents() const { return save_cell_extents_; }
  void SetSaveCellExtents(bool value) { save_cell_extents_ = value; }

  // ---- editing
  bool EditorMode() const { return editor_mode_; }
  void SetEditorMode(bool value);
  TZInplaceEdit* InplaceEditor() const { return inplace_edit_; }
  void ShowEditor();
  void HideEditor();
  // Forgets the editor's cell and loads the current cell again.
  void InvalidateEditor();

  // ---- geometry
  void CalcDrawInfo(TZGridDrawInfo& info);
  void CalcDrawInfoXY(TZGridDrawInfo& info, int width, int height);
  // The fixed cells only (scrolling fields as for an empty client area).
  void CalcFixedInfo(TZGridDrawInfo& info);
  // The cell under a client point; -1 on an axis where none is.
  TZGridCoord CalcCoordFromPoint(int x, int y, const TZGridDrawInfo& info);
  // As CalcCoordFromPoint; when either coordinate is -1 both are.
  TZGridCoord MouseCoord(int x, int y);
  // The client rectangle of a cell or a range; empty when not visible.
  TRect CellRect(int col, int row);
  TRect BoxRect(int left, int top, int right, int bottom);
  // The smallest first scrolling cell of each axis that still shows coord
  // fully (cells of extent 0 or less do not count).
  TZGridCoord CalcMaxTopLeft(const TZGridCoord& coord, const TZGridDrawInfo& info);

  // ---- structure
  void MoveColumn(int from, int to);
  void MoveRow(int from, int to);
  // Moves the column or row to the end and drops the last one.
  virtual void DeleteColumn(int index);
  virtual void DeleteRow(int index);

  // ---- window
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* filer) override;

  // Pixel offset of the only column when the grid has exactly one.
  int ColOffset() const { return col_offset_; }

 protected:
  // ---- the descendant's side
  virtual int GetColWidths(int index);
  virtual int GetRowHeights(int index);
  virtual void CalcSizingState(int x, int y, TZGridState& state, int& index, int& sizing_pos,
                               int& sizing_ofs, TZGridDrawInfo& info);
  virtual TZInplaceEdit* CreateEditor();
  virtual bool CanEditShow();
  virtual void DrawCell(int col, int row, const TRect& rect, TZGridDrawState state) = 0;
  virtual bool SelectCell(int col, int row);

  virtual void AdjustSize(int index, int amount, bool rows);
  virtual bool CanEditAcceptKey(char key);
  virtual bool CanGridAcceptKey(uint16_t key, TShiftState shift);
  virtual bool CanEditModify();
  virtual AnsiString GetEditText(int col, int row);
  virtual void SetEditText(int col, int row, const AnsiString& value);
  virtual int GetEditLimit();
  virtual AnsiString GetEditMask(int col, int row);
  virtual TZEditStyle GetEditStyle(int col, int row);
  virtual void ColumnMoved(int from, int to);
  virtual void RowMoved(int from, int to);
  virtual void SizeChanged(int old_col_count, int old_row_count);
  virtual void TopLeftChanged();
  virtual void TimedScroll(TZGridScrollDirections directions);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual bool BeginColumnDrag(int& origin, int& destination, TPoint mouse);
  virtual bool BeginRowDrag(int& origin, int& destination, TPoint mouse);
  virtual bool CheckColumnDrag(int& origin, int& destination, TPoint mouse);
  virtual bool CheckRowDrag(int& origin, int& destination, TPoint mouse);
  virtual bool EndColumnDrag(int& origin, int& destination, TPoint mouse);
  virtual bool EndRowDrag(int& origin, int& destination, TPoint mouse);

  // ---- control overrides
  void Paint() override;
  void CreateParams(TCreateParams& params) override;
  void DoExit() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mouse_pos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mouse_pos) override;

  // ---- movement and invalidation
  void MoveColRow(int col, int row, bool move_anchor, bool show);
  void FocusCell(int col, int row, bool move_anchor);
  void MoveCurrent(int col, int row, bool move_anchor, bool show);
  void MoveAnchor(const TZGridCoord& anchor);
  void MoveTopLeft(int left, int top);
  void ClampInView(const TZGridCoord& coord);
  void InvalidateCell(int col, int row);
  void InvalidateCol(int col);
  void InvalidateRow(int row);
  void InvalidateRect(const TZGridRect& rect);
  void InvalidateGrid();
  void ChangeSize(int new_col_count, int new_row_count);
  void UpdateScrollPos();
  void UpdateScrollRange();
  void ModifyScrollBar(int bar, int scroll_code, int pos);
  void TopLeftMoved(const TZGridCoord& old_top_left);
  TRect GridRectToScreenRect(const TZGridRect& rect, bool include_line);
  bool IsActiveControl();
  void UpdateEdit();
  void HideEdit();
  void UpdateText();
  void ShowEditorChar(char ch);
  void Initialize();
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TZInplaceEdit;
  // The id of the timer that scrolls while selecting or moving past an edge.
  static constexpr uintptr_t kSelectionTimer = 1;
  int get_col_width_prv(int index) { return GetColWidths(index); }
  int get_row_height_prv(int index) { return GetRowHeights(index); }
  void calc_axis(TZGridAxisDrawInfo& axis, int extent);
  void selection_moved(const TZGridRect& old_sel);
  void draw_lines(TZGridDrawInfo& info);
  void draw_cells(int acol, int arow, int start_x, int start_y, int stop_x, int stop_y,
                  TColor color, TZGridDrawState include, TZGridDrawInfo& info);
  void draw_sizing_line(const TZGridDrawInfo& info);
  void draw_move_line();
  void move_and_scroll(int mouse, int cell_hit, TZGridDrawInfo& info, TZGridAxisDrawInfo& axis,
                       int scroll_bar, TPoint mouse_pt);
  void on_timer();
  void cancel_mode();
  void set_cursor(TMessage& m);
  void read_col_widths(TReader* reader);
  void write_col_widths(TWriter* writer);
  void read_row_heights(TReader* reader);
  void write_row_heights(TWriter* writer);
  bool extents_differ_from_ancestor(bool cols, TFiler* filer);
  void set_stored_extent(TZExtents& extents, int count, int default_value, int index, int value);
  void change_size_steps(int new_col_count, int new_row_count, int old_col_count,
                         int old_row_count);

  TZGridCoord anchor_;
  TBorderStyle border_style_ = bsSingle;
  bool can_edit_modify_ = true;
  int col_count_ = 5;
  TZExtents col_widths_;
  TZExtents tab_stops_;
  TZGridCoord current_;
  int default_col_width_ = 64;
  int default_row_height_ = 24;
  int fixed_cols_ = 1;
  int fixed_rows_ = 1;
  TColor fixed_color_ = clBtnFace;
  int grid_line_width_ = 1;
  TZGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  int row_count_ = 5;
  TZExtents row_heights_;
  TScrollStyle scroll_bars_ = ssBoth;
  TZGridCoord top_left_;
  int sizing_index_ = 0;
  int sizing_pos_ = 0;
  int sizing_ofs_ = 0;
  int move_index_ = 0;
  int move_pos_ = 0;
  TPoint hit_test_;
  TZInplaceEdit* inplace_edit_ = nullptr;  // owned (a component of the grid)
  int inplace_col_ = -1;
  int inplace_row_ = -1;
  int col_offset_ = 0;
  bool default_drawing_ = true;
  bool editor_mode_ = false;
  TZGridState grid_state_ = gsNormal;
  bool save_cell_extents_ = true;
  TZGridOptions design_options_boost_{goRowSizing, goColSizing};
  bool virtual_view_ = false;
  TWindowScrollBars bars_;
};
