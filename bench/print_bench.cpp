// Prints a grid of 10,000 data rows (one vertical level; three horizontal
// members of two facts) on A4: the export layout builds the model, the
// report builder measures and lays it out, and the report engine prepares
// every page through the builder's cell callbacks. Items per second count
// the prepared pages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "components/export/export_cube.h"
#include "components/export/export_grid.h"
#include "platform/report/printer.h"
#include "reporting/fr_export.h"
#include "reporting/report_package.h"

namespace {

using namespace ZervaReporting;

constexpr int kRows = 10000;
constexpr int kMembers = 3;
constexpr int kFacts = 2;

class BenchGrid : public export_grid_t {
 public:
  // Values follow from the position alone, so every iteration exports the same figures and no data
  // is stored: column 2, row 3 gives 2000.5 + 1.5 = 2002.
  exp_cell_value_t data_value(int column, int row) const override {
    return {column * 1000.25 + row * 0.5, 0};
  }
  AnsiString status_text(int, int, int) const override { return "#N/A"; }
  AnsiString fact_label(int fact) const override { return fact ? "Amount" : "Quantity"; }
  // The section number is part of the caption, so sections of an axis differ in text: vertical
  // section 7 reads "Customer 7", horizontal section 2 "Product 2".
  AnsiString member_text(TDimAxis axis, int section, int) const override {
    return (axis == da_vertical ? "Customer " : "Product ") + std::to_string(section);
  }
  Variant member_value(TDimAxis, int section, int) const override { return Variant(section); }
  AnsiString dim_title(TDimAxis axis, int) const override {
    return axis == da_vertical ? "Customer" : "Product";
  }
  AnsiString totals_text() const override { return "Totals"; }
  AnsiString title_text() const override { return "Sales"; }
  AnsiString header_text() const override { return ""; }
  AnsiString footer_text() const override { return ""; }

  style_item_t element_style(int) const override { return {}; }
  bool title_visible() const override { return false; }
  bool use_on_export(bool) const override { return false; }
  int band_height(bool) const override { return -1; }
  bool header_above_title() const override { return false; }
  bool facts_heading_always_visible() const override { return true; }
  int visible_fact_count() const override { return kFacts; }
  int axis_width(TDimAxis) const override { return 1; }
  // Sets the size of the job: 10,000 sections down, 3 on any other axis.
  int axis_length(TDimAxis axis) const override { return axis == da_vertical ? kRows : kMembers; }
  int drill_down_level(TDimAxis) const override { return 0; }
  int section_level(TDimAxis, int) const override { return 0; }
  bool section_collapsed(TDimAxis, int) const override { return false; }
  // With one level on each axis, a section coincides only with itself; two different sections
  // share no outer member.
  int coincidence(TDimAxis, int a, int b) const override { return a == b ? 1 : 0; }
  TOLAPFieldType level_type(TDimAxis, int) const override { return oft_String; }
  bool cell_valid(int, int) const override { return true; }
  style_item_t cell_style(int, int) const override {
    style_item_t s;
    s.format = "#,##0.00";
    s.alignment = 1;
    return s;
  }
};

// Prepares the report as the preview does when it opens.
struct Preparer : report_preview_t {
  AnsiString caption() const override { return "Bench"; }
  void set_status(const AnsiString&) override {}
  // Stands in for the dialog: nothing is displayed and no input is awaited, so an iteration can
  // run unattended. The page count is read after preparing, since it is the result of that step.
  void show_modal(ZFastReport* report, bool) override {
    report->PrepareReport();
    *pages = report->PreparedPages().Count();
  }
  // Not owned and without an initial value; the factory must set it before show_modal writes
  // through it.
  int* pages;
};

void BM_PrintTenThousandRows(benchmark::State& state) {
  TReportPackageScope package;
  int pages = 0;
  // The callback holds a reference to the local page count, so it must not stay registered once
  // this function returns.
  SetReportPreviewFactory([&](TInternalPageSettings&, HWND, const AnsiString&, TSaveAsCallback) {
    auto p = std::make_unique<Preparer>();
    p->pages = &pages;
    return p;
  });
  TInternalPageSettings settings = CurrentDefaultSettings();
  settings.psd.rtMargin = TRect{1000, 1000, 1000, 1000};
  const BenchGrid grid;
  int64_t total = 0;
  for (auto _ : state) {
    // A new reporter for each iteration, built and destroyed inside the timing; it is given the
    // address of settings, which outlives it.
    fr_export_t reporter(true, "Bench", nullptr, &settings);
    export_cube_t(&reporter).Export(grid);
    // Each preview overwrites pages, so it is added up here: three iterations of 400 pages would
    // count 1,200 items.
    total += pages;
  }
  SetReportPreviewFactory(nullptr);
  state.SetItemsProcessed(total);
  // The pages of the last iteration alone, not the sum.
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
