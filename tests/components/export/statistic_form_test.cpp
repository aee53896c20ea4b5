// The diagnostic information window over a small engine view and cube: its
// layout and text, its two files (written into the current directory, never
// damaging an earlier file), its remembered bounds and closing by keys.
#include "components/export/statistic_form.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "components/cube/zerva_cube.h"
#include "components/export/cube_statistics.h"
#include "components/export/view_printer.h"
#include "engine/facts/aggregator.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/slice.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/panels.h"
#include "platform/controls/screen.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "temp_folder.h"

namespace {

using namespace KVOLAP;
using export_test::read_file;
using export_test::TempFolder;
using export_test::write_file;

// Two regions by two years, the sum of one amount in use.
PTDirectSmartPtr<View> region_year_view() {
  // Each row is region, year, amount. Region 1 has no record for year 1, so the view has one empty
  // cell.
  const int records[][3] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 4}};
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(3, 2, 1));
  for (int r = 0; r < 3; ++r) {
    for (unsigned d = 0; d < 2; ++d) cube->codes(d)[r] = records[r][d];
    cube->facts(0)[r] = records[r][2];
  }
  // The codes above run from 0 to 1 in both dimensions, so each cardinality is 2; it has to grow
  // with any larger code added to the records.
  cube->cardinalities = {2, 2};
  PTDirectSmartPtr<FactsRegistry> registry(new FactsRegistry(cube));
  // The sum must be registered first, because the fact set selects it by the number the registry
  // gave it.
  FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
  PTDirectSmartPtr<FactSet> set(new FactSet(registry));
  set->use_fact(static_cast<unsigned>(sum->number()), true);
  simple_vector<int> dims(2);
  dims[0] = 0;
  dims[1] = 1;
  // Region and year are listed in dims, and the 1 that follows puts one of them on each axis.
  PTDirectSmartPtr<Slice> slice(new Slice(set, dims, 1, simple_vector<int>(), Slice::HOR));
  return new View(slice, INT_MAX, INT_MAX);
}

// The grid as the window sees it: a host form stands for the grid's window.
class FakeStatisticGrid : public statistic_grid_t {
 public:
  explicit FakeStatisticGrid(TForm* host) : host_(host) {}
  // The window must end up owned by this form and parented to its handle; the layout test checks
  // both.
  TComponent* statistic_owner() override { return host_; }
  HWND statistic_parent_wnd() override { return host_->Handle(); }
  KVOLAP::View* statistic_view() override { return view; }
  TZervaCube* statistic_cube() override { return cube; }

  // Both pointers are borrowed from the fixture, which owns the objects. Null stands for a grid
  // without a view or without a cube, and tests switch between the cases by assigning here.
  KVOLAP::View* view = nullptr;
  TZervaCube* cube = nullptr;

 private:
  TForm* host_;
};

class StatisticFormTest : public testing::Test {
 protected:
  void SetUp() override {
    ::getcwd(saved_dir_, sizeof saved_dir_);
    // The window writes its files under relative names, so the working directory has to be the
    // temporary folder before any button is clicked.
    ASSERT_EQ(::chdir(folder_.file("").c_str()), 0);
    host_->HandleNeeded();
  }
  void TearDown() override {
    headless::reset_dialogs();
    headless::reset();
    // TearDown runs before the fixture's members are destroyed, so the process has left the folder
    // by the time TempFolder removes it.
    ASSERT_EQ(::chdir(saved_dir_), 0);
  }
  // The destructor body runs before the members go, so the global no longer points at app_ when
  // app_ is destroyed.
  ~StatisticFormTest() override { Application = keep_; }

