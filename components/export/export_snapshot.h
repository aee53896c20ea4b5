// The texts and values of an export model, read once from the grid while
// the layout is built: what the reporters read, so that writing calls no
// code of the application and every cell is read as the layout saw the grid.
//
// export_cube_t sizes it for one layout and fills it as it makes the cells;
// it answers only what was put in (anything else reads as empty).
// Main thread only.
#pragma once

#include <unordered_map>
#include <vector>

#include "components/export/export_text_provider.h"

class export_snapshot_t : public export_text_provider_t {
 public:
  // Empties it for data_columns x data_rows data cells, axes of sections x
  // levels (by TDimAxis) and facts fact headings.
  void reset(int data_columns, int data_rows, const int (&sections)[2], const int (&levels)[2],
             int facts);

  void put_data(int column, int row, exp_cell_value_t value) { data_[index(column, row)] = value; }
  void put_status_text(int column, int row, AnsiString text);
  void put_fact_label(int fact, AnsiString text);
  void put_member(TDimAxis axis, int section, int level, AnsiString text, Variant value);
  void put_dim_title(TDimAxis axis, int level, AnsiString text);
  void put_texts(AnsiString totals, AnsiString title, AnsiString header, AnsiString footer);

  // ---- export_text_provider_t
  exp_cell_value_t data_value(int column, int row) const override {
    const size_t k = index(column, row);
    return k < data_.size() ? data_[k] : exp_cell_value_t{};
  }
  AnsiString status_text(int column, int row, int status) const override;
  AnsiString fact_label(int fact) const override;
  AnsiString member_text(TDimAxis axis, int section, int level) const override;
  Variant member_value(TDimAxis axis, int section, int level) const override;
  AnsiString dim_title(TDimAxis axis, int level) const override;
  AnsiString totals_text() const override { return totals_; }
  AnsiString title_text() const override { return title_; }
  AnsiString header_text() const override { return header_; }
  AnsiString footer_text() const override { return footer_; }

 private:
  struct axis_t {
    int levels = 0;
    std::vector<AnsiString> texts;  // by section * levels + level
    std::vector<Variant> values;
    std::vector<AnsiString> titles;  // by level
  };

  size_t index(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
  }
  static size_t member_index(const axis_t& a, int section, int level) {
    return static_cast<size_t>(section) * static_cast<size_t>(a.levels) +
           static_cast<size_t>(level);
  }

  int columns_ = 0;
  std::vector<exp_cell_value_t> data_;
  std::unordered_map<size_t, AnsiString> status_texts_;  // by index of the cell
  std::vector<AnsiString> fact_labels_;
  axis_t axes_[2];
  AnsiString totals_, title_, header_, footer_;
};
