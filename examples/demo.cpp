// Demonstration on the bundled sample data: a cube component reads the
// ';'-separated sales file (header line and all), splits year and month from
// the order date, and prints the cube's dimensions, its fact totals and two
// pivots with subtotals and grand totals, computed by an engine slice and
// view over the component's cube: Amount by region and product (rows) and
// salesman (columns), and Quantity by year and month (rows) and region.
//
// It also shows the first pivot the way users see it: a pivot grid
// component (TZervaGrid) over a slice and view of the cube, with one style
// rule that marks the large amounts, painted off screen into a PNG file
// beside the text output.
//
// Then it stores the cube component with a slice, a view and a pivot grid
// in a micro cube file (the cube's data and the components' settings in one
// file), loads the file into an empty container and shows the loaded
// view's and grid's pivots, now computed from the stored data.
//
// Numbers use the thousands and decimal separators of the format settings;
// a fact whose values are all whole numbers prints as whole numbers.
// Columns are aligned by characters, so UTF-8 labels line up. The output is
// the same on every run; --timings adds how long the import and the
// pivots took. --chart FILE draws Amount by product (categories) and region
// (one bar series each) through a slice, a chart view and the chart
// component, and writes the picture as a PNG file. --print FILE prints the
// grid through the print component: its preview prepares the pages (and
// --print-page and --preview save its first page and the preview window as
// PNG files), then its print command sends them to the headless printer,
// which writes them as a PDF file.
//
// Relative paths are taken from the current folder; the output names the
// full path of every file written. A mistake on the command line or a file
// that cannot be read or written ends the run with a message that names it
// and exit status 1: the input is opened once, by the cube's import, whose
// error names it as the library's reads do; an output that cannot be
// written, as far as can be seen in advance, is named before anything is
// printed or written.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_data_types.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/view_cell.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_condition.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_style.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"
#include "engine/facts/aggregator.h"
#include "engine/views/axis_section.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"
#include "platform/chart/chart_renderer.h"
#include "platform/chart/chart_series.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/menus.h"
#include "platform/controls/snapshot.h"
#include "platform/report/page_renderer.h"
#include "platform/report/printer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"
#include "reporting/preview_form.h"
#include "reporting/print_report.h"
#include "reporting/report_package.h"
#include "storage/meta/zerva_micro_cube.h"
#include "support/olap_exception.h"
#include "support/pvarn/smart_ptr.h"
#include "support/pvarn/timer.h"

