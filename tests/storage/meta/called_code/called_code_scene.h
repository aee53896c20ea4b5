// The scene the called-code table runs in: the micro-cube tests' small cube
// (dimensions A, B, C; facts S = sum of V and D = S * 2), its slice (A
// vertical, B horizontal), an external view showing S with D hidden, a
// pivot grid on a form whose view shows S, a stylesheet both views use and,
// for the container's operations, a micro cube. Everything is made with new
// and owned by nobody but the scene, which hears of each destruction (the
// code under test may free any of it) and frees what is left at the end.
#pragma once

#include <initializer_list>
#include <string>

#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_stylesheet.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/dpoint.h"
#include "platform/classes/memory_stream.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/window_system.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "tests/components/cube/sample_records.h"
#include "tests/storage/meta/micro_cube_fixture.h"

namespace called_code {

class Scene : public micro_test::MicroCubeTest {
 protected:
  void SetUp() override {
    micro_test::MicroCubeTest::SetUp();
    cube = make_cube(nullptr, true);
    cube->get_facts()->AddFormula("D", "S * 2");
    slice = make_slice(nullptr, cube, "Slice1");
    view = make_view(nullptr, slice, "View1");
    view->get_facts()->Add("D", "");
    sheet = new TZervaStylesheet(static_cast<TComponent*>(nullptr));
    view->set_stylesheet(sheet);
    form = new TCustomControl(nullptr);
    form->SetBounds(100, 100, 600, 400);
    form->HandleNeeded();
    grid = new TZervaGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 590, 390);
    grid->HandleNeeded();
    grid_view = grid->get_view();
    grid_view->set_slice(slice);
    grid_view->get_facts()->Add("S", "")->set_visible(true);
    grid_view->set_stylesheet(sheet);
    view->set_active(true);
    grid->set_active(true);
    for (TPersistent* object :
         std::initializer_list<TPersistent*>{cube, slice, view, sheet, form, grid, grid_view})
      watch_.Watch(object);
  }

  void TearDown() override {
    // One at a time: freeing one may free others (the form its grid).
    if (micro) micro->Free();
    if (view) view->Free();
    if (form) form->Free();
    if (sheet) sheet->Free();
    if (slice) slice->Free();
    if (cube) cube->Free();
    headless::reset();
    micro_test::MicroCubeTest::TearDown();
  }

  // Hears of the destruction of object (the item a row frees, the
  // container's cube): item is cleared when it goes.
  void watch(TPersistent* object) { watch_.Watch(object); }

  // The value of S over the slice's grand total.
  double grand_total() {
    TCubeFact* s = cube->get_facts()->Find("S", true);
    const unsigned number = static_cast<unsigned>(s->no());
    slice->slice(true)->slice->factset()->use_fact(number, true);
    return cube->engine_holder().registry->fact(number)->value(
        KVOLAP::DPoint(KVOLAP::Group{&slice->slice(true)->permutation(), -1, 0}));
  }

  // The cube, closed, reads the same records from a data set when it opens.
  void read_from_data_set() {
    sample_records::fill(records_.get());
    source_->SetDataSet(records_.get());
    cube->set_active(false);
    cube->set_datasource(source_.get());
  }

  // The stored cube of the scene's cube (nothing is watched while saving).
  void save_cube(TMemoryStream& out) {
    TZervaMicroCube container(nullptr, cube);
    container.SaveCube(&out);
    out.SetPosition(0);
  }

  TZervaCube* cube = nullptr;
  TZervaSlice* slice = nullptr;
  TExternalView* view = nullptr;
  TZervaStylesheet* sheet = nullptr;
  TCustomControl* form = nullptr;  // owns the grid
  TZervaGrid* grid = nullptr;
  TGridView* grid_view = nullptr;  // owned by the grid
  TZervaMicroCube* micro = nullptr;
  TZervaCube* loaded_cube = nullptr;  // the container's, once it loads
  TPersistent* item = nullptr;        // the dimension or fact a row may free

 private:
  template <class T>
  static void drop(T*& pointer, const TPersistent* object) {
    if (pointer && static_cast<const TPersistent*>(pointer) == object) pointer = nullptr;
  }
  void forget(const TPersistent* object) {
    drop(cube, object);
    drop(slice, object);
    drop(view, object);
    drop(sheet, object);
    drop(form, object);
    drop(grid, object);
    drop(grid_view, object);
    drop(micro, object);
    drop(loaded_cube, object);
    drop(item, object);
  }

  TOwnedPtr<TMemDataSet> records_{new TMemDataSet(nullptr)};
  TOwnedPtr<TDataSource> source_{new TDataSource(nullptr)};
  TFreeWatch watch_{TFreeWatch::TGone(this, &Scene::forget)};
};

}  // namespace called_code
