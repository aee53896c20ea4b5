/*
 * Turns a cube's rows into CSV lines, and prints a data set record by record. A row's dimension
 * values land in one reused record, whose fields are converted to text by their own types; the
 * facts follow, each with as few digits as still read back exactly. Both parts grow the same
 * string, which is checked against the line limit after each part, then written and flushed. A
 * line over the limit or a stream error throws and leaves the earlier rows written.
 */
#include <charconv>
#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/csv.h"
#include "support/olap_exception.h"
#include "support/ovt/record_ops.h"
#include "support/ovt/scalar_desc.h"
#include "support/pvarn/format.h"

namespace KVOLAP {
namespace {

// A line holds at most this many characters (8192 bytes with its NUL).
constexpr std::size_t kMaxLine = 8191;

[[noreturn]] void throw_too_big() {
  throw olap_error<std::runtime_error>(0x80000A,
                                       "Cube record is too big to be exported into CSV format");
}

bool is_text(const ovt::SFieldRep& field) {
  const int id = field.type.desc()->scalar_id();
  return id == ovt::id_char || id == ovt::id_string_ptr;
}

void format_csv_field(std::string& line, const ovt::SFieldRep& field, const void* value,
                      char separator) {
  const std::string text = field.desc().to_string(value, field.type.values());
  // Only texts are quoted, and only when a character in them would break the line's structure:
  // with a comma as separator, a,b becomes "a,b" while ab stays bare.
  if (is_text(field) &&
      text.find_first_of(std::string{separator, '"', '\n', '\r'}) != std::string::npos) {
    line += '"';
    for (char c : text) {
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
  if (line.size() > kMaxLine) throw_too_big();
}

// The value as "%.15G" when that reads back to the same double; else with
// more digits, and failing that the shortest exact text.
void format_fact(std::string& line, double value) {
  const ovt::SScalarDesc* reader = ovt::scalar_desc(ovt::id_double);
  char text[64];
  // 0.1 is settled by the first format; 0.1 + 0.2 prints as 0.3 with 15 and 16 digits, which is
  // another double, and so needs the 17 digits of 0.30000000000000004.
  for (const char* format : {"%.15G", "%.16G", "%.17G"}) {
    pvarn::snprintf(text, sizeof text, format, value);
    double back = 0;
    if (reader->from_string(&back, 1, text, INT_MAX) > 0 && back == value) {
      line += text;
      return;
    }
  }
  // A NaN ends up here, since it compares unequal to whatever was read back.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  line.append(text, end);
}

void format_csv_facts(std::string& line, const HyperCube& cube, unsigned r, char separator) {
  // Each fact writes its separator first, continuing the record's last field. With facts the line
  // may hold 8190 characters, without them 8191.
  for (unsigned f = 0; f < cube.fact_count(); ++f) {
    line += separator;
    format_fact(line, cube.facts(f)[r]);
  }
  // The last byte of the line buffer stays reserved.
  if (cube.fact_count() > 0 && line.size() > kMaxLine - 1) throw_too_big();
}

}  // namespace

void export_csv(HyperCube& cube, std::ostream& out, char separator) {
  std::vector<int> dims(cube.real_dim_count);
  fill_sequence({dims.data(), dims.size()}, 0);
  const ovt::SType type = make_projection_type(*cube.record_type, dims, 0);
  // The record works on this block, so the block must outlive it; each row reuses it.
  std::unique_ptr<unsigned char[]> buffer(
      new unsigned char[static_cast<std::size_t>(type->size())]());
  const ovt::StructPtr record(type, buffer.get());
  std::string line;
  for (unsigned r = 0; r < cube.rows(); ++r) {
    cube.fetch_dim_values(record, r, dims);
    line.clear();
    format_csv_record(line, record, separator);
    format_csv_facts(line, cube, r, separator);
    out << line << std::endl;
    if (out.bad() || out.fail())
      throw olap_error<std::runtime_error>(
          0x800008, "Error in output stream while exporting cube into CSV format");
  }
}

std::ostream& operator<<(std::ostream& out, QXVDataSet& data_set) {
  data_set.print(out) << std::endl;
  data_set.bound(0);
  // Printing moves the data set's position: the loop steps on until navigate answers something
  // other than 0.
  while (data_set.navigate(1) == 0)
    out << ovt::CStructPtr(data_set.current().handle(), data_set.record()) << std::endl;
  return out;
}

}  // namespace KVOLAP