namespace {

const char* const kUsage =
    "Usage: zerva_demo [--timings] [--picture PNG] [--save CUBEFILE] [--chart PNG]\n"
    "                  [--print PDF [--print-page PNG] [--preview PNG]] [FILE]\n"
    "Builds a cube from a ';'-separated sales file whose first line names the\n"
    "columns Region;Product;Salesman;Date;Quantity;Amount (default: the bundled\n"
    "data/sales.csv), prints its dimensions, fact totals and two pivots, paints\n"
    "the first pivot in a pivot grid into a PNG file, then saves the cube with\n"
    "a slice, a view and a grid as a micro cube file and loads it back.\n"
    "Relative paths are taken from the current folder.\n"
    "  --timings  also print how long the import and the pivots took\n"
    "  --picture  where the grid's picture goes (default: zerva_demo_grid.png\n"
    "             in the current folder; \"\" for none)\n"
    "  --save     the micro cube file (default: zerva_demo.zcube in the\n"
    "             system's temporary folder)\n"
    "  --chart    also draw Amount by product and region as a bar chart and\n"
    "             save it as this PNG file\n"
    "  --print    also print the grid, as the print preview shows it, into\n"
    "             this PDF file\n"
    "  --print-page  save the first printed page as this PNG file\n"
    "  --preview  save the print preview window as this PNG file\n"
    "  --help     print this text\n";

// What to print: the PDF file, the first page and the preview as PNG files
// ("" for none).
struct print_out_t {
  std::string pdf;
  std::string page;
  std::string preview;
};

// What the command line asks for.
struct options_t {
  std::string input = ZERVA_DATA_DIR "/sales.csv";
  bool timings = false;
  std::string picture = "zerva_demo_grid.png";
  std::string cube_file = (std::filesystem::temp_directory_path() / "zerva_demo.zcube").string();
  std::string chart;
  print_out_t print;
};

// The full path of a path the user gave, relative ones taken from the
// current folder.
std::string full_path(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

// The message of the exception being handled.
std::string current_error_text() {
  try {
    throw;
  } catch (const KVOLAP::olap_exception& e) {
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Runs write, which writes the file at path; a failure names the file.
template <class Write>
void write_file(const char* what, const std::string& path, Write write) {
  try {
    write();
  } catch (...) {
    throw std::runtime_error("Cannot write the " + std::string(what) + " " + full_path(path) +
                             ": " + current_error_text());
  }
}

// Why a file cannot be written at path, as far as can be seen before
// writing, or "" when nothing is in the way.
std::string output_problem(const std::string& path) {
  const std::filesystem::path full = full_path(path);
  std::error_code error;
  if (std::filesystem::is_directory(full, error)) return "it is a folder";
  const std::filesystem::path folder = full.parent_path();
  if (!std::filesystem::exists(folder, error))
    return "the folder " + folder.string() + " does not exist";
  if (!std::filesystem::is_directory(folder, error)) return folder.string() + " is not a folder";
  return "";
}

// Checks every output before any work is done.
void check_outputs(const options_t& options) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"grid picture", &options.picture},
      {"micro cube file", &options.cube_file},
      {"chart picture", &options.chart},
      {"PDF file", &options.print.pdf},
      {"printed page picture", &options.print.page},
      {"preview picture", &options.print.preview}};
  for (const auto& [what, path] : outputs) {
    if (path->empty()) continue;
    if (const std::string problem = output_problem(*path); !problem.empty())
      throw std::runtime_error("Cannot write the " + std::string(what) + " " + full_path(*path) +
                               ": " + problem);
  }
}

// How many values of each dimension are listed.
constexpr int kShownValues = 5;

// Characters (not bytes) of a UTF-8 text.
size_t text_width(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string pad_right(const std::string& text, size_t width) {
  return text + std::string(width > text_width(text) ? width - text_width(text) : 0, ' ');
}

std::string pad_left(const std::string& text, size_t width) {
  return std::string(width > text_width(text) ? width - text_width(text) : 0, ' ') + text;
}

// Whole numbers, or two decimals, with the format settings' separators.
std::string number(double value, bool whole) {
  return FormatFloat(whole ? "#,##0" : "#,##0.00", value);
}

bool all_whole(const KVOLAP::HyperCube& cube, int fact) {
  const double* values = cube.facts(static_cast<unsigned>(fact));
  for (unsigned r = 0; r < cube.rows(); ++r)
    if (values[r] != std::floor(values[r])) return false;
  return true;
}

TCubeDim* dim_of_engine(TZervaCube& cube, int no) {
  for (int i = 0; i < cube.get_dims()->Count(); ++i)
    if (cube.get_dims()->Items(i)->no() == no) return cube.get_dims()->Items(i);
  throw std::runtime_error("The cube has no dimension " + std::to_string(no));
}

void print_dimensions(TZervaCube& cube) {
  std::cout << "Dimensions:\n";
  TCubeDims* dims = cube.get_dims();
  size_t width = 0;
  for (int i = 0; i < dims->Count(); ++i)
    width = std::max(width, text_width(dims->Items(i)->FieldName()));
  for (int i = 0; i < dims->Count(); ++i) {
    TCubeDim* dim = dims->Items(i);
    const int count = dim->get_values_count();
    std::string shown;
    for (int k = 0; k < count && k < kShownValues; ++k)
      shown += (k ? ", " : "") + dim->GetDisplayText(dim->get_values(k));
    if (count > kShownValues) shown += ", ...";
    std::cout << "  " << pad_right(dim->FieldName(), width) << " "
              << pad_left(number(count, true), 6) << " values: " << shown << "\n";
  }
}

void print_fact_totals(TZervaCube& cube) {
  std::cout << "Fact totals:\n";
  const KVOLAP::HyperCube& engine = *cube.engine_cube();
  TCubeBaseFacts* facts = cube.get_basefacts();
  for (int i = 0; i < facts->Count(); ++i) {
    const int no = facts->Items(i)->no();
    double total = 0;
    for (unsigned r = 0; r < engine.rows(); ++r)
      total += engine.facts(static_cast<unsigned>(no))[r];
    std::cout << "  " << pad_right(facts->Items(i)->FieldName(), 10) << " "
              << pad_left(number(total, all_whole(engine, no)), 14) << "\n";
  }
}

// Labels of one axis's entries: the members' display texts, "Total" for the
// level a subtotal closes.
std::vector<std::vector<std::string>> axis_labels(TZervaCube& cube, const KVOLAP::ViewAxis& axis) {
  const int levels = static_cast<int>(axis.dimensions().size());
  std::vector<std::vector<std::string>> labels;
  for (int i = 0; i < axis.size(); ++i) {
    KVOLAP::AxisSection section(axis, i, i + 1);
    KVOLAP::AxisSection::fetch_record(section);
    const ovt::CStructPtr record(axis.record_type(), section.data);
    std::vector<std::string> label;
    for (int l = 0; l < levels; ++l) {
      if (l <= section.group.level) {
        TCubeDim* dim = dim_of_engine(cube, axis.dimensions()[static_cast<size_t>(l)]);
        label.push_back(
            dim->GetDisplayText(EngineValueToVariant(axis.record_type()->field(l), record)));
      } else {
        label.push_back(l == section.group.level + 1 ? "Total" : "");
      }
    }
    labels.push_back(label);
  }
  return labels;
}

// The sum of a fact with its row dimensions (nested) and one column
// dimension, with subtotals and grand totals, computed by a slice and a view.
void print_pivot(TZervaCube& cube, const std::vector<const char*>& row_dims, const char* column_dim,
                 const char* fact_name) {
  KVOLAP::HyperCube& engine = *cube.engine_cube();
  const int column = cube.get_basefacts()->Find(fact_name, true)->no();
  const bool whole = all_whole(engine, column);
  PTDirectSmartPtr<KVOLAP::FactsRegistry> registry(new KVOLAP::FactsRegistry(&engine));
  const int fact =
      registry->add_basic_fact(static_cast<unsigned>(column), KVOLAP::kAggSum)->number();
  PTDirectSmartPtr<KVOLAP::FactSet> facts(new KVOLAP::FactSet(registry));
  facts->use_fact(static_cast<unsigned>(fact), true);

  simple_vector<int> order(row_dims.size() + 1);
  for (size_t i = 0; i < row_dims.size(); ++i)
    order[i] = cube.get_dims()->Find(row_dims[i], true)->no();
  order[row_dims.size()] = cube.get_dims()->Find(column_dim, true)->no();
  PTDirectSmartPtr<KVOLAP::Slice> slice(
      new KVOLAP::Slice(facts, order, 1, simple_vector<int>(), KVOLAP::Slice::HOR));
  PTDirectSmartPtr<KVOLAP::View> view(new KVOLAP::View(slice, INT_MAX, INT_MAX));

  const auto rows = axis_labels(cube, view->axis(0));
  const auto columns = axis_labels(cube, view->axis(1));
  std::vector<std::vector<std::string>> cells(rows.size());
  size_t cell_width = 0;
  for (size_t c = 0; c < columns.size(); ++c)
    cell_width = std::max(cell_width, text_width(columns[c][0]));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < columns.size(); ++c) {
      const KVOLAP::View::Cell cell(*view, static_cast<int>(c), static_cast<int>(r));
      // A combination without records shows no number.
      cells[r].push_back(cell.point.group < 0 ? "" : number(cell.value(fact), whole));
      cell_width = std::max(cell_width, text_width(cells[r].back()));
    }
  std::vector<size_t> widths(row_dims.size());
  for (size_t k = 0; k < row_dims.size(); ++k) {
    widths[k] = text_width(row_dims[k]);
    for (const auto& label : rows) widths[k] = std::max(widths[k], text_width(label[k]));
  }

  std::string by;
  for (const char* name : row_dims) by += (by.empty() ? "" : ", ") + std::string(name);
  std::cout << fact_name << " by " << by << " and " << column_dim << ":\n";
  std::string line = " ";
  for (size_t k = 0; k < row_dims.size(); ++k) line += " " + pad_right(row_dims[k], widths[k]);
  for (const auto& label : columns) line += " " + pad_left(label[0], cell_width);
  std::cout << line << "\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    line = " ";
    for (size_t k = 0; k < row_dims.size(); ++k) line += " " + pad_right(rows[r][k], widths[k]);
    for (const std::string& cell : cells[r]) line += " " + pad_left(cell, cell_width);
    std::cout << line << "\n";
  }
}

