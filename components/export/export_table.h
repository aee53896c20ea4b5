// The table of the export model: rows of cell descriptors behind the read
// interfaces that reporters use (exp_table_t, exp_row_t), the table that a
// model's maker fills (data_table_t), and what a reporter receives
// (exp_data_t).
//
// A reporter owns nothing of the model and keeps no reference into it after
// export_data returns. Reading a row's cells in any order costs constant
// time per cell.
#pragma once

#include <vector>

#include "components/export/export_cell.h"
#include "components/export/export_styles.h"

class export_text_provider_t;

template <class T>
class c_list_t {
 public:
  virtual ~c_list_t() = default;
  virtual int count() const = 0;
  // REQUIRES: 0 <= index < count() (a row answers its unset cell otherwise).
  virtual const T& item(int index) const = 0;
};

// A row. This base is an empty row whose every item is the unset descriptor.
class exp_row_t : public c_list_t<cell_desc_t> {
 public:
  int count() const override { return 0; }
  const cell_desc_t& item(int index) const override;

 protected:
  static const cell_desc_t& unset_cell();
};

using exp_table_t = c_list_t<exp_row_t>;

class data_row_t : public exp_row_t {
 public:
  int count() const override { return static_cast<int>(cells_.size()); }
  const cell_desc_t& item(int index) const override;

  void append(const cell_desc_t& cell) { cells_.push_back(cell); }
  // Puts cell in front of the row's cells.
  void prepend(const cell_desc_t& cell) { cells_.insert(cells_.begin(), cell); }
  // Puts the cells, in their order, in front of the row's cells.
  void insert_front(const std::vector<cell_desc_t>& cells) {
    cells_.insert(cells_.begin(), cells.begin(), cells.end());
  }

 private:
  std::vector<cell_desc_t> cells_;
};

class data_table_t : public exp_table_t {
 public:
  explicit data_table_t(int rows) : rows_(static_cast<size_t>(rows)) {}
  int count() const override { return static_cast<int>(rows_.size()); }
  // The reference stays valid as long as the table.
  const data_row_t& item(int index) const override { return rows_.at(static_cast<size_t>(index)); }
  data_row_t& row(int index) { return rows_.at(static_cast<size_t>(index)); }

 private:
  std::vector<data_row_t> rows_;
};

// What a reporter receives; all three belong to the model's maker.
struct exp_data_t {
  const exp_table_t* table = nullptr;
  const style_list_t* styles = nullptr;
  const export_text_provider_t* grid = nullptr;
};
