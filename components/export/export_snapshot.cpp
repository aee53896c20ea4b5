/*
 * Holds one layout's texts and values in flat arrays and answers reporters from them. The maker
 * calls reset first, which fixes the array sizes and the widths used for indexing, then fills
 * entries through the put methods. Put and read methods compute the same index, so both depend on
 * the widths of the last reset. Positions given to a put method must lie within those sizes.
 */
#include "components/export/export_snapshot.h"

#include <utility>

namespace {

template <class T>
T at_or_empty(const std::vector<T>& items, size_t index) {
  // A negative int cast to size_t by a caller becomes huge, so it too reads as empty.
  return index < items.size() ? items[index] : T();
}

}  // namespace

void export_snapshot_t::reset(int data_columns, int data_rows, const int (&sections)[2],
                              const int (&levels)[2], int facts) {
  // The row stride for index: with 5 columns, cell (2, 3) is entry 3 * 5 + 2 = 17.
  columns_ = data_columns;
  data_.assign(static_cast<size_t>(data_columns) * static_cast<size_t>(data_rows), {});
  // The keys are cell indexes, which mean other cells once the column count changes.
  status_texts_.clear();
  fact_labels_.assign(static_cast<size_t>(facts), AnsiString());
  for (int a = 0; a < 2; ++a) {
    axis_t& axis = axes_[a];
    axis.levels = levels[a];
    // Each section gets a slot for every level: 4 sections of 3 levels need 12, and section 2,
    // level 1 is entry 7. Slots not filled stay empty.
    const size_t members = static_cast<size_t>(sections[a]) * static_cast<size_t>(levels[a]);
    axis.texts.assign(members, AnsiString());
    axis.values.assign(members, Variant());
    axis.titles.assign(static_cast<size_t>(levels[a]), AnsiString());
  }
  totals_ = title_ = header_ = footer_ = AnsiString();
}

void export_snapshot_t::put_status_text(int column, int row, AnsiString text) {
  status_texts_[index(column, row)] = std::move(text);
}

void export_snapshot_t::put_fact_label(int fact, AnsiString text) {
  fact_labels_[static_cast<size_t>(fact)] = std::move(text);
}

void export_snapshot_t::put_member(TDimAxis axis, int section, int level, AnsiString text,
                                   Variant value) {
  axis_t& a = axes_[axis];
  const size_t k = member_index(a, section, level);
  a.texts[k] = std::move(text);
  a.values[k] = std::move(value);
}

void export_snapshot_t::put_dim_title(TDimAxis axis, int level, AnsiString text) {
  axes_[axis].titles[static_cast<size_t>(level)] = std::move(text);
}

void export_snapshot_t::put_texts(AnsiString totals, AnsiString title, AnsiString header,
                                  AnsiString footer) {
  totals_ = std::move(totals);
  title_ = std::move(title);
  header_ = std::move(header);
  footer_ = std::move(footer);
}

// The status is ignored: the answer is the text last put for the cell, or empty.
AnsiString export_snapshot_t::status_text(int column, int row, int) const {
  const auto it = status_texts_.find(index(column, row));
  return it != status_texts_.end() ? it->second : AnsiString();
}

AnsiString export_snapshot_t::fact_label(int fact) const {
  return at_or_empty(fact_labels_, static_cast<size_t>(fact));
}

AnsiString export_snapshot_t::member_text(TDimAxis axis, int section, int level) const {
  const axis_t& a = axes_[axis];
  return at_or_empty(a.texts, member_index(a, section, level));
}

Variant export_snapshot_t::member_value(TDimAxis axis, int section, int level) const {
  const axis_t& a = axes_[axis];
  return at_or_empty(a.values, member_index(a, section, level));
}

AnsiString export_snapshot_t::dim_title(TDimAxis axis, int level) const {
  return at_or_empty(axes_[axis].titles, static_cast<size_t>(level));
}
