// Demonstration on the bundled sample data: imports the ';'-separated sales
// file into a column-stored data set, builds a data cube from it with Quantity
// and Amount as facts, and prints the cube's dimensions, its fact totals and
// the amount by region and product summed from the cube's columns.
#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/csv.h"
#include "engine/data_cube.h"
#include "engine/dataset.h"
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

// The sum of a fact by the codes of two dimensions, with row and column totals.
void print_two_way_table(KVOLAP::HyperCube& cube, const char* row_dim, const char* column_dim,
                         const char* fact_name) {
  const unsigned rd = dim_number(cube, row_dim);
  const unsigned cd = dim_number(cube, column_dim);
  const int fact = cube.find_fact(fact_name);
  if (fact < 0) throw std::runtime_error(std::string("The cube has no fact ") + fact_name);
  const std::size_t rows = cube.dim_data(rd)->count();
  const std::size_t columns = cube.dim_data(cd)->count();

  // One extra row and column for the totals.
  std::vector<double> cells((rows + 1) * (columns + 1), 0.0);
  const int* row_codes = cube.codes(rd);
  const int* column_codes = cube.codes(cd);
  const double* values = cube.facts(static_cast<unsigned>(fact));
  for (unsigned r = 0; r < cube.rows(); ++r) {
    const std::size_t i = static_cast<std::size_t>(row_codes[r]);
    const std::size_t j = static_cast<std::size_t>(column_codes[r]);
    cells[i * (columns + 1) + j] += values[r];
    cells[i * (columns + 1) + columns] += values[r];
    cells[rows * (columns + 1) + j] += values[r];
    cells[rows * (columns + 1) + columns] += values[r];
  }

  std::vector<std::string> row_names, column_names;
  for (unsigned i = 0; i < rows; ++i) row_names.push_back(dim_value(cube, rd, i));
  for (unsigned j = 0; j < columns; ++j) column_names.push_back(dim_value(cube, cd, j));
  row_names.emplace_back("Total");
  column_names.emplace_back("Total");
  int first_width = static_cast<int>(std::string(row_dim).size());
  for (const std::string& name : row_names)
    first_width = std::max(first_width, static_cast<int>(name.size()));

  std::cout << pvarn::strprintf("%s by %s and %s:\n", fact_name, row_dim, column_dim);
  std::string line = pvarn::strprintf("  %-*s", first_width, row_dim);
  for (const std::string& name : column_names)
    line += pvarn::strprintf(" %*s", std::max(10, static_cast<int>(name.size())), name.c_str());
  std::cout << line << "\n";
  for (std::size_t i = 0; i <= rows; ++i) {
    line = pvarn::strprintf("  %-*s", first_width, row_names[i].c_str());
    for (std::size_t j = 0; j <= columns; ++j)
      line += pvarn::strprintf(" %*.2f", std::max(10, static_cast<int>(column_names[j].size())),
                               cells[i * (columns + 1) + j]);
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
  print_two_way_table(*cube, "Region", "Product", "Amount");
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
