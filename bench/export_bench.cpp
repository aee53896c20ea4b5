// Exports a grid of 1000 data rows by 100 data columns to each file format:
// the export layout builds the model from a grid picture (one vertical and
// one horizontal level, one fact, a title), then the file reporter writes
// it; items per second count the 100,000 data cells. The data values are
// read through the grid interface and formatted with a two-decimal number
// format, as a grid's are.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "components/export/csv_report.h"
#include "components/export/export_cube.h"
#include "components/export/export_grid.h"
#include "components/export/file_report.h"
#include "components/export/text_report.h"
#include "components/export/xls_report.h"

namespace {

// The two sizes set both the axis lengths that the grid reports and the item count in run, so
// changing them here keeps the rate right.
constexpr int kRows = 1000;
constexpr int kColumns = 100;

// A grid without stored data: each answer is a constant or is computed from the arguments, so
// little of the measured time goes to the source and one const instance can serve all iterations.
class BenchGrid : public export_grid_t {
 public:
  // Values differ from cell to cell and many have fractions: column 2, row 3 gives 2000.5 + 1.5 =
  // 2002, while column 1, row 1 gives 1000.75.
  exp_cell_value_t data_value(int column, int row) const override {
    return {column * 1000.25 + row * 0.5, 0};
  }
  AnsiString status_text(int, int, int) const override { return "#N/A"; }
  AnsiString fact_label(int fact) const override { return "Fact " + std::to_string(fact); }
  AnsiString member_text(TDimAxis, int section, int) const override {
    return "Member " + std::to_string(section);
  }
  Variant member_value(TDimAxis, int section, int) const override { return Variant(section); }
  AnsiString dim_title(TDimAxis, int level) const override {
    return "Dimension " + std::to_string(level);
  }
  AnsiString totals_text() const override { return "Totals"; }
  AnsiString title_text() const override { return "Sales by member"; }
  AnsiString header_text() const override { return ""; }
  AnsiString footer_text() const override { return ""; }

  style_item_t element_style(int) const override { return {}; }
  bool title_visible() const override { return true; }
  bool use_on_export(bool) const override { return false; }
  int band_height(bool) const override { return -1; }
  bool header_above_title() const override { return false; }
  bool facts_heading_always_visible() const override { return false; }
  int visible_fact_count() const override { return 1; }
  int axis_width(TDimAxis) const override { return 1; }
  // The vertical axis carries the rows: 1000 sections there, 100 on the other axis.
  int axis_length(TDimAxis axis) const override { return axis == da_vertical ? kRows : kColumns; }
  int drill_down_level(TDimAxis) const override { return 0; }
  int section_level(TDimAxis, int) const override { return 0; }
  bool section_collapsed(TDimAxis, int) const override { return false; }
  // A section coincides only with itself, which fits axes of one level: no two sections share an
  // outer member.
  int coincidence(TDimAxis, int a, int b) const override { return a == b ? 1 : 0; }
  // Row members are typed as integers and column members as strings, though member_text and
  // member_value answer alike for both axes.
  TOLAPFieldType level_type(TDimAxis axis, int) const override {
    return axis == da_vertical ? oft_Integer : oft_String;
  }
  bool cell_valid(int, int) const override { return true; }
  // Builds a new style on each call, format string included, so that cost is part of the export
  // time.
  style_item_t cell_style(int, int) const override {
    style_item_t numbers;
    numbers.format = "#,##0.00";
    numbers.alignment = 1;
    return numbers;
  }
};

std::string bench_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("zerva_export_bench_") + name))
      .string();
}

// make receives the output path and returns an owning pointer to a new reporter. It is called once
// per iteration, so creating and destroying the reporter is timed along with the export.
template <class Make>
void run(benchmark::State& state, const char* file, Make make) {
  const BenchGrid grid;
  const std::string path = bench_file(file);
  for (auto _ : state) {
    auto reporter = make(path);
    // The cube gets a plain pointer to the reporter. Being declared after it, the cube is
    // destroyed first and never outlives it.
    export_cube_t cube(reporter.get());
    benchmark::DoNotOptimize(cube.Export(grid));
  }
  // Removed once, after the timed loop, since all iterations use the same path.
  std::filesystem::remove(path);
  // The 64-bit iteration count comes first, so the whole product is computed in 64 bits; 10
  // iterations give 1,000,000 cells.
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_ExportHtml(benchmark::State& state) {
  run(state, "page.html", [](const std::string& p) {
    return std::make_unique<TFileHTMLReport<TZervaHTMLReport>>(p, "");
  });
}
// Uses the same file wrapper as the HTML page with another report class, so the two figures
// compare the report classes.
void BM_ExportSpreadsheetHtml(benchmark::State& state) {
  run(state, "sheet.xls", [](const std::string& p) {
    return std::make_unique<TFileHTMLReport<TZervaXLSReport>>(p, "");
  });
}
void BM_ExportText(benchmark::State& state) {
  run(state, "grid.txt",
      [](const std::string& p) { return std::make_unique<TZervaTextFileReport>(p, true); });
}
void BM_ExportCsv(benchmark::State& state) {
  run(state, "grid.csv",
      [](const std::string& p) { return std::make_unique<TZervaCSVFileReport>(p); });
}

BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSpreadsheetHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

}  // namespace
