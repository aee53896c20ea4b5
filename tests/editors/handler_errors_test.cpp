// An error that the application's own handler raises is the application's:
// also when the handler freed what its window message serves first, it
// reaches the application once, where any error out of a message does; an
// operation the application called raises it as the application's, never
// as the library's fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_list.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"
#include "tests/editors/called_events/grid_points.h"
#include "tests/editors/called_events/sample_cube.h"

namespace handler_errors {
namespace {

using grid_points::middle_of;

// How a handler raises once it freed what its message serves.
enum class Raise {
  // An error of its own.
  own,
  // A library error that an operation it called ended with (a dialog it
  // shows goes while it is shown).
  nested,
};

const char kOwn[] = "the application's own error";
const char kNested[] = "A TForm was freed by code that the library called; the operation cannot go on";

void raise_as(Raise raise) {
  if (raise == Raise::own) throw Exception(kOwn);
  headless::set_modal_handler([](TWinControl* window) {
    window->Free();
    return mrCancel;
  });
  auto* dialog = new TForm(nullptr);
  dialog->ShowModal();
}

// A form class of the application's: its button's click, bound to a member
// function, frees the form and then raises.
class TOwnForm : public TForm {
  ZERVA_CLASS(TOwnForm, TForm)
  explicit TOwnForm(TComponent* owner) : TForm(owner) {}
  void ButtonClick(TObject*) {
    const Raise how = raise;
    Free();
    raise_as(how);
  }
  Raise raise = Raise::own;
};
ZERVA_PUBLISHED(TOwnForm)

// A shown form with a button and a pivot grid over the sample cube (A and
// C down, B across).
class HandlerErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TOwnForm(nullptr);
    form->SetBounds(100, 100, 700, 500);
    form_went = TGoingFlag(form);
    cube = called_events::make_cube(form, called_events::make_records(form));
    slice = new TZervaSlice(form, cube);
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("C", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    grid = new TZervaGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 600, 400);
    grid->get_view()->set_slice(slice);
    grid->get_view()->get_facts()->Add("S", "")->set_visible(true);
    button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(10, 420, 80, 24);
    form->Show();
    grid->set_active(true);
    painted_cells::pump();
    Application->OnException = [this](TObject*, Exception* e) { heard.emplace_back(e->Message.c_str()); };
  }
  void TearDown() override {
    if (!form_went.going()) form->Free();
    headless::set_modal_handler(nullptr);
    headless::reset();
    Application = keep;
  }

  // What the application's loop does with a message's input: an error
  // that leaves it goes to the application's exception handling.
  void loop(const std::function<void()>& input) {
    try {
      input();
    } catch (...) {
      Application->HandleException(Application);
    }
  }

 public:
  TApplication app{nullptr};
  TApplication* keep = std::exchange(Application, &app);
  TOwnForm* form = nullptr;
  TZervaCube* cube = nullptr;
  TZervaSlice* slice = nullptr;
  TZervaGrid* grid = nullptr;
  TButton* button = nullptr;
  TGoingFlag form_went;
  std::vector<std::string> heard;
};

// Where the handler runs: the event it handles, and the user's input that
// fires it. It frees what the message serves: the form for a button's
// click or window procedure, else the grid.
enum class Place { button_click, bound_button_click, window_proc, fact_cell_click, filter_ok, mapping_in_paint };

struct FreedRow {
  const char* name;
  Place place;
  Raise raise;
};

class HandlerErrorsReachTheApplication : public HandlerErrors, public ::testing::WithParamInterface<FreedRow> {
 protected:
  // The handler: frees what, then raises.
  std::function<void()> frees_then_raises(TObject* what) {
    went = TGoingFlag(what);
    return [what, raise = GetParam().raise] {
      what->Free();
      raise_as(raise);
    };
  }

  TGoingFlag went;
};

