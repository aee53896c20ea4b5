/*
 * Builds a chain from data to screen: a cube imported from the CSV file, a slice over that cube,
 * and a grid whose view shows the slice. Each link needs the one before it, and the grid is
 * activated last, when its view has a slice and a visible fact. The accessors then read cells,
 * section members and title items through the grid. The table check takes the member texts of a
 * cell's row and column and adds up the parsed records that carry the same texts.
 */
#include "sample_grid.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "components/views/slice_dims.h"
#include "components/views/view_cell.h"
#include "components/views/view_facts.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"

const std::vector<SampleRecord>& SampleGridTest::records() {
  // The file is parsed on the first call and the result is kept for the whole run, so tests share
  // one list and must not expect a change of the file to show.
  static const std::vector<SampleRecord> all = [] {
    std::vector<SampleRecord> out;
    std::ifstream in(ZERVA_TEST_DATA_DIR "/sales.csv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::stringstream fields(line);
      SampleRecord r;
      std::string date, quantity, amount;
      std::getline(fields, r.region, ';');
      std::getline(fields, r.product, ';');
      std::getline(fields, r.salesman, ';');
      std::getline(fields, date, ';');
      std::getline(fields, quantity, ';');
      std::getline(fields, amount, ';');
      // The year is the first four characters of the date, kept as text because it is compared
      // with the member text of Year. The quantity is read just to reach the amount behind it.
      r.year = date.substr(0, 4);
      r.amount = std::stod(amount);
      out.push_back(r);
    }
    return out;
  }();
  return all;
}

void SampleGridTest::SetUp() {
  cube = std::make_unique<TZervaCube>(nullptr);
  TCubeDims* dims = cube->get_dims();
  dims->Add("Region", oft_String);
  dims->Add("Product", oft_String);
  dims->Add("Salesman", oft_String);
  dims->Add("Date", oft_Date);
  dims->Add("Year", oft_None, "Date", mt_y_split);
  dims->Add("Month", oft_None, "Date", mt_m_split);
  cube->get_basefacts()->Add("Quantity", dsa_SUM);
  cube->get_basefacts()->Add("Amount", dsa_SUM);
  cube->get_facts()->AddFormula("Sales", "SUM($self, Amount)");
  cube->ImportData(ZERVA_TEST_DATA_DIR "/sales.csv", 1);
  ASSERT_TRUE(cube->get_active());

  slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  slice->get_dims()->Add("Region", da_vertical, -1);
  slice->get_dims()->Add("Salesman", da_vertical, -1);
  slice->get_dims()->Add("Year", da_horizontal, -1);
  slice->get_dims()->Add("Product", da_outside, -1);
  slice->get_dims()->Add("Month", da_outside, -1);

  form = std::make_unique<TCustomControl>(nullptr);
  form->SetBounds(0, 0, 760, 560);
  form->HandleNeeded();
  grid = new TZervaGrid(form.get());  // owned by the form
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 760, 560);
  grid->get_title_settings()->set_text("Sales by region & salesman");
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  view->get_facts()->Add("Sales", "")->set_visible(true);
  grid->set_active(true);
  pump();
}

void SampleGridTest::TearDown() {
  // Taken down in the reverse order of SetUp: the form takes the grid and its view with it while
  // the slice still exists, and the slice goes before the cube it was made over.
  form.reset();
  slice.reset();
  cube.reset();
  headless::reset();
}

void SampleGridTest::pump() {
  // The queue is emptied before painting, so that whatever the messages invalidate is painted in
  // the same call.
  while (DispatchPostedMessage()) {
  }
  PaintInvalidWindows();
}

std::string SampleGridTest::text(int col, int row) const {
  return std::string(TGridCell(grid, col, row).get_display_text());
}

double SampleGridTest::value(int col, int row) const { return TGridCell(grid, col, row).get_value().value; }

std::string SampleGridTest::member(TDimAxis axis, int section, int level) const {
  return std::string(TViewAxisSection(grid->get_view()->get_axis(axis), section).get_display_text(level));
}

namespace {

const std::string& field_of(const SampleRecord& r, const std::string& dim) {
  if (dim == "Region") return r.region;
  if (dim == "Product") return r.product;
  if (dim == "Salesman") return r.salesman;
  if (dim == "Year") return r.year;
  // A dimension without a field in SampleRecord, such as Month, fails the test; the year is
  // returned merely because a reference is needed.
  ADD_FAILURE() << "no sums by " << dim;
  return r.year;
}

}  // namespace

void SampleGridTest::expect_cells_match_the_file(const std::function<bool(const SampleRecord&)>& keep) const {
  TViewAxis* axes[2] = {grid->get_view()->get_vertical_axis(), grid->get_view()->get_horizontal_axis()};
  // The (dimension, member) pairs of a section.
  const auto members = [&](int a, int s) {
    std::vector<std::pair<std::string, std::string>> out;
    // A section at level 1 gives two pairs, for levels 0 and 1. A section with fewer pairs
    // restricts the sum less, which is how totals are checked by the same code.
    const int level = TViewAxisSection(axes[a], s).get_drill_down_level();
    for (int l = 0; l <= level; ++l)
      out.emplace_back(std::string(axes[a]->get_dims(l)->FieldName()), member(axes[a]->index(), s, l));
    return out;
  };
  int failures = 0;
  for (int row = 0; row < axes[0]->get_length() && failures < 5; ++row) {
    const auto rows = members(0, row);
    for (int col = 0; col < axes[1]->get_length() && failures < 5; ++col) {
      auto all = members(1, col);
      all.insert(all.end(), rows.begin(), rows.end());
      const double expected = sum([&](const SampleRecord& r) {
        if (keep && !keep(r)) return false;
        for (const auto& [dim, text] : all)
          if (field_of(r, dim) != text) return false;
        return true;
      });
      // The cube may add the amounts in another order than sum does, so a small rounding
      // difference is accepted.
      if (std::abs(value(col, row) - expected) > 1e-6) {
        ADD_FAILURE() << "cell " << col << "," << row << ": " << value(col, row) << " instead of " << expected;
        ++failures;
      }
    }
  }
}

TDimFilterItem* SampleGridTest::title(const char* dim) const {
  return static_cast<TGridDim*>(grid->get_view()->get_dims()->Find(dim, true))->get_control();
}
