// Exports a hand-built grid picture of 1000 data rows by 100 data columns
// (a title row, a row of fact headings and a vertical member column as an
// export of a pivot grid has them) to each file format; items per second
// count the 100,000 data cells. The data values are read through the text
// provider and formatted with a two-decimal number format, as a grid's are.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "components/export/csv_report.h"
#include "components/export/export_text_provider.h"
#include "components/export/file_report.h"
#include "components/export/text_report.h"
#include "components/export/xls_report.h"

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 100;

class BenchGrid : public export_text_provider_t {
 public:
  exp_cell_value_t data_value(int column, int row) const override {
    return {column * 1000.25 + row * 0.5, 0};
  }
  AnsiString status_text(int, int, int) const override { return "#N/A"; }
  AnsiString fact_label(int fact) const override { return "Fact " + std::to_string(fact); }
  AnsiString member_text(TDimAxis, int section, int) const override { return "Member " + std::to_string(section); }
  Variant member_value(TDimAxis, int section, int) const override { return Variant(section); }
  AnsiString dim_title(TDimAxis, int level) const override { return "Dimension " + std::to_string(level); }
  AnsiString totals_text() const override { return "Totals"; }
  AnsiString title_text() const override { return "Sales by member"; }
  AnsiString header_text() const override { return ""; }
  AnsiString footer_text() const override { return ""; }
};

struct Model {
  Model() : table(kRows + 2) {
    for (int k = 0; k < 7; ++k) styles.add(style_item_t{});
    style_item_t numbers;
    numbers.format = "#,##0.00";
    numbers.alignment = 1;
    styles.add(numbers);
    const auto make = [](uint8_t kind, int col, int row, int span, uint8_t style, TOLAPFieldType type) {
      cell_desc_t c;
      c.col = static_cast<uint16_t>(col);
      c.row = static_cast<uint16_t>(row);
      c.col_span = static_cast<uint16_t>(span);
      c.row_span = 1;
      c.style = style;
      c.kind = kind;
      c.value_type = type;
      return c;
    };
    table.row(0).append(make(ck_title, 0, 0, kColumns + 1, 4, oft_String));
    table.row(1).append(make(ck_dim_title, da_vertical, 0, 1, 1, oft_String));
    for (int c = 0; c < kColumns; ++c) table.row(1).append(make(ck_fact_heading, c, 0, 1, 3, oft_String));
    for (int r = 0; r < kRows; ++r) {
      data_row_t& row = table.row(r + 2);
      row.append(make(ck_vertical_value, 0, r, 1, 2, oft_Integer));
      for (int c = 0; c < kColumns; ++c) row.append(make(ck_data, c, r, 1, 7, oft_Float));
    }
  }
  data_table_t table;
  style_list_t styles;
  BenchGrid grid;
  exp_data_t data() const { return {&table, &styles, &grid}; }
};

std::string bench_file(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("zerva_export_bench_") + name)).string();
}

template <class Make>
void run(benchmark::State& state, const char* file, Make make) {
  const Model model;
  const std::string path = bench_file(file);
  for (auto _ : state) {
    auto reporter = make(path);
    benchmark::DoNotOptimize(reporter->export_data(model.data()));
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_ExportHtml(benchmark::State& state) {
  run(state, "page.html", [](const std::string& p) {
    return std::make_unique<TFileHTMLReport<TZervaHTMLReport>>(p, "");
  });
}
void BM_ExportSpreadsheetHtml(benchmark::State& state) {
  run(state, "sheet.xls", [](const std::string& p) {
    return std::make_unique<TFileHTMLReport<TZervaXLSReport>>(p, "");
  });
}
void BM_ExportText(benchmark::State& state) {
  run(state, "grid.txt", [](const std::string& p) { return std::make_unique<TZervaTextFileReport>(p, true); });
}
void BM_ExportCsv(benchmark::State& state) {
  run(state, "grid.csv", [](const std::string& p) { return std::make_unique<TZervaCSVFileReport>(p); });
}

BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSpreadsheetHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

}  // namespace