TEST_P(HandlerErrorsReachTheApplication, OnceWhateverTheHandlerFreed) {
  const FreedRow& row = GetParam();
  switch (row.place) {
    case Place::button_click:
      button->OnClick = [handler = frees_then_raises(form)](TObject*) { handler(); };
      loop([this] { headless::click(middle_of(button)); });
      break;
    case Place::bound_button_click:
      went = TGoingFlag(form);
      form->raise = row.raise;
      button->OnClick = TNotifyEvent(form, &TOwnForm::ButtonClick);
      loop([this] { headless::click(middle_of(button)); });
      break;
    case Place::window_proc:
      // The application's own window procedure for the button: the
      // window's handling of the message, not a call out of its own.
      button->SetWindowProc([handler = frees_then_raises(form), own = button->WindowProc()](TMessage& m) {
        if (m.Msg == WM_LBUTTONUP) return handler();
        own(m);
      });
      loop([this] { headless::click(middle_of(button)); });
      break;
    case Place::fact_cell_click:
      grid->OnFactCellClick = [handler = frees_then_raises(grid)](TObject*, const TGridCell&) { handler(); };
      loop([this] { headless::click(grid_points::data_cell(grid, 1, 1)); });
      break;
    case Place::filter_ok: {
      TDimFilterItem* title = grid_points::title(grid, "A");
      loop([&] { headless::click(middle_of(title->open_filter_btn())); });
      TDropDownFilterList* list = title->filter_list();
      ASSERT_NE(list, nullptr);
      loop([&] { headless::click(headless::screen_point(list->filter_list(), 3, 3)); });
      slice->OnFiltered = [handler = frees_then_raises(grid)](TObject*) { handler(); };
      loop([&] { headless::click(middle_of(list->button(5))); });
      break;
    }
    case Place::mapping_in_paint:
      cube->get_dims()->Find("A", true)->set_mapping_type(dmt_user);
      cube->OnDimMapping = [handler = frees_then_raises(grid)](TObject*, TCubeDim*, const Variant&, AnsiString&) {
        handler();
      };
      grid->Invalidate();
      grid->data_area()->Invalidate();
      loop([] { PaintInvalidWindows(); });
      break;
  }
  EXPECT_TRUE(went.going());
  EXPECT_EQ(heard, std::vector<std::string>{row.raise == Raise::own ? kOwn : kNested});
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerErrorsReachTheApplication,
    ::testing::Values(FreedRow{"ButtonClickOwn", Place::button_click, Raise::own},
                      FreedRow{"ButtonClickNested", Place::button_click, Raise::nested},
                      FreedRow{"BoundButtonClickOwn", Place::bound_button_click, Raise::own},
                      FreedRow{"BoundButtonClickNested", Place::bound_button_click, Raise::nested},
                      FreedRow{"WindowProcOwn", Place::window_proc, Raise::own},
                      FreedRow{"FactCellClickOwn", Place::fact_cell_click, Raise::own},
                      FreedRow{"FactCellClickNested", Place::fact_cell_click, Raise::nested},
                      FreedRow{"FilterOkOwn", Place::filter_ok, Raise::own},
                      FreedRow{"FilterOkNested", Place::filter_ok, Raise::nested},
                      FreedRow{"MappingInPaintOwn", Place::mapping_in_paint, Raise::own},
                      FreedRow{"MappingInPaintNested", Place::mapping_in_paint, Raise::nested}),
    [](const ::testing::TestParamInfo<FreedRow>& row) { return std::string(row.param.name); });

// An operation the application called whose handler raised a standard
// exception (no library error) says that the application's handler failed,
// with the handler's text; it never asks for the library's fault to be
// reported.
struct OperationRow {
  const char* name;
  // Sets the failing handler; returns the operation.
  std::function<std::function<void()>(HandlerErrors&)> arm;
};

const char kFailure[] = "the disk of the application is full";

void fail() { throw std::runtime_error(kFailure); }

class OperationsRaiseTheHandlersError : public HandlerErrors, public ::testing::WithParamInterface<OperationRow> {
 protected:
  void TearDown() override {
    std::remove(report.c_str());
    HandlerErrors::TearDown();
  }

 public:
  std::string report = ::testing::TempDir() + "handler_errors_" + std::to_string(::getpid()) + ".html";
};

TEST_P(OperationsRaiseTheHandlersError, AsTheApplicationsError) {
  const std::function<void()> operation = GetParam().arm(*this);
  std::string raised;
  try {
    operation();
  } catch (const Exception& e) {
    raised = e.Message.c_str();
  } catch (const std::exception& e) {
    raised = std::string("not the library's error: ") + e.what();
  }
  EXPECT_EQ(raised, std::string("A handler of the application failed: ") + kFailure);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OperationsRaiseTheHandlersError,
    ::testing::Values(
        OperationRow{"GridReport",
                     [](HandlerErrors& f) -> std::function<void()> {
                       auto& self = static_cast<OperationsRaiseTheHandlersError&>(f);
                       self.cube->get_dims()->Find("A", true)->set_mapping_type(dmt_user);
                       self.cube->OnDimMapping = [](TObject*, TCubeDim*, const Variant&, AnsiString&) { fail(); };
                       return [&self] { self.grid->Report(self.report.c_str(), "", rtHTML); };
                     }},
        OperationRow{"CubeOpen",
                     [](HandlerErrors& f) -> std::function<void()> {
                       f.cube->set_active(false);
                       f.cube->BeforeOpen = [](TObject*) { fail(); };
                       return [&f] { f.cube->set_active(true); };
                     }}),
    [](const ::testing::TestParamInfo<OperationRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace handler_errors
