// The export layout: builds the export model of what a pivot grid shows
// (title and header rows, the column-header band with the nested horizontal
// dimension titles, merged horizontal member runs with their totals, fact
// headings, data rows with the vertical members and subtotals, the footer)
// with the styles its cells point into and the texts and values of its
// cells, and hands it to a reporter.
//
// Reading the grid may run the application's code, which may change the
// grid: the model then no longer pictures it. The layout reads nothing once
// the grid's change stamp moved; it builds the model again from the grid as
// it is then. The reporter reads only the model, so what it writes is one
// picture of the grid and runs no code of the application.
//
// One export_cube_t serves one export; it owns the styles, the table and
// the texts, the reporter is borrowed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "components/export/export_grid.h"
#include "components/export/export_snapshot.h"
#include "components/export/export_table.h"
#include "components/export/zerva_reporter.h"

class export_cube_t {
 public:
  explicit export_cube_t(TZervaOLAPReporter* reporter) : reporter_(reporter) {}
  export_cube_t(const export_cube_t&) = delete;
  export_cube_t& operator=(const export_cube_t&) = delete;

  // Without a reporter: false, nothing built. Otherwise builds the model of
  // grid, sets the reporter's title to the grid's and answers the reporter's
  // export_data. EOLAPOutOfRange ERR_ARG_RANGE ("Column Count" or "Row
  // Count" of "export_cube") when the table would need more than 65535
  // columns or rows; ERR_STYLE_NDX_RANGE when the data cells need more than
  // 249 styles; EOLAPStateError ERR_EXPORT_GRID_CHANGING
  // when the grid changed while each of kAttempts models was built; the
  // reporter is then not called. The library's exceptions pass through,
  // other standard exceptions become library exceptions.
  bool Export(const export_grid_t& grid);

  const style_list_t& styles() const { return styles_; }

  static constexpr int kAttempts = 4;

 private:
  struct measures_t {
    int Lh, Nh, Nf, Lv, Nv, C, R, W;
    bool F, B, title, header, footer;
  };

  // Thrown by a read after which the grid's stamp moved.
  struct grid_changed_t {};

  // False when the grid changed meanwhile.
  bool build(const export_grid_t& grid);
  void build_model();
  template <class Read>
  auto read(Read read_grid) const;
  void add_element_styles(const export_grid_t& grid, const measures_t& m);
  void add_dim_titles(std::vector<cell_desc_t>& out, TDimAxis axis, int levels, uint8_t nesting);
  void read_member(TDimAxis axis, int section, int level);
  void add_horizontal_level(data_row_t& row, int level);
  int add_row_sections(int level, int& section, int& row);
  void add_data_row(data_row_t& row, int data_row);
  uint8_t style_of(int column, int row);

  TZervaOLAPReporter* reporter_;
  style_list_t styles_;
  std::unordered_map<style_item_t, uint8_t, style_hasher_t, same_style_t> style_index_;

  std::unique_ptr<data_table_t> table_;
  export_snapshot_t texts_;

  // The model being built.
  const export_grid_t* grid_ = nullptr;
  uint64_t stamp_ = 0;
  measures_t m_{};
};
