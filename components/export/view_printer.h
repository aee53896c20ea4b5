// The view dump: the whole cell table of an engine view as fixed-width text,
// for diagnosis. A line with the view's shape, one with its slice's
// dimension count, one header line per horizontal level and one line per row
// with the row's members and, per column, the value of every fact in use
// ("%.4f", or a short text for a calculation error).
//
// Fields are right-aligned: 14 characters per vertical dimension (a member
// and "#", or "****" for a total), 16 per fact in a cell, a cell without
// records shows "...". The printer reads the view as it is; the caller must
// not change it meanwhile. Engine and stream errors pass through.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/views/view.h"

class ViewPrinter {
 public:
  explicit ViewPrinter(KVOLAP::View& view);

  void print(std::ostream& out);

  // The text of a fact value: "%.4f" ("0.0000" for zero and for a NaN
  // without code), "#ABRT<code>", "#ERANGE", "#EDOM", "#N/A" or
  // "#ERR<code - 2000000000>".
  static std::string value_text(double value);

 private:
  void print_column_headers(std::ostream& out);
  void print_row_header(std::ostream& out, int row);
  void print_cell(std::ostream& out, int column, int row);

  KVOLAP::View& view_;
  std::vector<int> facts_;  // in use in the slice's fact set, ascending
  int slice_dims_ = 0;
};

// Writes the dump of view to out; answers out.
std::ostream& print_view(std::ostream& out, KVOLAP::View& view);
