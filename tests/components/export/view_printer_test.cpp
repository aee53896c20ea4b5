/*
 * Checks the text dump of a view, the diagnostic text and the dump file, all on one tiny cube of
 * regions by years. The fixture builds the chain from cube through registry to fact set, and
 * make_view adds the slice and view, with or without a fact in use. Expected dumps are written out
 * in full, so widths and blanks count. The file test compares against print_view, and the last
 * test checks how single values are printed, error values included.
 */
#include "components/export/view_printer.h"

#include "components/export/cube_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/facts/aggregator.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/slice.h"
#include "temp_folder.h"

namespace {

using namespace KVOLAP;

simple_vector<int> to_simple(const std::vector<int>& v) {
  simple_vector<int> s(v.size());
  for (size_t i = 0; i < v.size(); ++i) s[i] = v[i];
  return s;
}

// Regions 0, 1 (dimension 0) by years 0, 1 (dimension 1); region 1 has no
// record in year 1. The fact set uses the sum of the amounts, or nothing.
struct RegionYears : testing::Test {
  // The members initialise one another from top to bottom: registry needs cube, sum and set need
  // registry. Reordering them would use objects not yet built.
  PTDirectSmartPtr<HyperCube> cube = [] {
    const int records[][3] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 4}};
    PTDirectSmartPtr<HyperCube> c(new HyperCube(3, 2, 1));
    for (int r = 0; r < 3; ++r) {
      for (unsigned d = 0; d < 2; ++d) c->codes(d)[r] = records[r][d];
      c->facts(0)[r] = records[r][2];
    }
    c->cardinalities = {2, 2};
    return c;
  }();
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube)};
  FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};

  PTDirectSmartPtr<View> make_view(bool use_sum) {
    // This changes the fixture's shared set and nothing undoes it, so within one test a later call
    // with false would still show the sum.
    if (use_sum) set->use_fact(static_cast<unsigned>(sum->number()), true);
    PTDirectSmartPtr<Slice> slice(new Slice(set, to_simple({0, 1}), 1, to_simple({}), Slice::HOR));
    return new View(slice, INT_MAX, INT_MAX);
  }
  std::string dump(bool use_sum) {
    PTDirectSmartPtr<View> view = make_view(use_sum);
    std::ostringstream out;
    print_view(out, *view);
    return out.str();
  }
};

TEST_F(RegionYears, DumpShowsMembersTotalsLevelsAndMissingCells) {
  // Both axes have two members and a total, hence 3x3. One star marks a total along one axis, as
  // in 1 + 2 = *3.0000, and two mark the grand total of 7. The dots stand for region 1 in year 1,
  // which has no record. Fact columns are 16 characters wide.
  EXPECT_EQ(dump(true),
            "<View: 3x3 VDims=1 HDims=1>\n"
            " Cardinality: 2\n"
            "\n"
            "              "
            "               0               1        ********\n"
            "            0#          1.0000          2.0000         *3.0000\n"
            "            1#          4.0000             ...         *4.0000\n"
            "          ****         *5.0000         *2.0000        **7.0000\n");
}

TEST_F(RegionYears, WithoutFactsCellsAndHeadersHaveNoWidth) {
  // With no fact the columns have no width, so the headers run together behind the 14 character
  // margin; the dots of the empty cell still appear.
  EXPECT_EQ(dump(false),
            "<View: 3x3 VDims=1 HDims=1>\n"
            " Cardinality: 2\n"
            "\n"
            "              01********\n"
            "            0#\n"
            "            1#...\n"
            "          ****\n");
}

TEST_F(RegionYears, DiagnosticTextListsLibrariesThenTheViewAndSlice) {
  const std::string versions = statistic_text(nullptr);
  EXPECT_EQ(versions.rfind("ZervaCube VCL 2.0.2.11\nLibrary versions:\n  kvolap 1.4.29 (0x1041d00) "
                           "OLAP Cube Engine\n  pvarn ",
                           0),
            0u);
  // Two heading lines and four library lines each end in a line break.
  EXPECT_EQ(std::count(versions.begin(), versions.end(), '\n'), 6);
  PTDirectSmartPtr<View> view = make_view(true);
  std::ostringstream slice;
  slice << *view->slice();
  // The part without a view is a prefix of the full text, so only the added sections are spelt
  // out.
  EXPECT_EQ(std::string(statistic_text(view.get())),
            versions + "\nView: \n<View: 3x3 VDims=1 HDims=1>\n\nSlice: \n" + slice.str());
}

TEST_F(RegionYears, OutViewFileHoldsTheDumpAndReplacesAnOldOne) {
  export_test::TempFolder folder;
  const std::string file = folder.file("_view_out.lst");
  export_test::write_file(file, "old");
  PTDirectSmartPtr<View> view = make_view(true);
  write_view_dump(file, view.get());
  std::ostringstream dump;
  print_view(dump, *view);
  EXPECT_EQ(export_test::read_file(file), dump.str());
  // A null view still writes the file, leaving it empty in place of the old dump.
  write_view_dump(file, nullptr);
  EXPECT_EQ(export_test::read_file(file), "");
  // Also shows that writing left no second file behind.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"_view_out.lst"});
}

TEST(ViewPrinter, ValueTexts) {
  // Negative zero loses its sign and a plain NaN prints as zero, while values made by
  // calc_error_value print as codes: 2000000005 becomes #ERR5 and 17 becomes #ABRT17.
  const std::pair<double, const char*> cases[] = {
      {1.5, "1.5000"},
      {-0.0, "0.0000"},
      {std::nan(""), "0.0000"},
      {-2.25, "-2.2500"},
      {calc_error_value(2000000005), "#ERR5"},
      {calc_error_value(17), "#ABRT17"},
      {calc_error_value(kCalcRangeError), "#ERANGE"},
      {calc_error_value(kCalcMathError), "#EDOM"},
      {calc_error_value(kCalcNotAvailable), "#N/A"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(ViewPrinter::value_text(value), text);
}

}  // namespace
