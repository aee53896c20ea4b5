/*
 * Adds spreadsheet number formats and numeric attributes to the HTML reporter's page. export_data
 * gathers the distinct pairs of style and value type from the whole table, then hands over to the
 * base class. The overrides supply what differs: write_css emits rules for each gathered pair
 * under the name from get_style_name, and the cell methods move numbers from the text into an
 * attribute. Gathering has to come first, since write_css reads only that list.
 */
#include "components/export/xls_report.h"

#include <charconv>
#include <cmath>

namespace {

const char* suffix_of(TOLAPFieldType type) {
  switch (type) {
    case oft_Word:
    case oft_Smallint:
    case oft_Integer:
      return "int";
    case oft_Float:
      return "dbl";
    case oft_Currency:
      return "cur";
    case oft_DateTime:
      return "dt";
    case oft_Date:
      return "date";
    case oft_Time:
      return "time";
    default:
      return nullptr;
  }
}

bool has_value_attribute(uint8_t kind) {
  return kind != ck_container && kind != ck_empty && kind != ck_header && kind != ck_footer;
}

// "%f": six decimals and "." whatever the locale.
AnsiString fixed6(double value) {
  // Room for the longest double: sign, 309 digits, point and 6 decimals.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return AnsiString(buffer, result.ptr);
}

}  // namespace

AnsiString mso_number_format(TOLAPFieldType type) {
  switch (type) {
    case oft_None:
    case oft_String:
    case oft_Boolean:
      return "\"\\@\"";
    case oft_Word:
    case oft_Smallint:
    case oft_Integer:
      return "General";
    case oft_Float:
      return "Standard";
    case oft_Currency:
      return "Currency";
    case oft_DateTime:
      return "\"d\\/m\\/yyyy\\\\ h\\:mm\"";
    case oft_Date:
      return "\"Short Date\"";
    case oft_Time:
      return "\"Short Time\"";
    default:
      return "";
  }
}

void TZervaXLSReport::add_pair(uint8_t style, TOLAPFieldType type) {
  // Style 3 with type value 4 gives 3 * 256 + 4 = 772. Type values must stay below 256, or keys of
  // different styles would collide.
  const size_t key = static_cast<size_t>(style) << 8 | type;
  if (seen_[key]) return;
  seen_[key] = true;
  additional_styles_.push_back({style, type});
}

bool TZervaXLSReport::export_data(const exp_data_t& data) {
  // Called for its checks alone: it raises on a missing stream, table or styles before the table
  // is dereferenced below.
  checked_stream(data);
  // Pairs of an earlier export must not reach this page's CSS.
  additional_styles_.clear();
  seen_.reset();
  for (const uint8_t style : {5, 4, 3, 2, 1, 0}) add_pair(style, oft_String);
  const exp_table_t& table = *data.table;
  for (int r = 0, rows = table.count(); r < rows; ++r) {
    const exp_row_t& row = table.item(r);
    for (int c = 0, cells = row.count(); c < cells; ++c) {
      const cell_desc_t& cell = row.item(c);
      add_pair(cell.style, cell.value_type);
    }
  }
  return TZervaHTMLReport::export_data(data);
}

AnsiString TZervaXLSReport::get_html_tag_params(html_tag_t tag) {
  if (tag == ht_html) return "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
  return TZervaHTMLReport::get_html_tag_params(tag);
}

// Types without a suffix share the bare name: string and Boolean cells of style 3 both use
// "kvcs3", which works because their number format is the same.
AnsiString TZervaXLSReport::get_style_name(uint8_t style, TOLAPFieldType type) {
  const char* suffix = suffix_of(type);
  AnsiString name = "kvcs" + std::to_string(style);
  if (suffix != nullptr) name += AnsiString("_") + suffix;
  return name;
}

void TZervaXLSReport::write_css(const style_list_t& styles) {
  for (const ex_style_t& pair : additional_styles_) {
    const AnsiString name = get_style_name(pair.style, pair.value_type);
    // The pair's style indexes the style list directly, so it must be a valid index there. The
    // number format follows as a second rule for the same class.
    write_style(css_stream(), name, pair.style, styles.items[pair.style]);
    const AnsiString format = mso_number_format(pair.value_type);
    if (!format.empty())
      write_line(css_stream(), "." + name + " { mso-number-format: " + format + "; }");
  }
  write_line(css_stream(), "");
}

AnsiString TZervaXLSReport::get_cell_descriptor(const cell_data_t& cell) {
  AnsiString out = TZervaHTMLReport::get_cell_descriptor(cell);
  const cell_desc_t& c = *cell.cell;
  if (!has_value_attribute(c.kind)) return out;
  switch (c.value_type) {
    case oft_Word:
    case oft_Smallint:
    case oft_Integer:
    // Dates go out as whole numbers, while date-times keep their fraction in the branch below.
    case oft_Date: {
      const Variant v = c.GetValue(cell.grid, *cell.styles);
      if (!VarIsClear(v)) out += "x:num=" + std::to_string(v.AsInteger()) + " ";
      break;
    }
    case oft_Float:
    case oft_Currency:
    case oft_DateTime:
    case oft_Time: {
      const Variant v = c.GetValue(cell.grid, *cell.styles);
      if (VarIsClear(v)) break;
      const double value = v.AsDouble();
      // A spreadsheet reads no number from "nan" or "inf": such cells carry none.
      if (std::isfinite(value)) out += "x:num=" + fixed6(value) + " ";
      break;
    }
    default:
      break;
  }
  return out;
}

AnsiString TZervaXLSReport::get_cell_contents(const cell_data_t& cell) {
  // Relies on the enumeration's order: types from oft_Word on lose their text.
  if (cell.cell->value_type >= oft_Word) return "";
  return TZervaHTMLReport::get_cell_contents(cell);
}
