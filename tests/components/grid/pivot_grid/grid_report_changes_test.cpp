// The grid's export when the application's code it calls (the cube's
// OnDimMapping, asked for the member texts) changes the grid meanwhile: the
// file holds the export of the grid as it is once that code had its say,
// exactly what a fresh export writes then, never one fact's values under
// another's heading; a grid that changes at every call ends the export with
// the error that says so, and nothing is written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "components/cube/zerva_cube.h"
#include "components/export/csv_report.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/dims_filter.h"
#include "components/views/zerva_slice.h"
#include "platform/classes/memory_stream.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "tests/components/cube/sample_records.h"
#include "tests/components/export/temp_folder.h"

namespace {

using export_test::TempFolder;

// A grid of A (mapped by the application) down, B across, facts S = sum of
// V and D = S * 2.
class GridReportChangesTest : public ::testing::Test {
 public:
  void SetUp() override {
    records = std::make_unique<TMemDataSet>(nullptr);
    sample_records::fill(records.get());
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(records.get());
    cube = std::make_unique<TZervaCube>(nullptr);
    cube->get_dims()->Add("A", oft_String);
    cube->get_dims()->Add("B", oft_String);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->get_facts()->AddFormula("S", "SUM($self, V)");
    cube->get_facts()->AddFormula("D", "S * 2");
    cube->get_dims()->Find("A", true)->set_mapping_type(dmt_user);
    cube->set_datasource(source.get());
    cube->set_active(true);
    slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    form = std::make_unique<TCustomControl>(nullptr);
    form->SetBounds(0, 0, 560, 380);
    form->HandleNeeded();
    grid = new TZervaGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 540, 340);
    grid->get_view()->set_slice(slice.get());
    grid->get_view()->get_facts()->Add("S", "")->set_visible(true);
    grid->get_view()->get_facts()->Add("D", "")->set_visible(true);
    grid->set_active(true);
    // The application names the members; its first call may change the grid.
    cube->OnDimMapping = TDimMappingEvent([this](TObject*, TCubeDim*, const Variant& key, AnsiString& text) {
      if (!keeps_changing) text = "member " + VarToStr(key);
      if (change) std::exchange(change, nullptr)();
      if (keeps_changing) {
        TViewFact* d = grid->get_view()->get_facts()->Find("D", true);
        d->set_visible(!d->get_visible());
      }
    });
  }

  void TearDown() override {
    form.reset();
    slice.reset();
    cube.reset();
    source.reset();
    records.reset();
    headless::reset();
  }

  std::string report(TOLAPReportType type, const std::string& name) {
    const std::string path = folder.file(name);
    EXPECT_EQ(grid->Report(path.c_str(), "", type), 1) << name;
    return export_test::read_file(path);
  }

  std::unique_ptr<TMemDataSet> records;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TZervaCube> cube;
  std::unique_ptr<TZervaSlice> slice;
  std::unique_ptr<TCustomControl> form;  // owns the grid
  TZervaGrid* grid = nullptr;
  std::function<void()> change;
  bool keeps_changing = false;
  TempFolder folder;
};

TEST_F(GridReportChangesTest, TheFileIsTheExportOfTheGridAsTheApplicationsCodeLeftIt) {
  const struct {
    const char* name;
    std::function<void(GridReportChangesTest&)> change;
    const char* gone;  // in the CSV file before the change, not after it
  } changes[] = {
      {"deletes the first fact", [](GridReportChangesTest& t) { delete t.grid->get_view()->get_facts()->Find("S", true); },
       ";S"},
      {"filters a member out",
       [](GridReportChangesTest& t) {
         TDimsFilter* filter = t.slice->GetDimensionsFilter();
         filter->FilterValue(t.cube->get_dims()->Find("A", true), Variant(std::string("a1")), true);
         filter->Apply();
       },
       "member a1"},
  };
  const struct {
    TOLAPReportType type;
    const char* file;
  } types[] = {{rtCSV, "csv"}, {rtText, "txt"}, {rtXLS, "xls"}};
  for (const auto& c : changes) {
    for (const auto& t : types) {
      SCOPED_TRACE(std::string(c.name) + ", " + t.file);
      TearDown();
      SetUp();
      change = [this, &c] { c.change(*this); };
      const std::string during = report(t.type, std::string("during.") + t.file);
      EXPECT_FALSE(change) << "the change was made during the export";
      EXPECT_EQ(during, report(t.type, std::string("after.") + t.file));
      if (t.type == rtCSV) {
        EXPECT_EQ(during.find(c.gone), std::string::npos) << during;
        EXPECT_NE(during.find("member a2"), std::string::npos) << during;
      }
    }
  }
}

TEST_F(GridReportChangesTest, AGridThatChangesAtEveryCallEndsTheExportAndNothingIsWritten) {
  keeps_changing = true;
  const std::string path = folder.file("changing.csv");
  export_test::write_file(path, "earlier");
  try {
    grid->Report(path.c_str(), "", rtCSV);
    ADD_FAILURE() << "no error";
  } catch (const EOLAPStateError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_EXPORT_GRID_CHANGING);
    EXPECT_EQ(std::string(e.Message),
              "The grid kept changing while it was exported: the application's code it called changed it during "
              "each of 4 attempts.");
  }
  EXPECT_EQ(export_test::read_file(path), "earlier");

  // The application's own stream is not written either.
  TZervaCSVReport reporter;
  TMemoryStream stream;
  stream.WriteBuffer("kept", 4);
  reporter.set_stream(&stream);
  EXPECT_THROW(grid->Report(&reporter), EOLAPStateError);
  EXPECT_EQ(stream.Size(), 4);
}

}  // namespace
