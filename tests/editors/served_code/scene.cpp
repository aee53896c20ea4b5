/*
 * Builds a complete windowed application with sample data, plays its user in modal dialogs and
 * takes it all down again. The constructor works in a fixed order: application and form, data and
 * the components reading it, answers to dialogs, showing and painting, and last the going flags
 * and event handlers, so set-up runs without the handlers parts_ binds. After that a part may be
 * freed at a call out, which is why going flags are asked before parts are read again. The
 * destructor frees what still stands and resets the globals.
 */
#include "scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/editors/called_events/grid_points.h"
#include "tests/editors/called_events/sample_cube.h"
#include "platform/controls/application.h"
#include "components/export/statistic_form.h"
#include "components/foundation/stopwatch.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_search_form.h"
#include "platform/controls/combo_box.h"
#include "editors/editors_package.h"
#include "editors/header_footer_frame.h"
#include "editors/page_container.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"
#include "reporting/preview_form.h"
#include "reporting/report_package.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"

namespace served_code {
namespace {

// The records: every A (four values) with every B (three) and C (three),
// V counting from 1. The grid shows more rows and columns than it has room
// for, so that it scrolls both ways.
TDataSource* make_records(TComponent* owner) {
  // The loop order fixes each V: a1, b2, c0 gets 1*9 + 2*3 + 0 + 1 = 16, and the last of the 36
  // records, a3, b2, c2, gets 36. The data set and its source both belong to owner and go with it.
  auto* records = new TMemDataSet(owner);
  TFieldDefs* defs = records->FieldDefs();
  for (const char* name : {"A", "B", "C"}) defs->Add(name, ftString, 10);
  defs->Add("V", ftInteger);
  records->Open();
  int v = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c)
        records->AppendRecord({"a" + std::to_string(a), "b" + std::to_string(b), "c" + std::to_string(c), ++v});
  records->Close();
  auto* source = new TDataSource(owner);
  source->SetDataSet(records);
  return source;
}

}  // namespace

namespace user {
namespace {

void click(TControl* control) { headless::click(grid_points::middle_of(control)); }

// The user in a modal dialog: the timer ticks while it is up, then the user
// confirms what the dialog is for. Nothing more is done in a dialog that
// went meanwhile.
TModalResult answer(Scene& scene, TWinControl* window) {
  // The dialog's parts are bound before the clock moves, so the timer's tick already finds their
  // handlers in place.
  scene.built(window);
  // A handler run by a later step may free the window, so the flag is taken while the window
  // stands and is asked in its place.
  const TGoingFlag went(window);
  headless::advance_clock(Scene::kTimerInterval);
  if (went.going()) return mrCancel;
  if (window == scene.dialog) {
    click(scene.dialog_ok);
    // The OK button carries mrOk, so a click that runs through leaves that in ModalResult. Once
    // the dialog went its result cannot be read, and mrCancel is answered instead.
    return went.going() ? mrCancel : scene.dialog->ModalResult();
  }
  if (auto* editor = dynamic_cast<Zervaeditors::TfrmPageContainer*>(window)) {
    if (scene.in_editor) {
      const TModalResult result = scene.in_editor(editor);
      return went.going() ? mrCancel : result;
    }
    // With no active page, or one of another class, the cast gives null and only OK is clicked.
    // Setting the text can fire events, so the flag is asked again before btnOK is read.
    if (auto* page = dynamic_cast<Zervaeditors::TframeFooter*>(editor->active_page())) page->edHeight->SetText("50");
    if (!went.going()) click(editor->btnOK);
    return went.going() ? mrCancel : editor->ModalResult();
  }
  // The answer is mrCancel whether or not the window survives, so nothing of it is read after the
  // search click.
  if (auto* search = dynamic_cast<TfrmGridSearchDimValue*>(window)) {
    search->edWildcard->SetFocus();
    headless::type_text("a");
    if (!went.going()) click(search->btnSearch);
    return mrCancel;
  }
  if (auto* preview = dynamic_cast<ZervaReporting::TZPreviewForm*>(window)) {
    click(preview->tbNextPage);
    if (!went.going()) click(preview->tbSave);
    return mrCancel;
  }
  // The statistics, the print dialog, the options of Save As.
  return mrOk;
}

}  // namespace
}  // namespace user

