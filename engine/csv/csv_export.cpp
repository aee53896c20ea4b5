/*
 * Exports a cube as CSV text and prints a data set to a stream. For each row the export fetches
 * the dimension values into one reused record, appends its fields and then the row's facts to one
 * reused string, and writes that string as a line. Floating values, in dimensions and facts alike,
 * share one number format; other types use their own text conversion. An overlong line or a failed
 * stream ends the export by exception, with the earlier rows already written.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/csv/csv.h"
#include "support/olap_exception.h"
#include "support/ovt/record_ops.h"
#include "support/ovt/scalar_desc.h"

namespace KVOLAP {
namespace {

// A line holds at most this many characters (8192 bytes with its NUL).
constexpr std::size_t kMaxLine = 8191;

[[noreturn]] void throw_too_big() {
  throw olap_error<std::runtime_error>(0x80000A,
                                       "Cube record is too big to be exported into CSV format");
}

bool is_text_column(const ovt::SFieldRep& field) {
  const int id = field.type.desc()->scalar_id();
  return id == ovt::id_char || id == ovt::id_string_ptr;
}

// The shortest text that reads back to the same value, with "."; whole
// numbers in plain digits, never in exponent form.
template <class T>
void append_number(std::string& line, T value) {
  // Ample room: the fixed form is taken only below 1e21, so it needs at most 21 digits and a sign.
  char text[128];
  std::to_chars_result r;
  // Without a format, to_chars picks the shorter notation, so 100000 would come out as 1e+05; the
  // fixed form keeps its digits. Infinities and NaN fail the first test and take the general form.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < T(1e21))
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  else
    r = std::to_chars(text, text + sizeof text, value);
  line.append(text, r.ptr);
}

// True when the number was written; false for fields of other types.
bool format_float_field(std::string& line, const ovt::SFieldRep& field, const void* value) {
  switch (field.type.desc()->scalar_id()) {
    case ovt::id_float: {
      float v;
      // Copied out rather than dereferenced, so the field's address need not be aligned for the
      // type.
      std::memcpy(&v, value, sizeof v);
      append_number(line, v);
      return true;
    }
    case ovt::id_double: {
      double v;
      std::memcpy(&v, value, sizeof v);
      append_number(line, v);
      return true;
    }
    case ovt::id_ldouble: {
      long double v = 0;
      std::memcpy(&v, value, 10);  // the x87 extended format without its padding
      append_number(line, v);
      return true;
    }
    default:
      return false;
  }
}

bool needs_quotes(const std::string& text, char separator) {
  // An empty or blank text would make a blank line, which readers skip.
  return text.find_first_of(std::string{separator, '"', '\n', '\r'}) != std::string::npos ||
         text.find_first_not_of(" \t") == std::string::npos;
}

void format_csv_field(std::string& line, const ovt::SFieldRep& field, const void* value,
                      char separator) {
  if (format_float_field(line, field, value)) return;
  const std::string text = field.desc().to_string(value, field.type.values());
  if (is_text_column(field) && needs_quotes(text, separator)) {
    line += '"';
    for (char c : text) {
      // A quote inside the text is doubled: a"b goes out as "a""b".
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  } else {
    line += text;
  }
}

void format_csv_record(std::string& line, const ovt::StructRef& record, char separator) {
  const ovt::STypeRep& type = record.type();
  for (int i = 0; i < type.field_count(); ++i) {
    if (i > 0) line += separator;
    const ovt::SFieldRep& field = type.field(i);
    format_csv_field(line, field, static_cast<const char*>(record.data()) + field.offset,
                     separator);
  }
  // Tested once the whole record is appended: 8191 characters pass, 8192 throw.
  if (line.size() > kMaxLine) throw_too_big();
}

void format_csv_facts(std::string& line, const HyperCube& cube, unsigned r, char separator) {
  for (unsigned f = 0; f < cube.fact_count(); ++f) {
    line += separator;
    append_number(line, cube.facts(f)[r]);
  }
  // The last byte of the line buffer stays reserved.
  if (cube.fact_count() > 0 && line.size() > kMaxLine - 1) throw_too_big();
}

}  // namespace

void export_csv(HyperCube& cube, std::ostream& out, char separator) {
  std::vector<int> dims(cube.real_dim_count);
  fill_sequence({dims.data(), dims.size()}, 0);
  // The same dims list must serve the projection type and fetch_dim_values, since the record is
  // laid out by that type.
  const ovt::SType type = make_projection_type(*cube.record_type, dims, 0);
  std::unique_ptr<unsigned char[]> buffer(
      new unsigned char[static_cast<std::size_t>(type->size())]());
  const ovt::StructPtr record(type, buffer.get());
  std::string line;
  for (unsigned r = 0; r < cube.rows(); ++r) {
    cube.fetch_dim_values(record, r, dims);
    // The formatters only append, so without this a line would repeat the rows before it.
    line.clear();
    format_csv_record(line, record, separator);
    format_csv_facts(line, cube, r, separator);
    out << line << std::endl;
    // std::endl has flushed the row, so a failed write shows here, before the next row is fetched.
    if (out.bad() || out.fail())
      throw olap_error<std::runtime_error>(
          0x800008, "Error in output stream while exporting cube into CSV format");
  }
}

std::ostream& operator<<(std::ostream& out, QXVDataSet& data_set) {
  data_set.print(out) << std::endl;
  data_set.bound(0);
  while (data_set.navigate(1) == 0)
    out << ovt::CStructPtr(data_set.current().handle(), data_set.record()) << std::endl;
  return out;
}

}  // namespace KVOLAP