// A private folder in the system's temporary folder for the headless
// printer's jobs while the grid is printed; it goes, with the jobs in it,
// however printing ends.
class print_spool_t {
 public:
  print_spool_t() {
    std::string folder =
        (std::filesystem::temp_directory_path() / "zerva_demo_spool.XXXXXX").string();
    if (!mkdtemp(folder.data()))
      throw std::runtime_error("Cannot create a spool folder in " +
                               std::filesystem::temp_directory_path().string() + ": " +
                               std::strerror(errno));
    folder_ = folder;
    headless::set_print_output_dir(folder_.string());
  }
  ~print_spool_t() {
    headless::set_modal_handler(nullptr);
    headless::set_print_output_dir("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  print_spool_t(const print_spool_t&) = delete;
  print_spool_t& operator=(const print_spool_t&) = delete;

 private:
  std::filesystem::path folder_;
};

// Prints grid through the print component. The headless user looks at the
// preview (saving the pictures), chooses Print and confirms the print
// dialog; the printer writes the job as a PDF file, which is copied to out.pdf.
void print_grid(TZervaGrid* grid, const print_out_t& out) {
  using namespace ZervaReporting;
  TReportPackageScope package;
  print_spool_t spool;
  TOwnedPtr<TZervaPrintReport> report(new TZervaPrintReport(nullptr));
  report->set_grid(grid);
  TZervaReportPageSettings* settings = report->get_page_settings();
  settings->SetOrientation(poLandscape);
  settings->SetColored(true);
  for (int margin = 0; margin < 4; ++margin) settings->set_margin(margin, 1000);  // 10 mm
  int pages = 0;
  headless::set_modal_handler([&](TWinControl* form) -> TModalResult {
    auto* preview = dynamic_cast<TZPreviewForm*>(form);
    if (!preview) return mrOk;  // the print dialog: all pages
    const TfrPreparedPages& prepared = preview->report()->PreparedPages();
    pages = prepared.Count();
    if (pages > 0 && !out.page.empty())
      write_file("printed page picture", out.page,
                 [&] { SavePreparedPageToPng(prepared[0], out.page.c_str()); });
    if (!out.preview.empty()) {
      preview->DoFitWidth(nullptr);
      write_file("preview picture", out.preview,
                 [&] { SnapshotPng(preview, out.preview.c_str()); });
    }
    preview->Print1->Click();
    return mrOk;
  });
  report->Print();
  const auto& jobs = headless::print_jobs();
  if (jobs.empty() || jobs.back().PdfPath.empty()) throw Exception("Nothing was printed.");
  write_file("PDF file", out.pdf, [&] {
    std::filesystem::copy_file(std::string(jobs.back().PdfPath), out.pdf,
                               std::filesystem::copy_options::overwrite_existing);
  });
  std::cout << "Printed " << pages << (pages == 1 ? " page" : " pages") << " to "
            << full_path(out.pdf) << "\n";
  if (!out.page.empty()) std::cout << "First page: " << full_path(out.page) << "\n";
  if (!out.preview.empty()) std::cout << "Preview: " << full_path(out.preview) << "\n";
}

// Amount by Region and Product (rows) and Salesman (columns) in a pivot
// grid, with single amounts (not totals) of 1,700 and more in bold on a
// light green, painted into picture.
void paint_grid(TZervaCube& cube, const std::string& picture, const print_out_t& print) {
  cube.get_facts()->AddFormula("Sales", "SUM($self, Amount)");
  TOwnedPtr<TZervaSlice> slice(new TZervaSlice(nullptr, &cube));
  slice->get_dims()->Add("Region", da_vertical, -1);
  slice->get_dims()->Add("Product", da_vertical, -1);
  slice->get_dims()->Add("Salesman", da_horizontal, -1);
  slice->get_dims()->Add("Year", da_outside, -1);

  TZervaStyle big;
  big.get_bkcolor().set_value(static_cast<TColor>(0xC8F0C8));
  big.get_font().set_style({fsBold});
  TZervaStylesheet sheet;
  auto large = std::make_unique<TComparatorCondition>(1700, co_GE);
  large->set_celltypes({dpcLeaf});
  sheet.get_rules().Add(&big, std::move(large));

  // An off-screen window of the headless screen holds the grid.
  TOwnedPtr<TCustomControl> window(new TCustomControl(nullptr));
  window->SetBounds(0, 0, 980, 700);
  window->HandleNeeded();
  auto* grid = new TZervaGrid(window.get());
  grid->SetParent(window.get());
  grid->SetBounds(0, 0, 980, 700);
  grid->get_title_settings()->set_text("Amount by region, product and salesman");
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  view->set_stylesheet(&sheet);
  view->get_facts()->Add("Sales", "")->set_visible(true);
  grid->set_active(true);
  if (!picture.empty()) {
    write_file("grid picture", picture, [&] { SnapshotPng(grid, picture.c_str()); });
    std::cout << "\nGrid picture: " << full_path(picture) << "\n";
  }
  if (!print.pdf.empty()) print_grid(grid, print);
  window.reset();
}

// The view's first visible fact by its row and column members, totals
// included, as the view computes it.
void print_view(TZervaView* view) {
  TViewFact* fact = view->get_facts()->get_visible_item(0);
  TViewAxis* rows = view->get_vertical_axis();
  TViewAxis* columns = view->get_horizontal_axis();
  auto label = [](TViewAxis* axis, int index) {
    const TViewAxisSection section(axis, index);
    const int level = section.get_drill_down_level();
    return level < 0 ? std::string("Total") : std::string(section.get_display_text(level));
  };
  // Whole numbers when every value is one.
  std::vector<std::vector<double>> values(static_cast<size_t>(rows->get_length()));
  bool whole = true;
  for (int r = 0; r < rows->get_length(); ++r)
    for (int c = 0; c < columns->get_length(); ++c) {
      const double value = TViewCell(view, c, r).get_value(fact).value;
      values[static_cast<size_t>(r)].push_back(value);
      whole = whole && (std::isnan(value) || value == std::floor(value));
    }
  size_t width = 6;
  std::vector<std::vector<std::string>> cells(values.size());
  for (size_t r = 0; r < values.size(); ++r)
    for (size_t c = 0; c < values[r].size(); ++c) {
      cells[r].push_back(std::isnan(values[r][c]) ? "" : number(values[r][c], whole));
      width = std::max(
          {width, text_width(cells[r].back()), text_width(label(columns, static_cast<int>(c)))});
    }
  std::string line = "  " + pad_right("", 8);
  for (int c = 0; c < columns->get_length(); ++c) line += " " + pad_left(label(columns, c), width);
  std::cout << line << "\n";
  for (int r = 0; r < rows->get_length(); ++r) {
    line = "  " + pad_right(label(rows, r), 8);
    for (const std::string& cell : cells[static_cast<size_t>(r)])
      line += " " + pad_left(cell, width);
    std::cout << line << "\n";
  }
}

// Saves the cube with a slice (Region down, Salesman across), a view of
// Amount and a pivot grid of Quantity into a micro cube file, loads the file
// into an empty container and shows the loaded view and grid.
void save_and_load(TZervaCube& cube, const std::string& file) {
  TComponent form(nullptr);
  CreateFactsFromBaseFacts(&cube, 2);
  auto* slice = new TZervaSlice(&form, &cube);
  slice->SetName("Slice1");
  slice->get_dims()->Add("Region", da_vertical, -1);
  slice->get_dims()->Add("Salesman", da_horizontal, -1);
  auto* view = new TExternalView(&form);
  view->SetName("View1");
  view->set_slice(slice);
  view->get_facts()->Add("Amount", "")->set_visible(true);
  view->set_active(true);
  auto* grid = new TZervaGrid(&form);
  grid->SetName("Grid1");
  grid->get_view()->SetName("GridView1");
  grid->get_view()->set_slice(slice);
  grid->get_view()->get_facts()->Add("Quantity", "")->set_visible(true);
  grid->get_view()->set_active(true);

  TZervaMicroCube saver(nullptr, &cube);
  write_file("micro cube file", file, [&] { saver.SaveCube(AnsiString(file)); });
  std::cout << "Saved the cube, Slice1, View1 and Grid1 as a micro cube file: " << full_path(file)
            << "\n";

  TZervaMicroCube loaded(nullptr);
  loaded.LoadCube(AnsiString(file));
  TZervaCube* stored = loaded.cube();
  auto* stored_view = dynamic_cast<TZervaView*>(loaded.FindComponent("View1"));
  auto* stored_grid = dynamic_cast<TZervaGrid*>(loaded.FindComponent("Grid1"));
  if (!stored || !stored_view || !stored_grid)
    throw std::runtime_error("The micro cube lacks the cube, View1 or Grid1");
  std::cout << "Loaded it back: " << number(stored->get_datapoint_count(), true)
            << " records; View1 and Grid1 were "
            << (loaded.WasNodeActive(stored_view) && loaded.WasNodeActive(stored_grid->get_view())
                    ? "active"
                    : "inactive")
            << " when saved.\n";
  stored_view->set_active(true);
  std::cout << "Amount by Region and Salesman, from the loaded View1:\n";
  print_view(stored_view);
  stored_grid->get_view()->set_active(true);
  std::cout << "Quantity by Region and Salesman, from the loaded Grid1:\n";
  print_view(stored_grid->get_view());
}

// Amount by product (along the chart's horizontal axis) and region (one
// series each): a slice with Region down and Product across, shown by a
// chart component's view with the default roles.
void save_chart(TZervaCube& cube, const std::string& png) {
  if (!cube.get_facts()->Find("Amount")) CreateFactsFromBaseFacts(&cube, 2);
  TOwnedPtr<TZervaSlice> slice(new TZervaSlice(nullptr, &cube));
  slice->get_dims()->Add("Region", da_vertical, -1);
  slice->get_dims()->Add("Product", da_horizontal, -1);
  TOwnedPtr<TZervaChart> chart(new TZervaChart(nullptr));
  chart->Title()->Text()->Add("Amount by product and region");
  TChartView* view = chart->get_view();
  view->set_slice(slice.get());
  view->get_facts()->Add("Amount", "")->set_visible(true);
  chart->set_active(true);
  write_file("chart picture", png, [&] { SaveChartToPng(chart.get(), png, 800, 480); });
  std::cout << "Chart: " << chart->SeriesCount() << " series of " << chart->GetSeries(0)->Count()
            << " points written to " << full_path(png) << "\n";
  chart.reset();
}

void run(const options_t& options) {
  TOwnedPtr<TZervaCube> cube(new TZervaCube(nullptr));
  TCubeDims* dims = cube->get_dims();
  dims->Add("Region", oft_String);
  dims->Add("Product", oft_String);
  dims->Add("Salesman", oft_String);
  dims->Add("Date", oft_Date);
  dims->Add("Year", oft_None, "Date", mt_y_split);
  dims->Add("Month", oft_None, "Date", mt_m_split);
  cube->get_basefacts()->Add("Quantity", dsa_SUM);
  cube->get_basefacts()->Add("Amount", dsa_SUM);

  // The import's open is the only one of the input: its check and its
  // reading are of the same file, and its errors name the file as every
  // read of the library does. The folder is the caller's, the links as the
  // system resolves them.
  PRealTimer import_timer;
  import_timer.start();
  cube->ImportData(std::filesystem::absolute(options.input).string(), 1);
  import_timer.stop();
  check_outputs(options);
  std::cout << "Zerva Cube demonstration: " << options.input << "\n";

  print_dimensions(*cube);
  std::cout << "Records: " << number(cube->get_datapoint_count(), true) << "\n";
  print_fact_totals(*cube);
  PRealTimer pivot_timer;
  pivot_timer.start();
  print_pivot(*cube, {"Region", "Product"}, "Salesman", "Amount");
  print_pivot(*cube, {"Year", "Month"}, "Region", "Quantity");
  pivot_timer.stop();
  if (!options.picture.empty() || !options.print.pdf.empty())
    paint_grid(*cube, options.picture, options.print);
  save_and_load(*cube, options.cube_file);
  if (!options.chart.empty()) save_chart(*cube, options.chart);
  if (options.timings)
    std::cout << "Import: " << FormatFloat("0.000", import_timer.seconds() * 1000)
              << " ms, pivots: " << FormatFloat("0.000", pivot_timer.seconds() * 1000) << " ms\n";
}

// Reads the command line into options; false for --help. A mistake throws
// with a message that names it.
bool read_options(int argc, char** argv, options_t& options) {
  bool input_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The file name after an option; another option in its place is a
    // missing name, not a file called "--timings".
    auto file_name = [&](const char* what) -> std::string {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
        throw std::runtime_error(arg + " needs a file name (the " + what + " to write)");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") return false;
    if (arg == "--timings") {
      options.timings = true;
    } else if (arg == "--picture") {
      options.picture = file_name("PNG file");
    } else if (arg == "--chart") {
      options.chart = file_name("PNG file");
    } else if (arg == "--print") {
      options.print.pdf = file_name("PDF file");
    } else if (arg == "--print-page") {
      options.print.page = file_name("PNG file");
    } else if (arg == "--preview") {
      options.print.preview = file_name("PNG file");
    } else if (arg == "--save") {
      options.cube_file = file_name("micro cube file");
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw std::runtime_error("Unknown option " + arg + " (--help lists the options)");
    } else if (input_given) {
      throw std::runtime_error("Two input files were given, " + options.input + " and " + arg +
                               "; the demonstration reads one");
    } else {
      options.input = arg;
      input_given = true;
    }
  }
  if (options.print.pdf.empty() && (!options.print.page.empty() || !options.print.preview.empty()))
    throw std::runtime_error("--print-page and --preview need --print");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    options_t options;
    if (!read_options(argc, argv, options)) {
      std::cout << kUsage;
      return 0;
    }
    run(options);
    return 0;
  } catch (...) {
    std::cerr << "Error: " << current_error_text() << "\n";
    return 1;
  }
}