Scene::Scene() {
  // The packages' stored forms (the preview, the editor's dialog).
  static const ZervaReporting::TReportPackageScope report_package;
  // Being static, both package scopes are made by the first scene of the process and shared by
  // later ones.
  static const Zervaeditors::TEditorsPackageScope editors_package;
  application_ = new TApplication(nullptr);
  // The application is not among the watched parts, so alive() answers false for it; this flag is
  // what tells whether it still stands.
  application_went_ = TGoingFlag(application_);
  Application = application_;
  IsConsole = false;
  application_->OnException = TExceptionEvent([this](TObject*, Exception* e) {
    reached_application.push_back(std::string("the library's error \"") + e->Message.c_str() + "\"");
  });
  form = new TForm(nullptr);
  form->SetBounds(100, 100, 780, 560);
  application_->SetMainForm(form);
  source = make_records(form);
  // The cast holds only because make_records puts a TMemDataSet behind the source; change both
  // together.
  records = static_cast<TMemDataSet*>(source->DataSet());
  second_source = new TDataSource(form);
  second_source->SetDataSet(records);
  cube = called_events::make_cube(form, source);
  cube->get_dims()->Find("A", true)->set_mapping_type(dmt_user);
  // One slice serves three views: the external view, the grid's own and the chart's own. A change
  // to its dimensions therefore concerns all three.
  slice = new TZervaSlice(form, cube);
  slice->get_dims()->Add("A", da_vertical, -1);
  slice->get_dims()->Add("C", da_vertical, -1);
  slice->get_dims()->Add("B", da_horizontal, -1);
  view = new TExternalView(form);
  view->set_slice(slice);
  view->get_facts()->Add("S", "")->set_visible(true);

  grid = new TZervaGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 540, 340);
  grid->get_view()->set_slice(slice);
  grid->get_view()->get_facts()->Add("S", "")->set_visible(true);
  grid->get_view()->get_facts()->Add("D", "")->set_visible(true);
  chart = new TZervaChart(form);
  chart->SetParent(form);
  chart->SetBounds(550, 0, 220, 200);
  chart->get_view()->set_slice(slice);
  chart->get_view()->get_facts()->Add("S", "")->set_visible(true);

  print = new ZervaReporting::TZervaPrintReport(form);
  print->set_grid(grid);
  editor = new Zervaeditors::THeaderFooterEditor(form);
  editor->set_zerva_component(grid);
  timer = new TTimer(form);
  timer->SetInterval(kTimerInterval);

  button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(10, 350, 80, 24);

  dialog = new TForm(form);
  dialog->SetBounds(200, 200, 240, 120);
  auto* edit = new TEdit(dialog);
  edit->SetParent(dialog);
  edit->SetBounds(10, 10, 120, 20);
  dialog_ok = new TButton(dialog);
  dialog_ok->SetParent(dialog);
  dialog_ok->SetBounds(10, 60, 80, 24);
  dialog_ok->SetModalResult(mrOk);
  controls = MakeControlParts(form);

  // The views of the grid and the chart are made by those components, not here, so they are listed
  // by hand to be watched too.
  std::vector<TComponent*> parts = {
      form, records, source, second_source, cube, slice, view, grid, grid->get_view(), chart,
      chart->get_view(), print, editor, timer, button, dialog, edit, dialog_ok};
  for (TComponent* c : controls.all()) parts.push_back(c);
  // The observer that was registered before is kept, and the destructor registers it again.
  stopwatch_before_ = RegisterStopwatchObserver(
      TStopwatchObserver([](TObject*, TStopwatchEvent, unsigned long, double, double) {}));
  headless::set_modal_handler([this](TWinControl* window) {
    try {
      return user::answer(*this, window);
    } catch (...) {
      // The exception is noted and then thrown on, so the code that opened the dialog still meets
      // it as it would without the note.
      escaped = WhatWasThrown(std::current_exception());
      throw;
    }
  });
  headless::set_dialog_handler([this](TCommonDialog* common) {
    if (auto* files = dynamic_cast<TOpenDialog*>(common)) {
      files->SetFileName(temp_file("txt").c_str());
      files->SetFilterIndex(0);
    }
    return true;
  });

  // Showing, activating and painting come before bind_all(), so the events they fire do not reach
  // the handlers bound there.
  form->Show();
  grid->set_active(true);
  chart->set_active(true);
  view->set_active(true);
  grid->data_area()->SetFocus();
  painted_cells::pump();

  for (TComponent* c : parts) watch(c);
  // The binder gets a function instead of a list, because windows open and parts go during a run;
  // each call of roots() looks afresh.
  parts_ = std::make_unique<TEveryPartBound>([this] { return roots(); });
  parts_->bind_all();
}

