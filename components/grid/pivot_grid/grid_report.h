// The pivot grid as the export layer sees it: TGridExportSource answers
// what the export layout and the reporters read of a grid (its settings,
// the sections and members of its view's axes, its data cells with their
// values and styles) and what the diagnostic window reads (the engine view
// and the cube behind it).
//
// A source borrows the grid and reads it afresh on every call; it lives for
// one export or one opening of the window (TZervaGrid::Report and
// TZervaGrid::ShowStatistic make one on the stack). Its change stamp is the
// grid's: the export reads nothing more of a grid that changed. Main thread
// only.
#pragma once

#include "components/export/export_grid.h"
#include "components/export/statistic_grid.h"

class TZervaGrid;
class TViewAxis;

class TGridExportSource : public export_grid_t, public statistic_grid_t {
 public:
  explicit TGridExportSource(TZervaGrid* grid) : grid_(grid) {}

  TZervaGrid* grid() const { return grid_; }

  // ---- export_text_provider_t
  exp_cell_value_t data_value(int column, int row) const override;
  AnsiString status_text(int column, int row, int status) const override;
  AnsiString fact_label(int fact) const override;
  AnsiString member_text(TDimAxis axis, int section, int level) const override;
  Variant member_value(TDimAxis axis, int section, int level) const override;
  AnsiString dim_title(TDimAxis axis, int level) const override;
  AnsiString totals_text() const override;
  AnsiString title_text() const override;
  AnsiString header_text() const override;
  AnsiString footer_text() const override;

  // ---- export_grid_t
  style_item_t element_style(int index) const override;
  bool title_visible() const override;
  bool use_on_export(bool footer) const override;
  int band_height(bool footer) const override;
  bool header_above_title() const override;
  bool facts_heading_always_visible() const override;
  int visible_fact_count() const override;
  int axis_width(TDimAxis axis) const override;
  int axis_length(TDimAxis axis) const override;
  int drill_down_level(TDimAxis axis) const override;
  int section_level(TDimAxis axis, int section) const override;
  bool section_collapsed(TDimAxis axis, int section) const override;
  int coincidence(TDimAxis axis, int a, int b) const override;
  TOLAPFieldType level_type(TDimAxis axis, int level) const override;
  bool cell_valid(int column, int row) const override;
  style_item_t cell_style(int column, int row) const override;
  uint64_t change_stamp() const override;

  // ---- statistic_grid_t
  TComponent* statistic_owner() override;
  HWND statistic_parent_wnd() override;
  KVOLAP::View* statistic_view() override;
  TZervaCube* statistic_cube() override;

 private:
  TViewAxis* view_axis(TDimAxis axis) const;

  TZervaGrid* grid_;
};
