// Shared fixture of the pivot grid tests: the small cube and slice of the
// slice tests (dimensions A vertical, B horizontal, C outside; facts S and
// its source V) and a pivot grid on a top-level window of the headless
// screen, whose view shows S.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"
#include "tests/components/views/slice_fixture.h"

// Records what a grid's element styles report to it.
class ElementRecorder {
 public:
  std::vector<std::pair<TObject*, unsigned>> calls;
};

class PivotTest : public slice_test::SliceTest {
 protected:
  void SetUp() override {
    form = new TCustomControl(nullptr);
    form->SetBounds(100, 100, 600, 400);
    form->HandleNeeded();
    grid = new TZervaGrid(form);
    grid->SetParent(form);
    grid->HandleNeeded();
  }
  void TearDown() override {
    FreeAndNil(form);
    headless::reset();
    slice_test::SliceTest::TearDown();
  }

  // The small cube, the slice and the grid's view over it showing S (and T
  // hidden).
  void make_grid_view() {
    load_small();
    make_slice();
    TGridView* view = grid->get_view();
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
  }
  TGridFact* gfact(const char* name) const {
    return static_cast<TGridFact*>(grid->get_view()->get_facts()->Find(name, true));
  }

  TCustomControl* form = nullptr;
  TZervaGrid* grid = nullptr;
};
