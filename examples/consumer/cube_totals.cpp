// Reads a ';'-separated sales file (header line
// Region;Product;Salesman;Date;Quantity;Amount) into a cube component of an
// installed Zerva Cube and prints the number of records and the total amount.
#include <exception>
#include <iomanip>
#include <iostream>

#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_data_types.h"
#include "engine/grouping/hyper_cube.h"
#include "support/olap_exception.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: cube_totals SALES_FILE\n";
    return 1;
  }
  try {
    TOwnedPtr<TZervaCube> cube(new TZervaCube(nullptr));
    // One dimension or fact for each column of the file.
    for (const char* name : {"Region", "Product", "Salesman"})
      cube->get_dims()->Add(name, oft_String);
    cube->get_dims()->Add("Date", oft_Date);
    cube->get_basefacts()->Add("Quantity", dsa_SUM);
    cube->get_basefacts()->Add("Amount", dsa_SUM);
    cube->ImportData(argv[1], 1);
    const KVOLAP::HyperCube& engine = *cube->engine_cube();
    const unsigned amount =
        static_cast<unsigned>(cube->get_basefacts()->Find("Amount", true)->no());
    double total = 0;
    for (unsigned r = 0; r < engine.rows(); ++r) total += engine.facts(amount)[r];
    std::cout << cube->get_datapoint_count() << " records, amount " << std::fixed
              << std::setprecision(2) << total << "\n";
    return 0;
  } catch (const KVOLAP::olap_exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
}
