// Shared fixture of the reporting tests: the package started, headless
// printers, dialogs and locale reset, a small pivot picture that the export
// layout turns into a model (one vertical and one horizontal dimension,
// facts, optional header and footer), a grid component that prints it, a
// preview stand-in that prepares the report and keeps its pages, and the
// reporter run by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/export/export_cube.h"
#include "components/foundation/message_catalogue.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/report/fr_globals.h"
#include "platform/report/printer.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/locale_info.h"
#include "reporting/fr_export.h"
#include "reporting/fr_guard.h"
#include "reporting/print_report.h"
#include "reporting/report_package.h"

namespace print_test {

using namespace ZervaReporting;

// One vertical and one horizontal level; every data cell shows a distinct
// number "<fact><h><v>.5" in the format "0.0".
struct PivotGrid : export_grid_t {
  std::vector<std::string> rows{"North", "South"};
  std::vector<std::string> columns{"Apples", "Pears", "Plums"};
  std::vector<std::string> facts{"Qty", "Amount"};
  std::string header, footer;
  bool title_on = false;
  // Style of every data cell (font size 10 unless a test changes it).
  std::function<style_item_t(int, int)> style_at = [](int, int) {
    style_item_t s;
    s.format = "0.0";
    s.alignment = 1;
    return s;
  };
  std::function<AnsiString(TDimAxis, int)> member_hook;  // replaces member texts when set
  double value_factor = 1;

  int fact_count() const { return static_cast<int>(facts.size()); }
  exp_cell_value_t data_value(int c, int r) const override {
    const int f = c % fact_count(), h = c / fact_count();
    return {((f + 1) * 100 + (h + 1) * 10 + (r + 1) + 0.5) * value_factor, 0};
  }
  AnsiString status_text(int, int, int) const override { return "#ERR"; }
  AnsiString fact_label(int fact) const override { return facts[static_cast<size_t>(fact)]; }
  AnsiString member_text(TDimAxis axis, int section, int) const override {
    if (member_hook) return member_hook(axis, section);
    return (axis == da_vertical ? rows : columns)[static_cast<size_t>(section)];
  }
  Variant member_value(TDimAxis axis, int section, int level) const override {
    return Variant(member_text(axis, section, level));
  }
  AnsiString dim_title(TDimAxis axis, int) const override {
    return axis == da_vertical ? "Region" : "Fruit";
  }
  AnsiString totals_text() const override { return "Totals"; }
  AnsiString title_text() const override { return "Sales"; }
  AnsiString header_text() const override { return header; }
  AnsiString footer_text() const override { return footer; }

  style_item_t element_style(int) const override { return style_item_t{}; }
  bool title_visible() const override { return title_on; }
  bool use_on_export(bool) const override { return true; }
  int band_height(bool) const override { return -1; }
  bool header_above_title() const override { return false; }
  bool facts_heading_always_visible() const override { return true; }
  int visible_fact_count() const override { return fact_count(); }
  int axis_width(TDimAxis) const override { return 1; }
  int axis_length(TDimAxis axis) const override {
    return static_cast<int>((axis == da_vertical ? rows : columns).size());
  }
  int drill_down_level(TDimAxis) const override { return 0; }
  int section_level(TDimAxis, int) const override { return 0; }
  bool section_collapsed(TDimAxis, int) const override { return false; }
  int coincidence(TDimAxis, int a, int b) const override { return a == b ? 1 : 0; }
  TOLAPFieldType level_type(TDimAxis, int) const override { return oft_String; }
  bool cell_valid(int, int) const override { return true; }
  style_item_t cell_style(int c, int r) const override { return style_at(c, r); }
};

// A grid component the print component accepts.
class TPrintableGrid : public TComponent, public TPrintableGridIntf {
 public:
  explicit TPrintableGrid(TComponent* owner) : TComponent(owner) {}
  bool Report(TZervaOLAPReporter* reporter) override {
    ++reports;
    return export_cube_t(reporter).Export(picture);
  }
  HWND print_owner_window() override { return nullptr; }
  PivotGrid picture;
  int reports = 0;
};

// The preview stand-in: prepares the report (as the preview does when it
// opens), keeps its pages and the status texts, and runs a test's action.
struct FakePreview : report_preview_t {
  AnsiString caption() const override { return "Preview caption"; }
  void set_status(const AnsiString& text) override { statuses->push_back(text); }
  void show_modal(ZFastReport* report, bool) override {
    if (action) action(report);
    report->PrepareReport();
    *pages = report->PreparedPages();
  }
  std::vector<AnsiString>* statuses;
  TfrPreparedPages* pages;
  std::function<void(ZFastReport*)> action;
};

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset_printers();
    headless::reset_dialogs();
    headless::reset_locale_info();
    Zervacube::SetMessageLanguage("EN");
    package = std::make_unique<TReportPackageScope>();
    settings = CurrentDefaultSettings();
    previous_factory = SetReportPreviewFactory(
        [this](TInternalPageSettings&, HWND, const AnsiString&, TSaveAsCallback) {
      auto p = std::make_unique<FakePreview>();
      p->statuses = &statuses;
      p->pages = &pages;
      p->action = preview_action;
      return p;
    });
  }
  void TearDown() override {
    SetReportPreviewFactory(std::move(previous_factory));
    SetDefaultSettings(nullptr);
    package.reset();
    headless::reset_dialogs();
    headless::reset_printers();
    headless::reset_locale_info();
    frStartEngine();
  }

  // Runs the reporter on the grid's model (in the preview stand-in).
  bool Run(PivotGrid& grid, bool preview = true) {
    reporter = std::make_unique<fr_export_t>(preview, "Report preview", nullptr, &settings);
    return export_cube_t(reporter.get()).Export(grid);
  }
  // Every text of the prepared pages' cells, page by page.
  std::vector<std::string> CellTexts(int page) const {
    std::vector<std::string> out;
    for (const TfrPreparedBox& b : pages[page].Boxes)
      if (b.Name == "cross_cell") out.push_back(b.Text());
    return out;
  }
  const TfrPreparedBox* Cell(int page, const std::string& text) const {
    for (const TfrPreparedBox& b : pages[page].Boxes)
      if (b.Name == "cross_cell" && b.Text() == text) return &b;
    return nullptr;
  }

  std::unique_ptr<TReportPackageScope> package;
  TInternalPageSettings settings;
  std::unique_ptr<fr_export_t> reporter;
  std::vector<AnsiString> statuses;
  TfrPreparedPages pages;
  std::function<void(ZFastReport*)> preview_action;
  report_preview_factory_t previous_factory;
};

}  // namespace print_test
