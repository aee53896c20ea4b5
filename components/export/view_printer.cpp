/*
 * Dumps an engine view as aligned text. The constructor notes the slice's dimension count and the
 * facts in use; print then writes the header lines from axis 1 and, for each position of axis 0, a
 * row header followed by its cells. Headers and cells take their widths from the same two
 * constants and the number of facts, which keeps the columns in line.
 */
#include "components/export/view_printer.h"

#include <charconv>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "engine/views/axis_section.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_set.h"
#include "engine/formula/calc_error_value.h"
#include "support/ovt/field.h"

namespace {

constexpr int kDimWidth = 14;
constexpr int kFactWidth = 16;

// The field's value as text (its own width setting does not reach the
// stream's field).
std::string field_text(const ovt::StructRef& record, int i) {
  std::ostringstream s;
  ovt::SField(record, i).print(s);
  return s.str();
}

}  // namespace

ViewPrinter::ViewPrinter(KVOLAP::View& view) : view_(view) {
  const KVOLAP::Slice& slice = *view.slice();
  slice_dims_ = static_cast<int>(slice.order().size());
  // Without a fact set facts_ stays empty; cell fields then have width 0 and a cell with records
  // prints nothing.
  if (const auto& set = slice.factset())
    for (int n = 0; n < KVOLAP::kMaxRegistryFacts; ++n)
      if (set->use_count(n) > 0) facts_.push_back(n);
}

std::string ViewPrinter::value_text(double value) {
  const int code = KVOLAP::calc_result_code(value);
  if (code < 0) {
    // A negative code means the value prints as a number, and -3 prints as zero whatever the
    // double holds. The comparison with 0 also catches negative zero, which to_chars would write
    // as "-0.0000".
    if (code == -3 || value == 0) value = 0;
    // The longest double needs a sign, 309 digits, a point and 4 decimals, so 400 characters
    // suffice.
    char buffer[400];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, r.ptr);
  }
  if (code < 2000000000) return "#ABRT" + std::to_string(code);
  // The three named codes must be tested before the general case, which would otherwise print them
  // as "#ERR" with a number.
  if (code == KVOLAP::kCalcRangeError) return "#ERANGE";
  if (code == KVOLAP::kCalcMathError) return "#EDOM";
  if (code == KVOLAP::kCalcNotAvailable) return "#N/A";
  return "#ERR" + std::to_string(code - 2000000000);
}

void ViewPrinter::print_column_headers(std::ostream& out) {
  const KVOLAP::ViewAxis& columns = view_.axis(1);
  const int vertical = static_cast<int>(view_.axis(0).dimensions().size());
  const int levels = static_cast<int>(columns.dimensions().size());
  const int width = kFactWidth * static_cast<int>(facts_.size());
  for (int f = 0; f < levels; ++f) {
    // One space padded to the row header's width: 28 characters for two vertical dimensions.
    out << '\n' << std::setw(kDimWidth * vertical) << ' ';
    for (int c = 0; c < columns.size(); ++c) {
      KVOLAP::AxisSection section(columns, c, c);
      if (section.group.level < f) {
        out << std::setw(width) << "********";
        continue;
      }
      KVOLAP::AxisSection::fetch_record(section);
      out << std::setw(width) << field_text(section.record, f);
    }
  }
}

void ViewPrinter::print_row_header(std::ostream& out, int row) {
  const KVOLAP::ViewAxis& rows = view_.axis(0);
  KVOLAP::AxisSection section(rows, row, row);
  KVOLAP::AxisSection::fetch_record(section);
  const int vertical = static_cast<int>(rows.dimensions().size());
  for (int i = 0; i < vertical; ++i) {
    // The null test comes first so that no field is read without data. The member takes 13
    // characters and "#" the fourteenth.
    if (section.data == nullptr || ovt::SField(section.record, i).is_null())
      out << std::setw(kDimWidth) << "****";
    else
      out << std::setw(kDimWidth - 1) << field_text(section.record, i) << '#';
  }
}

void ViewPrinter::print_cell(std::ostream& out, int column, int row) {
  const KVOLAP::View::Cell cell(view_, column, row);
  if (cell.point.group < 0) {
    out << std::setw(kFactWidth * static_cast<int>(facts_.size())) << "...";
    return;
  }
  // One star per slice dimension below the cell's level: 4 dimensions at level 1 give 4 - 1 - 1 =
  // 2, so 12.5 prints as "**12.5000". Stars and value are joined first because setw pads only the
  // next item written.
  const int stars = slice_dims_ - cell.point.level - 1;
  for (const int fact : facts_)
    out << std::setw(kFactWidth)
        << std::string(static_cast<size_t>(stars > 0 ? stars : 0), '*') +
               value_text(cell.value(fact));
}

void ViewPrinter::print(std::ostream& out) {
  out << std::right << std::setfill(' ');
  print_column_headers(out);
  out << '\n';
  const int rows = view_.axis(0).size();
  const int columns = view_.axis(1).size();
  for (int r = 0; r < rows; ++r) {
    print_row_header(out, r);
    for (int c = 0; c < columns; ++c) print_cell(out, c, r);
    out << '\n';
  }
}

std::ostream& print_view(std::ostream& out, KVOLAP::View& view) {
  out << view << " Cardinality: " << view.slice()->order().size() << '\n';
  ViewPrinter(view).print(out);
  return out;
}
