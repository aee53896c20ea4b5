/*
 * Answers indexes outside a row with one shared, static unset cell, so the returned reference
 * stays valid.
 */
#include "components/export/export_table.h"

const cell_desc_t& exp_row_t::unset_cell() {
  static const cell_desc_t unset;
  return unset;
}

const cell_desc_t& exp_row_t::item(int) const {
  return unset_cell();
}

const cell_desc_t& data_row_t::item(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return unset_cell();
  return cells_[static_cast<size_t>(index)];
}