  // Opens the window; act runs while it is shown and ends it.
  void open(const std::function<void(TStatisticForm*)>& act) {
    bool shown = false;
    // The handler takes the place of the user while the window is modal. It captures act and shown
    // by reference, which is sound because ShowGridStatistic returns before open does.
    headless::set_modal_handler([&](TWinControl* window) {
      auto* form = dynamic_cast<TStatisticForm*>(window);
      // An ASSERT would not compile here, since it returns without a value and this lambda returns
      // a modal result; hence the separate null test.
      EXPECT_NE(form, nullptr);
      // Nothing after this call may touch form, because one test destroys it inside act.
      if (form) act(form);
      shown = true;
      return mrNone;
    });
    ShowGridStatistic(&grid_);
    // Without this check, a window that never opened would skip every expectation inside act and
    // the test would pass.
    EXPECT_TRUE(shown);
  }
  // A wrong name or type records a failure but still returns null, so callers that use the result
  // at once will crash after the message.
  template <class T>
  static T* child(TComponent* form, const char* name) {
    auto* found = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static void click(TComponent* form, const char* button) {
    // The click lands five pixels inside the button and travels as screen input, not as a direct
    // call of its handler.
    headless::click(headless::screen_point(child<TButton>(form, button), 5, 5));
  }
  // A cube with the text dimension A and the summed fact V over two records.
  void make_cube() {
    cube_.reset(new TZervaCube(nullptr));
    // The dimension and the fact are declared before the import and in the order of the file's
    // columns, so "east" goes to A and 1.5 to V.
    cube_->get_dims()->Add("A", oft_String);
    cube_->get_basefacts()->Add("V", dsa_SUM);
    write_file(folder_.file("in.txt"), "east;1.5\nwest;2\n");
    cube_->ImportData(folder_.file("in.txt"), 0);
    // A failed ASSERT leaves only this helper, and the calling test goes on with grid_.cube still
    // null.
    ASSERT_TRUE(cube_->get_active());
    grid_.cube = cube_.get();
  }

  TApplication app_{nullptr};
  // Members are built in this order: the global Application points to app_ before the host form is
  // created, and the old pointer is kept for the destructor.
  TApplication* keep_ = std::exchange(Application, &app_);
  TempFolder folder_;
  char saved_dir_[4096] = {};
  TOwnedPtr<TForm> host_{new TForm(nullptr)};
  // Must stay below host_, whose pointer it takes while being constructed.
  FakeStatisticGrid grid_{host_.get()};
  TOwnedPtr<TZervaCube> cube_;
  PTDirectSmartPtr<View> view_ = region_year_view();
};

TEST_F(StatisticFormTest, LayoutAndTextWithAndWithoutAView) {
  // grid_.view is still null for this opening, so the memo holds only the version lines.
  open([&](TStatisticForm* form) {
    EXPECT_EQ(form->Caption(), "ZervaCube components information");
    EXPECT_EQ(form->Owner(), host_.get());
    EXPECT_FALSE(form->BorderIcons().Contains(biMinimize));
    EXPECT_FALSE(form->BorderIcons().Contains(biMaximize));
    EXPECT_EQ(form->Position(), poDesktopCenter);
    EXPECT_EQ(form->parent_wnd(), host_->Handle());

    auto* close = child<TButton>(form, "btnClose");
    // The close button sits outside the visible area and out of the tab order. It exists for the
    // keyboard: Default answers Enter, Cancel answers Escape, and its ModalResult ends the window.
    EXPECT_EQ(close->Left(), -100);
    EXPECT_FALSE(close->TabStop());
    EXPECT_TRUE(close->Default() && close->Cancel());
    EXPECT_EQ(close->ModalResult(), mrOk);
    auto* panel = child<TPanel>(form, "pnlButtons");
    auto* out_view = child<TButton>(form, "btnOutView");
    auto* save = child<TButton>(form, "btnSaveToCsv");
    EXPECT_EQ(panel->Align(), alBottom);
    EXPECT_EQ(panel->Height(), out_view->Height() + 10);
    EXPECT_EQ(out_view->Caption(), "Out view");
    EXPECT_EQ(save->Caption(), "Save to CSV");
    EXPECT_EQ(save->Top(), out_view->Top());
    EXPECT_EQ(save->Left(), out_view->Left() + out_view->Width() + 5);

    auto* memo = child<TMemo>(form, "memInfo");
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_FALSE(memo->WantReturns() || memo->WantTabs());
    TStrings* lines = memo->Lines();
    // One title line, one heading and four libraries.
    ASSERT_EQ(lines->Count(), 6);
    EXPECT_EQ(lines->Strings(0), "ZervaCube VCL 2.0.2.11");
    EXPECT_EQ(lines->Strings(1), "Library versions:");
    EXPECT_EQ(lines->Strings(2), "  kvolap 1.4.29 (0x1041d00) OLAP Cube Engine");
    // Only the indentation is checked for the other libraries, so their version texts may change
    // freely.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(lines->Strings(i).substr(0, 2), "  ") << i;
  });

  grid_.view = view_.get();
  open([&](TStatisticForm* form) {
    TStrings* lines = child<TMemo>(form, "memInfo")->Lines();
    std::ostringstream view_text, slice_text;
    view_text << *view_;
    slice_text << *view_->slice();
    ASSERT_GT(lines->Count(), 10);
    EXPECT_EQ(lines->Strings(6), "");
    EXPECT_EQ(lines->Strings(7), "View: ");
    // The view's text is a single line ending in a line break, which the memo's line list strips,
    // so it is added back for the comparison.
    EXPECT_EQ(lines->Strings(8) + "\n", view_text.str());
    EXPECT_EQ(lines->Strings(9), "");
    EXPECT_EQ(lines->Strings(10), "Slice: ");
    AnsiString rest;
    // The slice's text may span several lines, so the rest of the memo is joined again before
    // comparing.
    for (int i = 11; i < lines->Count(); ++i) rest += lines->Strings(i) + "\n";
    EXPECT_EQ(rest, slice_text.str());

    // Setting this variable to a folder saves a picture of the window there; normal runs skip it.
    // Painting comes first so that the surface holds the finished window.
    if (const char* pictures = std::getenv("ZERVA_FORM_PICTURES")) {
      PaintInvalidWindows();
      if (auto surface = window_dc::surface_of(form))
        surface->SaveToPng(std::string(pictures) + "/statistic_form.png", surface->BoundsRect());
    }
  });
}

TEST_F(StatisticFormTest, ButtonsWriteTheirFilesAndKeepTheWindowOpen) {
  make_cube();
  grid_.view = view_.get();
  // Old content in both files shows that the buttons replace the files and do not append to them.
  write_file("_view_out.lst", "old dump, longer than nothing\n");
  write_file("_cube_save.csv", "old data\n");
  open([&](TStatisticForm* form) {
    click(form, "btnOutView");
    click(form, "btnSaveToCsv");
    // Neither button may carry a modal result, or its click would close the window.
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_TRUE(form->Visible());
    // Escape reaches the hidden close button, whose mrOk becomes the form's result.
    headless::press_key(VK_ESCAPE);
    EXPECT_EQ(form->ModalResult(), mrOk);
  });
  std::ostringstream dump;
  // The expected text comes from print_view itself, so this checks what reaches the file; the
  // format has its own tests.
  print_view(dump, *view_);
  EXPECT_EQ(read_file("_view_out.lst"), dump.str());
  cube_->ExportData(folder_.file("expected.csv"), 0);
  EXPECT_EQ(read_file("_cube_save.csv"), read_file(folder_.file("expected.csv")));
  // Two empty files would also compare equal, so one imported value is looked for.
  EXPECT_NE(read_file("_cube_save.csv").find("east"), std::string::npos);

  // Without a view the dump is empty; without a cube nothing is saved.
  grid_.view = nullptr;
  grid_.cube = nullptr;
  // The file from the first half has to go, or its presence would hide whether the second click
  // saved anything. The dump stays, to show that it is emptied.
  std::filesystem::remove("_cube_save.csv");
  open([&](TStatisticForm* form) {
    click(form, "btnOutView");
    click(form, "btnSaveToCsv");
    headless::press_key(VK_RETURN);
  });
  EXPECT_EQ(read_file("_view_out.lst"), "");
  EXPECT_FALSE(std::filesystem::exists("_cube_save.csv"));
  // A lacking view or cube is a normal case and must not be reported as an error.
  EXPECT_TRUE(headless::message_boxes().empty());
}

// A disk that takes no more than a few bytes: each file write fails, the
// earlier files stay whole, no temporary file is left and the user is told
// (one message per button).
TEST_F(StatisticFormTest, AFailedWriteKeepsTheEarlierFileAndReportsIt) {
  make_cube();
  grid_.view = view_.get();
  const std::string old_dump = "old dump\n", old_data = "old data\n";
  write_file("_view_out.lst", old_dump);
  write_file("_cube_save.csv", old_data);
  // Taken once both old files and the import file exist, so any extra name found later was left
  // behind by a failed write.
  const auto before = folder_.names();

  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore = {}, previous = {};
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
  // it lets the write fail with an error, so this has to come before the limit is lowered.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit tiny = saved;
  // Only the soft limit drops, so the process may raise it again afterwards. Four bytes is less
  // than either output needs.
  tiny.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The limit covers the whole process, so nothing in this block may write a file of its own; it
  // is lifted straight after the window closes.
  open([&](TStatisticForm* form) {
    click(form, "btnOutView");
    click(form, "btnSaveToCsv");
    EXPECT_TRUE(form->Visible());
    headless::press_key(VK_ESCAPE);
  });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(read_file("_view_out.lst"), old_dump);
  EXPECT_EQ(read_file("_cube_save.csv"), old_data);
  // The same list of names as before means that no temporary file remains.
  EXPECT_EQ(folder_.names(), before);
  ASSERT_EQ(headless::message_boxes().size(), 2u);
  // Only the presence of a text is required, so the wording of the messages can change.
  for (const auto& box : headless::message_boxes()) EXPECT_FALSE(box.Text.IsEmpty());
}

TEST_F(StatisticFormTest, TheFirstOpeningIsCentredOnTheDesktop) {
  // The bounds live as long as the process, so only its first opening shows this.
  if (statistic_bounds() != TRect{0, 0, 0, 0})
    GTEST_SKIP() << "the window was opened before in this process; ctest runs each test alone";
  // Copied out while the window is open, because the form can no longer be asked once open has
  // returned.
  TRect shown_at;
  open([&](TStatisticForm* form) {
    EXPECT_EQ(form->Position(), poDesktopCenter);
    // The fallback width serves when no Screen object exists.
    const int screen_w = Screen ? Screen->Width() : 1024;
    EXPECT_EQ(form->Left(), (screen_w - form->Width()) / 2);
    shown_at = form->BoundsRect();
  });
  EXPECT_EQ(statistic_bounds(), shown_at);
}

TEST_F(StatisticFormTest, TheNextOpeningRestoresTheBoundsOfTheLastClosing) {
  open([&](TStatisticForm* form) {
    // Closed at the desktop's top-left corner: still restored there.
    form->SetBounds(0, 0, 400, 250);
    headless::press_key(VK_RETURN);
  });
  // A corner at 0, 0 is a valid place; only the all-zero rectangle counts as never opened.
  EXPECT_EQ(statistic_bounds(), (TRect{0, 0, 400, 250}));
  open([&](TStatisticForm* form) {
    // poDesigned leaves the form at the bounds it was given, where poDesktopCenter would move it.
    EXPECT_EQ(form->Position(), poDesigned);
    EXPECT_EQ(form->BoundsRect(), (TRect{0, 0, 400, 250}));
    // SetBounds takes width and height while TRect holds right and bottom, so 30 + 500 and 40 +
    // 300 give the 530 and 340 expected next. No key is pressed this time: the bounds are stored
    // even when the handler merely returns.
    form->SetBounds(30, 40, 500, 300);
  });
  open([&](TStatisticForm* form) { EXPECT_EQ(form->BoundsRect(), (TRect{30, 40, 530, 340})); });
}

// The application's code frees the window while it is shown (a button's
// click or its closing): it is as closed, and ShowGridStatistic returns
// without an error, keeping the bounds of the last closing.
TEST_F(StatisticFormTest, AWindowFreedWhileShownIsAsClosed) {
  for (const bool at_close : {false, true}) {
    for (const bool use_delete : {false, true}) {
      SCOPED_TRACE(std::string(at_close ? "OnClose, " : "a button's click, ") +
                   (use_delete ? "delete" : "Free"));
      const TRect bounds_before = statistic_bounds();
      // Declared outside the window's lifetime so that it can still be asked after the form is
      // gone.
      TGoingFlag went;
      auto free_form = [use_delete](TStatisticForm* form) {
        if (use_delete) delete form;
        else form->Free();
      };
      EXPECT_NO_THROW(open([&](TStatisticForm* form) {
        went = TGoingFlag(form);
        // These bounds differ from the stored ones, so storing them by mistake would show in the
        // comparison below.
        form->SetBounds(1, 2, 300, 200);
        if (at_close) {
          form->OnClose = TCloseEvent([=](TObject*, TCloseAction&) { free_form(form); });
          headless::press_key(VK_ESCAPE);
        } else {
          // Replaces the button's own handler, so this click frees the form and writes no dump.
          child<TButton>(form, "btnOutView")->OnClick =
              TNotifyEvent([=](TObject*) { free_form(form); });
          click(form, "btnOutView");
        }
      }));
      // Proves that the form really was destroyed, without which the remaining checks would say
      // little.
      EXPECT_TRUE(went.going());
      EXPECT_EQ(statistic_bounds(), bounds_before);
      EXPECT_TRUE(headless::message_boxes().empty());
    }
  }
}

}  // namespace
