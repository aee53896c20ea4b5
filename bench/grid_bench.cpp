// Scrolling and painting cost of the base data grid over a table of
// 1,000,000 rows x 1,000 columns whose widths come from the descendant (a
// virtual call per width, as the pivot grid's data area answers them). Each
// iteration moves to a random first cell (or pages down) and paints the
// whole screen, with a text in every cell. The time per iteration must not
// depend on where in the table the grid stands, and must stay under 5 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "components/grid/base_grid/zcustom_grid.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace {

class TBenchGrid : public TZCustomGrid {
 public:
  using TZCustomGrid::MoveTopLeft;
  using TZCustomGrid::TZCustomGrid;

 protected:
  int GetColWidths(int index) override { return index == 0 ? 40 : 56 + (index % 5) * 6; }
  void DrawCell(int col, int row, const TRect& rect, TZGridDrawState) override {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%d.%d", row, col);
    (void)n;
    Canvas()->TextOut(rect.Left + 2, rect.Top + 4, text);
  }
};

struct TScreen {
  TWinControl* window = nullptr;
  TBenchGrid* grid = nullptr;

  TScreen(int width, int height) {
    window = new TWinControl(nullptr);
    window->SetBounds(0, 0, width, height);
    window->HandleNeeded();
    grid = new TBenchGrid(window);
    grid->SetParent(window);
    grid->SetBounds(0, 0, width, height);
    grid->SetColCount(1000);
    grid->SetRowCount(1000000);
    grid->HandleNeeded();
    PaintInvalidWindows();
  }
  ~TScreen() {
    window->Free();
    headless::reset();
  }
};

void BM_GridScrollToRandomCellAndPaint(benchmark::State& state) {
  TScreen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> col(1, 950), row(1, 999950);
  int cells = 0;
  for (auto _ : state) {
    screen.grid->MoveTopLeft(col(rng), row(rng));
    PaintInvalidWindows();
    cells = screen.grid->VisibleColCount() * screen.grid->VisibleRowCount();
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_GridScrollToRandomCellAndPaint)
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

void BM_GridPageDownAndPaint(benchmark::State& state) {
  TScreen screen(1920, 1080);
  for (auto _ : state) {
    if (screen.grid->TopRow() > 999000) screen.grid->SetTopRow(1);
    screen.grid->Perform(WM_VSCROLL, SB_PAGEDOWN);
    PaintInvalidWindows();
  }
}
BENCHMARK(BM_GridPageDownAndPaint)->Unit(benchmark::kMillisecond);

// Ctrl+End and Ctrl+Home: the first cell moves across the whole table and
// back, and both screens are painted.
void BM_GridKeyToTheLastCell(benchmark::State& state) {
  TScreen screen(1920, 1080);
  screen.grid->SetFocus();
  for (auto _ : state) {
    headless::press_key(VK_END, {ssCtrl});
    PaintInvalidWindows();
    headless::press_key(VK_HOME, {ssCtrl});
    PaintInvalidWindows();
  }
}
BENCHMARK(BM_GridKeyToTheLastCell)->Unit(benchmark::kMillisecond);

}  // namespace
