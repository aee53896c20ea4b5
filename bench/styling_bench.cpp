// Styling every cell of a 1000 x 100 view: one Fill per cell through a
// stylesheet with a few rules of its own over the built-in rules.
#include <benchmark/benchmark.h>

#include "components/views/builtin_styles.h"
#include "components/views/fact_styler.h"

namespace {

// One instance serves all cells: the loop rewrites these fields before each styling call, so no
// cell is constructed inside the timing.
struct Cell : TStyledDatapoint {
  int category = dpcLeaf;
  double value = 0;
  bool IsNone() const override { return false; }
  int get_category() const override { return category; }
  double get_value(const TStyledFact*) const override { return value; }
};

struct Fact : TStyledFact {
  bool has_cube_fact() const override { return true; }
  TFactAggrModifier cube_fact_modifier() const override { return fam_SUM; }
};

void BM_StyleView1000x100(benchmark::State& state) {
  TZervaStylesheet sheet;
  TZervaStyle negative, big;
  negative.get_font().set_color(clRed);
  big.get_bkcolor().set_value(clYellow);
  sheet.get_rules().Add(&negative, std::make_unique<TComparatorCondition>(0, co_LT));
  sheet.get_rules().Add(&big, std::make_unique<TRangeCondition>(5000, 1e9, TValueBounds{vb_Lower}));
  TFactStyler styler;
  Fact fact;
  Cell cell;
  for (auto _ : state) {
    // Keys restart for each iteration, so a cell gets the same key every time: row 2, column 5 has
    // key 206.
    uint64_t key = 0;
    for (int row = 0; row < 1000; ++row) {
      for (int col = 0; col < 100; ++col) {
        // The row test comes first, so column 99 of row 9 is a node, not a top.
        cell.category = row % 10 == 9 ? dpcNode : (col == 99 ? dpcTop : dpcLeaf);
        // Values run from -2000 to 9999, on both sides of the rules' bounds 0 and 5000: row 200,
        // column 0 gives 7400 - 2000 = 5400.
        cell.value = (row * 37 + col * 11) % 12000 - 2000;
        benchmark::DoNotOptimize(&styler.get_style(&sheet, cell, &fact, ++key));
      }
    }
  }
  state.counters["cells"] = 100000;
}
BENCHMARK(BM_StyleView1000x100)->Unit(benchmark::kMillisecond);

}  // namespace
