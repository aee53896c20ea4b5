// In a windowed application, a grid or chart opened over a cube that loads
// its stored file waits for the load, handling messages meanwhile. A posted
// message handled during the wait frees the grid or chart: the open ends
// with the library's error, raised once to the code that opened it; the
// application's exception handling is not told it again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/application.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"
#include "storage/meta/stored_cubes.h"
#include "tests/editors/called_events/sample_cube.h"

namespace load_wait_errors {
namespace {

// What is opened: the grid or the chart over the cube's slice, whose
// wait for the load handles a posted message that frees it; or the cube
// alone, loading a broken file asynchronously with its failure reported to
// the application, and then waited for.
enum class Opened { grid, chart, waited_load };

struct Row {
  const char* name;
  Opened opened;
  const char* raised;
};
class LoadWaitErrors : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    RegisterStoredCubes();
    IsConsole = false;
    stored = ::testing::TempDir() + "load_wait_" + std::to_string(::getpid()) + ".zc";
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 700, 500);
    cube = called_events::make_cube(form, called_events::make_records(form));
    cube->set_active(true);
    cube->SaveCube(stored.c_str());
    cube->set_active(false);
    cube->set_data_path(stored.c_str());
    slice = new TZervaSlice(form, cube);
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    form->Show();
    Application->OnException = [this](TObject*, Exception* e) { heard.emplace_back(e->Message.c_str()); };
  }
  void TearDown() override {
    form->Free();
    headless::reset();
    std::remove(stored.c_str());
    IsConsole = true;
    Application = keep;
  }

  TApplication app{nullptr};
  TApplication* keep = std::exchange(Application, &app);
  std::string stored;
  TForm* form = nullptr;
  TZervaCube* cube = nullptr;
  TZervaSlice* slice = nullptr;
  std::vector<std::string> heard;
};

TEST_P(LoadWaitErrors, TheErrorIsRaisedToTheCallerOnceAndNotToldAgain) {
  const Row& row = GetParam();
  std::function<void()> open;
  TGoingFlag went;
  if (row.opened == Opened::waited_load) {
    std::ofstream(stored, std::ios::binary | std::ios::trunc) << "broken";
    open = [this] {
      cube->LoadCube(stored.c_str(), 3);
      cube->Wait4LoadingCube();
    };
  } else {
    TWinControl* shown = nullptr;
    if (row.opened == Opened::grid) {
      auto* grid = new TZervaGrid(form);
      grid->get_view()->set_slice(slice);
      grid->get_view()->get_facts()->Add("S", "")->set_visible(true);
      shown = grid;
      open = [grid] { grid->set_active(true); };
    } else {
      auto* chart = new TZervaChart(form);
      chart->get_view()->set_slice(slice);
      chart->get_view()->get_facts()->Add("S", "")->set_visible(true);
      shown = chart;
      open = [chart] { chart->set_active(true); };
    }
    shown->SetParent(form);
    shown->SetBounds(0, 0, 600, 400);
    went = TGoingFlag(shown);
    const TWndMethod own = form->WindowProc();
    form->SetWindowProc([shown, went, own](TMessage& m) {
      if (m.Msg == WM_USER && !went.going()) shown->Free();
      own(m);
    });
    PostMessage(form->Handle(), WM_USER, 0, 0);
  }
  std::string raised;
  try {
    open();
  } catch (const Exception& e) {
    raised = e.Message.c_str();
  }
  if (row.opened != Opened::waited_load) {
    EXPECT_TRUE(went.going());
  }
  EXPECT_EQ(raised, row.raised);
  EXPECT_EQ(heard, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Opens, LoadWaitErrors,
    ::testing::Values(Row{"Grid", Opened::grid, "Cannot perform operation on inactive view."},
                      Row{"Chart", Opened::chart, "Cannot perform operation on inactive view."},
                      Row{"WaitedLoad", Opened::waited_load, "The stream is not a valid microcube storage"}),
    [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace load_wait_errors
