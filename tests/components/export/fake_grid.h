// A hand-built picture of a grid for the reporters: a text provider whose
// texts follow from the coordinates unless a test sets them, and helpers
// that build cells and tables.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "components/export/export_table.h"
#include "components/export/export_text_provider.h"

namespace export_test {

// Overrides backed by a std::function or a string can be changed by a test at any time, and the
// next call sees the change. Status texts, fact labels and dimension titles are fixed; a test
// needing others has to derive from this class.
class FakeGrid : public export_text_provider_t {
 public:
  // Data values: column + row / 10 unless set.
  std::function<exp_cell_value_t(int, int)> value_of = [](int c, int r) {
    // Dividing by 10.0 keeps the fraction: column 2, row 3 gives 2.3. Values are distinct only for
    // rows below 10, since column 0, row 10 equals column 1, row 0. The trailing 0 is the status,
    // meaning a normal value.
    return exp_cell_value_t{c + r / 10.0, 0};
  };
  // Member texts "h<section>.<level>" / "v<section>.<level>" unless set.
  std::function<AnsiString(TDimAxis, int, int)> member_of = [](TDimAxis a, int s, int l) {
    return AnsiString((a == da_horizontal ? "h" : "v") + std::to_string(s) + "." +
                      std::to_string(l));
  };
  // Looks up member_of at call time, so replacing member_of alone also changes the values. The
  // lambda holds this grid's address, and a copy of the grid would still call the original.
  std::function<Variant(TDimAxis, int, int)> member_value_of = [this](TDimAxis a, int s, int l) {
    return Variant(member_of(a, s, l));
  };
  AnsiString title = "Title";
  AnsiString header = "Header";
  AnsiString footer = "Footer";
  AnsiString totals = "Totals";

  exp_cell_value_t data_value(int column, int row) const override { return value_of(column, row); }
  AnsiString status_text(int, int, int status) const override {
    return "#S" + std::to_string(status);
  }
  AnsiString fact_label(int fact) const override { return "F" + std::to_string(fact); }
  AnsiString member_text(TDimAxis axis, int section, int level) const override {
    return member_of(axis, section, level);
  }
  Variant member_value(TDimAxis axis, int section, int level) const override {
    return member_value_of(axis, section, level);
  }
  AnsiString dim_title(TDimAxis axis, int level) const override {
    // Axis and level alone decide the text: level 2 on the horizontal axis is "HDim2".
    return (axis == da_horizontal ? "HDim" : "VDim") + std::to_string(level);
  }
  AnsiString totals_text() const override { return totals; }
  AnsiString title_text() const override { return title; }
  AnsiString header_text() const override { return header; }
  AnsiString footer_text() const override { return footer; }
};

// Takes plain ints so that tests need no casts, then narrows them to the field widths. Nothing is
// range-checked: a style of 256 would wrap to 0. The default style 2 is the axis value entry of
// styles().
inline cell_desc_t cell(uint8_t kind, int col, int row, int col_span = 1, int row_span = 1,
                        int style = 2, int nesting = 0, TOLAPFieldType type = oft_String) {
  cell_desc_t c;
  c.col = static_cast<uint16_t>(col);
  c.row = static_cast<uint16_t>(row);
  c.col_span = static_cast<uint16_t>(col_span);
  c.row_span = static_cast<uint16_t>(row_span);
  c.style = static_cast<uint8_t>(style);
  c.nesting = static_cast<uint8_t>(nesting);
  c.kind = kind;
  c.value_type = type;
  return c;
}

// Style 7 is the first data style that styles() adds after its seven element styles.
inline cell_desc_t data(int col, int row, int style = 7) {
  return cell(ck_data, col, row, 1, 1, style, 0, oft_Float);
}

// A table whose rows hold the given cells.
inline data_table_t table(std::initializer_list<std::vector<cell_desc_t>> rows) {
  // All rows exist from the start, so an empty inner list still leaves a row that a test can fill
  // later.
  data_table_t t(static_cast<int>(rows.size()));
  int r = 0;
  for (const auto& row : rows) {
    for (const cell_desc_t& c : row) t.row(r).append(c);
    ++r;
  }
  return t;
}

// Seven element styles (named as an export names them) and n data styles.
inline style_list_t styles(int data_styles = 1) {
  // Position is what counts: cells refer to styles by index, so the title entry must stay at 4 and
  // the footer at 6. Adding or moving a name shifts the data styles away from 7.
  static const char* names[] = {"body",         "dimension title", "dimention axis values",
                                "fact heading", "title",           "header",
                                "footer"};
  style_list_t list;
  for (const char* name : names) {
    style_item_t item;
    item.name = name;
    list.add(item);
  }
  // k = 0 yields "style07" at index 7, so name and index agree.
  for (int k = 0; k < data_styles; ++k) {
    style_item_t item;
    item.name = "style0" + std::to_string(7 + k);
    item.format = "0.00";
    item.alignment = 1;
    list.add(item);
  }
  return list;
}

}  // namespace export_test