Scene::~Scene() {
  // built() and parts() dereference parts_, so neither may be called from here on.
  parts_.reset();
  RegisterStopwatchObserver(stopwatch_before_);
  // Freeing the form also frees the components it owns. It goes before the application, whose main
  // form it is, and is skipped when a row has freed it already.
  if (alive(form)) form->Free();
  if (!application_went_.going()) application_->Free();
  application_went_ = TGoingFlag();
  Application = nullptr;
  IsConsole = true;
  headless::set_dialog_handler(nullptr);
  headless::reset();
  // A process forked from the one that named a file leaves it to that one,
  // which may still write it.
  for (const auto& [file, maker] : temp_files_)
    if (maker == ::getpid()) std::remove(file.c_str());
}

bool Scene::alive(const TObject* part) const {
  // Only addresses are compared, so a pointer to a part that went may be passed in. An object that
  // was never watched counts as not alive.
  for (size_t i = 0; i < watched_.size(); ++i)
    if (watched_[i] == part) return !flags_[i].going();
  return false;
}

void Scene::watch(const TObject* part) {
  // Both vectors grow together: alive() uses the index found in one to read the other.
  watched_.push_back(part);
  flags_.emplace_back(part);
}

std::vector<TComponent*> Scene::roots() const {
  std::vector<TComponent*> out;
  if (alive(form)) out.push_back(form);
  if (!application_went_.going()) out.push_back(application_);
  // This finds windows the form does not own, such as a dialog a run opens. Window handles with no
  // control behind them are skipped.
  for (HWND top : window_system::top_level_windows())
    if (TWinControl* window = FindControl(top)) out.push_back(window);
  return out;
}

std::string WhatWasThrown(std::exception_ptr thrown) {
  // Rethrowing is the way to learn the type behind an exception_ptr; thrown must not be null. The
  // handlers are tried from top to bottom, so the catch-all has to stay last.
  try {
    std::rethrow_exception(thrown);
  } catch (const Exception& e) {
    return std::string("the library's error \"") + e.Message.c_str() + "\"";
  } catch (const TCallOutEnded&) {
    return "a call out's ending";
  } catch (const std::exception& e) {
    return std::string("not the library's error: ") + e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

std::string Scene::temp_file(const char* ext) {
  // In process 4711 the first name asked for with "txt" ends in served_code_4711_0.txt and the
  // second in served_code_4711_1.txt. A forked process inherits the list but has its own id, so
  // its names differ from its parent's.
  std::string name = ::testing::TempDir() + "served_code_" + std::to_string(::getpid()) + "_" +
                     std::to_string(temp_files_.size()) + "." + ext;
  temp_files_.push_back({name, ::getpid()});
  return name;
}

}  // namespace served_code
