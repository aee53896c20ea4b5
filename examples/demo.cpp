// Demonstration on the bundled sample data: imports the ';'-separated sales
// file into a column-stored data set, builds a data cube from it with Quantity
// and Amount as facts, and prints the cube's dimensions, its fact totals and
// a pivot of the amount by region and product (rows) and salesman (columns)
// with subtotals and grand totals, computed by a slice and a view.
#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/aggregator.h"
#include "engine/axis_section.h"
#include "engine/csv.h"
#include "engine/data_cube.h"
#include "engine/dataset.h"
#include "engine/fact_set.h"
#include "engine/facts_registry.h"
#include "engine/slice.h"
#include "engine/view.h"
#include "support/olap_exception.h"
#include "support/ovt/layout.h"
#include "support/ovt/type.h"
#include "support/pvarn/format.h"
#include "support/pvarn/smart_ptr.h"
#include "support/pvarn/timer.h"

namespace {

const char* const kHeader = "Region;Product;Salesman;Date;Quantity;Amount";
// Capacity of the text columns; longer texts are cut to 63 characters.
constexpr int kTextWidth = 64;
// How many values of each dimension are listed.
constexpr unsigned kShownValues = 5;

// One line of the file: three texts, a date, an integer and a double.
ovt::SType sales_record_type() {
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_char, kTextWidth, 0u, "Region");
  layout.items.emplace_back(ovt::id_char, kTextWidth, 0u, "Product");
  layout.items.emplace_back(ovt::id_char, kTextWidth, 0u, "Salesman");
  layout.items.emplace_back(ovt::id_date, 0, 0u, "Date");
  layout.items.emplace_back(ovt::id_int32, 0, 0u, "Quantity");
  layout.items.emplace_back(ovt::id_double, 0, 0u, "Amount");
  return ovt::SType(std::string(), layout);
}

// The file's text with its header line checked and then blanked: the import
// skips blank lines, so its error messages keep the file's line numbers.
std::string read_sales_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t end = std::min(text.find('\n'), text.size());
  std::string header = text.substr(0, end);
  if (!header.empty() && header.back() == '\r') header.pop_back();
  if (header != kHeader)
    throw std::runtime_error(path + ": the first line must be the header " + kHeader);
  text.erase(0, end);
  return text;
}

// The text of a dimension's value with that code.
std::string dim_value(KVOLAP::HyperCube& cube, unsigned dim, unsigned code) {
  const ovt::SFieldRep& field = cube.record_type->field(static_cast<int>(dim));
  return field.desc().to_string(cube.dim_data(dim)->value(code), field.type.values());
}

unsigned dim_number(const KVOLAP::HyperCube& cube, const char* name) {
  const ovt::SFieldRep* field = cube.record_type->find_field(name);
  if (!field) throw std::runtime_error(std::string("The cube has no dimension ") + name);
  return static_cast<unsigned>(field->index);
}

void print_dimensions(KVOLAP::HyperCube& cube) {
  std::cout << "Dimensions:\n";
  for (unsigned d = 0; d < cube.dim_count(); ++d) {
    const unsigned count = cube.dim_data(d)->count();
    std::string shown;
    for (unsigned code = 0; code < count && code < kShownValues; ++code)
      shown += (code ? ", " : "") + dim_value(cube, d, code);
    if (count > kShownValues) shown += ", ...";
    std::cout << pvarn::strprintf("  %-10s %6d values: %s\n", cube.record_type->field(d).name,
                                  static_cast<int>(count), shown.c_str());
  }
}

void print_fact_totals(const KVOLAP::HyperCube& cube) {
  std::cout << "Fact totals:\n";
  for (unsigned f = 0; f < cube.fact_count(); ++f) {
    const double* values = cube.facts(f);
    double total = 0;
    for (unsigned r = 0; r < cube.rows(); ++r) total += values[r];
    std::cout << pvarn::strprintf("  %-10s %14.2f\n", cube.fact_names[f].c_str(), total);
  }
}

// The text of field i of a record of `type` at `data`.
std::string field_text(const ovt::STypeRep& type, const void* data, int i) {
  const ovt::SFieldRep& field = type.field(i);
  return field.desc().to_string(static_cast<const char*>(data) + field.offset, field.type.values());
}

// Labels of one axis's entries: the member's values, "Total" for the levels
// the member does not fix.
std::vector<std::vector<std::string>> axis_labels(const KVOLAP::ViewAxis& axis) {
  const int levels = static_cast<int>(axis.dimensions().size());
  std::vector<std::vector<std::string>> labels;
  for (int i = 0; i < axis.size(); ++i) {
    KVOLAP::AxisSection section(axis, i, i + 1);
    KVOLAP::AxisSection::fetch_record(section);
    std::vector<std::string> label;
    for (int l = 0; l < levels; ++l)
      label.push_back(l <= section.group.level ? field_text(*axis.record_type(), section.data, l)
                      : l == section.group.level + 1 ? "Total"
                                                     : "");
    labels.push_back(label);
  }
  return labels;
}

