// Every palette component of the library may be destroyed with delete (or
// by a std::unique_ptr) as safely as with Free(): each case sets up the
// usual scene (a grid on a form showing an active view of a slice of a cube,
// a stylesheet with a style holder's style in a rule, an external view),
// deletes one component first and then the rest through their
// std::unique_ptr owners.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/grid/pivot_grid/zerva_scroll_box.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_condition.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"
#include "tests/components/views/slice_fixture.h"

namespace {

class ComponentDeleteScene : public slice_test::SliceTest {
 public:
  using slice_test::SliceTest::cube;
  using slice_test::SliceTest::slice;

  void build() {
    load_small();
    make_slice();
    holder = std::make_unique<TZervaStyleHolder>(nullptr);
    TZervaStyle* red = holder->add("Red");
    sheet = std::make_unique<TZervaStylesheet>(static_cast<TComponent*>(nullptr));
    sheet->set_styleholder(holder.get());
    sheet->get_rules().Add(red, std::make_unique<TTrueCondition>());

    form = std::make_unique<TCustomControl>(nullptr);
    form->SetBounds(100, 100, 600, 400);
    form->HandleNeeded();
    box = new TZervaScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 500, 300);
    grid = new TZervaGrid(form.get());
    grid->SetParent(box);
    grid->HandleNeeded();
    TGridView* view = grid->get_view();
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
    view->set_stylesheet(sheet.get());
    view->set_active(true);

    external = std::make_unique<TExternalView>(nullptr);
    external->set_slice(slice.get());
    external->get_facts()->Add("S", "")->set_visible(true);
    external->set_stylesheet(sheet.get());
    external->set_active(true);
    pump();
  }
  static void pump() {
    while (DispatchPostedMessage()) {
    }
    PaintInvalidWindows();
  }
  void delete_rest() {
    form.reset();
    external.reset();
    sheet.reset();
    holder.reset();
    slice.reset();
    cube.reset();
    headless::reset();
  }

  std::unique_ptr<TZervaStyleHolder> holder;
  std::unique_ptr<TZervaStylesheet> sheet;
  std::unique_ptr<TCustomControl> form;  // owns the box and the grid
  TZervaScrollBox* box = nullptr;        // the grid's parent
  TZervaGrid* grid = nullptr;
  std::unique_ptr<TExternalView> external;
};

struct DeleteCase {
  const char* name;
  std::function<void(ComponentDeleteScene&)> first;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteFirst : public ComponentDeleteScene, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteFirst, ThenTheRestLeavesNoFault) {
  build();
  GetParam().first(*this);
  pump();
  delete_rest();
}

INSTANTIATE_TEST_SUITE_P(
    Components, DeleteFirst,
    ::testing::Values(DeleteCase{"Grid", [](ComponentDeleteScene& s) { delete s.grid; }},
                      DeleteCase{"ScrollBoxHoldingTheGrid", [](ComponentDeleteScene& s) { delete s.box; }},
                      DeleteCase{"FormHoldingTheBox", [](ComponentDeleteScene& s) { s.form.reset(); }},
                      DeleteCase{"ExternalView", [](ComponentDeleteScene& s) { s.external.reset(); }},
                      DeleteCase{"Stylesheet", [](ComponentDeleteScene& s) { s.sheet.reset(); }},
                      DeleteCase{"StyleHolder", [](ComponentDeleteScene& s) { s.holder.reset(); }},
                      DeleteCase{"Slice", [](ComponentDeleteScene& s) { s.slice.reset(); }},
                      DeleteCase{"Cube", [](ComponentDeleteScene& s) { s.cube.reset(); }}),
    [](const ::testing::TestParamInfo<DeleteCase>& c) { return std::string(c.param.name); });

}  // namespace
