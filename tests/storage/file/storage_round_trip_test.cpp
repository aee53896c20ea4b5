/*
 * Saves cubes, loads them back in memory and requires equal codes, values, names and facts. A
 * parameterized test covers the field types and cube shapes, and two further tests cover the
 * numeric limit of a braid and the use of a loaded cube by the view engine. Cubes are generated
 * from a shape and a seed, so a failure can be repeated. The checks compare cubes or rendered
 * tables, apart from one look at the braid count in the stored header.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"
#include "storage_test_util.h"

namespace {

using namespace storage_test;
using namespace ovt;

struct RoundTripCase {
  // Becomes part of the test's name, so it must be unique among the cases and consist of letters,
  // digits or underscores.
  const char* name;
  // One entry per dimension: type, array count (0 for no array) and cardinality. {id_char, 4, 25}
  // is a string of width 4 with 25 distinct values.
  std::vector<dim_spec> dims;
  unsigned records;
  unsigned facts;
};

// A failing case prints as its name.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, LoadsTheSameCodesValuesNamesAndFacts) {
  const RoundTripCase& c = GetParam();
  // Several seeds vary the generated contents while the shape stays the same.
  for (unsigned seed = 1; seed <= 3; ++seed) {
    PTDirectSmartPtr<HyperCube> cube = make_cube(c.dims, c.records, c.facts, seed);
    PTDirectSmartPtr<HyperCube> loaded = load(save(*cube));
    expect_same_cube(*cube, *loaded);
  }
}

// Every storage code, FixedStrings of width 1 and of a value filling its
// width, a dimension of one value, cardinalities whose product needs several
// braids, and cubes with and without facts.
INSTANTIATE_TEST_SUITE_P(
    EveryFieldKind, RoundTrip,
    testing::Values(
        RoundTripCase{"Int", {{id_int32, 0, 17}}, 50, 1},
        RoundTripCase{
            "FloatDoubleDate", {{id_float, 0, 9}, {id_double, 0, 30}, {id_date, 0, 12}}, 200, 2},
        RoundTripCase{"FixedString", {{id_char, 4, 25}, {id_char, 1, 2}, {id_char, 0, 20}}, 100, 1},
        RoundTripCase{"String", {{id_string_ptr, 0, 40}, {id_string_ptr, 0, 1}}, 300, 0},
        RoundTripCase{"EveryScalar",
                      {{id_byte, 0, 5},
                       {id_int8, 0, 6},
                       {id_uint16, 0, 7},
                       {id_int16, 0, 8},
                       {id_uint32, 0, 9},
                       {id_int64, 0, 10},
                       {id_uint64, 0, 11},
                       {id_time, 0, 12},
                       {id_timestamp, 0, 13},
                       {id_int32, 1, 4}},
                      120,
                      3},
        RoundTripCase{"NoFacts", {{id_int32, 0, 3}, {id_char, 3, 5}}, 10, 0},
        RoundTripCase{"OneRecord", {{id_double, 0, 1}, {id_string_ptr, 0, 1}}, 1, 1},
        RoundTripCase{"SeveralBraids",
                      {{id_int32, 0, 1000},
                       {id_int32, 0, 999},
                       {id_int32, 0, 998},
                       {id_int32, 0, 997},
                       {id_int16, 0, 2}},
                      2000,
                      1}),
    [](const testing::TestParamInfo<RoundTripCase>& p) { return p.param.name; });

// Cardinalities 65537 and 65535 fill one braid whose product is 2^32 - 1: the
// decoding of the highest words must not overflow.
TEST(RoundTripEdge, BraidWhoseProductIsTheLargest32BitNumber) {
  // 65537 * 65535 = 4294967295, the largest product that still fits a 32-bit word.
  PTDirectSmartPtr<HyperCube> cube =
      make_cube({{id_int32, 0, 65537}, {id_int32, 0, 65535}}, 65537, 0, 7);
  int* a = cube->codes(0);
  int* b = cube->codes(1);
  // The highest code of each dimension, put into one record so that the extreme word is sure to
  // occur: 65536 * 65535 + 65534 = 4294967294. Taking the dimensions in the other order gives the
  // same number.
  a[0] = 65536;
  b[0] = 65534;  // word 2^32 - 2, the largest
  const std::string bytes = save(*cube);
  // Byte 18 of the cube header is the braid count. With two braids each dimension would have its
  // own small words and the limit would go untested.
  ASSERT_EQ(static_cast<unsigned char>(bytes[4 + 16 + 4 + 18]), 1u) << "one braid";
  expect_same_cube(*cube, *load(bytes));
}

// A view over the loaded cube shows what the view over the original shows.
TEST(RoundTripEdge, ViewsOverBothCubesAreEqual) {
  PTDirectSmartPtr<HyperCube> cube =
      make_cube({{id_string_ptr, 0, 7}, {id_char, 3, 5}, {id_int32, 0, 4}}, 400, 2, 3);
  // Small whole numbers keep the sums exact: at most 12 * 400 = 4800 per cell.
  for (unsigned f = 0; f < 2; ++f)
    for (unsigned r = 0; r < cube->rows(); ++r)
      cube->facts(f)[r] = static_cast<double>((r * 7 + f) % 13);
  PTDirectSmartPtr<HyperCube> loaded = load(save(*cube));

  // Builds the whole chain from registry to view anew for the given cube and prints every cell,
  // one line per row, so a difference in shape or in order shows up as well as one in a value.
  auto table = [](PTDirectSmartPtr<HyperCube> c) {
    PTDirectSmartPtr<FactsRegistry> registry(new FactsRegistry(c));
    // The facts use different aggregators, so swapped fact columns would change the text.
    FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
    FactDescriptor* max = registry->add_basic_fact(1, kAggMax);
    PTDirectSmartPtr<FactSet> set(new FactSet(registry));
    set->use_fact(static_cast<unsigned>(sum->number()), true);
    set->use_fact(static_cast<unsigned>(max->number()), true);
    simple_vector<int> order(3);
    // Lists the dimensions in an order other than the stored one, so the view has to reach each
    // dimension through its index.
    order[0] = 2, order[1] = 0, order[2] = 1;
    PTDirectSmartPtr<Slice> slice(new Slice(set, order, 1, simple_vector<int>(), Slice::HOR));
    PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
    std::ostringstream out;
    for (int r = 0; r < view->axis(0).size(); ++r) {
      for (int col = 0; col < view->axis(1).size(); ++col) {
        // The cell takes the column first, although the loops run over rows outside and columns
        // inside.
        const View::Cell cell(*view, col, r);
        out << cell.value(sum->number()) << '/' << cell.value(max->number()) << ' ';
      }
      out << '\n';
    }
    return out.str();
  };
  const std::string expected = table(cube);
  // Guards against two empty views, whose texts would be equal without showing anything.
  EXPECT_GT(expected.size(), 100u);
  EXPECT_EQ(table(loaded), expected);
}

}  // namespace