// The sum of a fact with its row dimensions (vertical, nested) and its column
// dimension, with subtotals and grand totals, computed by a slice and a view.
void print_pivot(KVOLAP::HyperCube& cube, const std::vector<const char*>& row_dims,
                 const char* column_dim, const char* fact_name) {
  const int column = cube.find_fact(fact_name);
  if (column < 0) throw std::runtime_error(std::string("The cube has no fact ") + fact_name);
  PTDirectSmartPtr<KVOLAP::FactsRegistry> registry(new KVOLAP::FactsRegistry(&cube));
  const int fact =
      registry->add_basic_fact(static_cast<unsigned>(column), KVOLAP::kAggSum)->number();
  PTDirectSmartPtr<KVOLAP::FactSet> facts(new KVOLAP::FactSet(registry));
  facts->use_fact(static_cast<unsigned>(fact), true);

  simple_vector<int> order(row_dims.size() + 1);
  for (std::size_t i = 0; i < row_dims.size(); ++i)
    order[i] = static_cast<int>(dim_number(cube, row_dims[i]));
  order[row_dims.size()] = static_cast<int>(dim_number(cube, column_dim));
  PTDirectSmartPtr<KVOLAP::Slice> slice(
      new KVOLAP::Slice(facts, order, 1, simple_vector<int>(), KVOLAP::Slice::HOR));
  PTDirectSmartPtr<KVOLAP::View> view(new KVOLAP::View(slice, INT_MAX, INT_MAX));

  const auto rows = axis_labels(view->axis(0));
  const auto columns = axis_labels(view->axis(1));
  std::vector<int> widths(row_dims.size());
  for (std::size_t k = 0; k < row_dims.size(); ++k) {
    widths[k] = static_cast<int>(std::strlen(row_dims[k]));
    for (const auto& label : rows)
      widths[k] = std::max(widths[k], static_cast<int>(label[k].size()));
  }

  std::string by;
  for (const char* name : row_dims) by += (by.empty() ? "" : ", ") + std::string(name);
  std::cout << pvarn::strprintf("%s by %s and %s:\n", fact_name, by.c_str(), column_dim);
  std::string line = " ";
  for (std::size_t k = 0; k < row_dims.size(); ++k)
    line += pvarn::strprintf(" %-*s", widths[k], row_dims[k]);
  for (const auto& label : columns) line += pvarn::strprintf(" %10s", label[0].c_str());
  std::cout << line << "\n";
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    line = " ";
    for (std::size_t k = 0; k < row_dims.size(); ++k)
      line += pvarn::strprintf(" %-*s", widths[k], rows[static_cast<std::size_t>(r)][k].c_str());
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      const KVOLAP::View::Cell cell(*view, c, r);
      // A combination without records shows no number.
      line += cell.point.group < 0 ? pvarn::strprintf(" %10s", "")
                                   : pvarn::strprintf(" %10.2f", cell.value(fact));
    }
    std::cout << line << "\n";
  }
}

void run(const std::string& path) {
  std::cout << "Zerva Cube demonstration: " << path << "\n";
  const std::vector<std::string> facts = {"Quantity", "Amount", ""};

  PRealTimer load_timer;
  load_timer.start();
  PTDirectSmartPtr<KVOLAP::Dataset> dataset(
      new KVOLAP::Dataset(sales_record_type(), facts.data(), nullptr, nullptr));
  std::istringstream text(read_sales_text(path));
  KVOLAP::import_csv(*dataset, text, ';');
  load_timer.stop();

  PRealTimer build_timer;
  build_timer.start();
  // Every field that is no fact becomes a dimension; the data set is consumed.
  PTDirectSmartPtr<KVOLAP::DataCube> cube(
      new KVOLAP::DataCube(*dataset, facts.data(), nullptr, true));
  build_timer.stop();

  print_dimensions(*cube);
  std::cout << pvarn::strprintf("Records: %d\n", static_cast<int>(cube->rows()));
  print_fact_totals(*cube);
  print_pivot(*cube, {"Region", "Product"}, "Salesman", "Amount");
  std::cout << pvarn::strprintf("Load: %.3f ms, build: %.3f ms\n", load_timer.seconds() * 1000,
                                build_timer.seconds() * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : ZERVA_DATA_DIR "/sales.csv";
  try {
    run(path);
    return 0;
  } catch (const KVOLAP::olap_exception& e) {
    std::cerr << pvarn::strprintf("Error 0x%X: %s\n", e.code(), e.what());
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
  }
  return 1;
}
