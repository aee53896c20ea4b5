// TViewCell: one data cell of a view's table (a column of the horizontal
// view axis, a row of the vertical one), and TGridCell: one cell of a grid's
// data area, whose columns repeat each view column once per visible fact.
//
// Both are values holding a weak reference and two integers; every question
// is answered from the live view. A value goes engine view cell -> fact
// value times ScaleFactor -> status text or number styled by the fact. The grid side
// is reached through TCellGrid, the few questions a grid must answer.
#pragma once

#include "components/cube/calc_formula.h"
#include "components/foundation/weak_reference.h"
#include "components/foundation/wref_component.h"
#include "components/views/zerva_datapoint.h"

class TZervaView;
class TViewFact;

class TViewCell {
 public:
  // A null view gives a cell that is never valid.
  TViewCell(TZervaView* view, int column, int row);

  // EDeletedObject when the view is gone.
  TZervaView* get_view() const;
  int column() const { return column_; }
  int row() const { return row_; }
  bool IsValidCoordinates() const;
  // EOLAPValueError 21 for null, 25 for a fact of another view.
  TViewFact* ensure_fact(TViewFact* fact) const;
  // The point of the cell; engine range errors pass untranslated.
  TZervaDatapoint get_datapoint() const;
  TDatapointCategory get_cell_type() const { return get_datapoint().get_category(); }
  // The fact's value at the cell, scaled; 255 for an inactive fact.
  TCalcResult get_value(TViewFact* fact) const;
  // The status text of the fact's effective stylesheet, or the value in the
  // number format of the fact's style at the cell.
  AnsiString get_display_text(TViewFact* fact) const;

  friend bool operator==(const TViewCell& a, const TViewCell& b);

 private:
  WRefPassive::TWeakRefBase<TWRefComponent> view_;
  int column_;
  int row_;
};

// What a cell needs of a grid: its view, the visible fact of a grid column
// and the lengths of its axes (0 columns, 1 rows). Cells refer to the grid
// weakly through cell_holder, so a cell outliving its grid raises on use.
class TCellGrid {
 public:
  TCellGrid() = default;
  TCellGrid(const TCellGrid&) = delete;
  TCellGrid& operator=(const TCellGrid&) = delete;

  virtual TZervaView* CreateView() = 0;
  virtual int get_axis_length(int axis) = 0;

  WRefPassive::TWeakRefHolder<TCellGrid> cell_holder{this};

 protected:
  ~TCellGrid() = default;
};

class TGridCell {
 public:
  TGridCell(TCellGrid* grid, int column, int row);
  // The column of fact in the view cell's column; 21 for null, 254 for a
  // hidden fact or one of another view.
  TGridCell(TCellGrid* grid, const TViewCell& cell, TViewFact* fact);

  // EDeletedObject when the grid is gone.
  TCellGrid* get_grid() const;
  int column() const { return column_; }
  int row() const { return row_; }
  // Columns per view column: the visible facts, at least 1.
  int cells_per_section() const;
  int get_view_col() const { return column_ / cells_per_section(); }
  bool IsValidCoordinates() const;
  // EOLAPStateError 265 without visible facts, then 261 outside the columns.
  TViewFact* get_fact() const;
  TViewCell view_cell() const;
  // The point of the cell; engine range errors pass untranslated.
  TZervaDatapoint get_datapoint() const { return view_cell().get_datapoint(); }
  TDatapointCategory get_cell_type() const { return view_cell().get_cell_type(); }
  TCalcResult get_value() const;
  AnsiString get_display_text() const;

  // Equal cells of one live grid; never raises (a dead grid is no grid).
  friend bool operator==(const TGridCell& a, const TGridCell& b);

 private:
  TCellGrid* peek() const;

  WRefPassive::TWeakRefProxy<TCellGrid>* proxy_;
  uint32_t generation_;
  int column_;
  int row_;
};
