// The scene every row runs in: the application object of a windowed
// application (its OnException tells the row of each error that reaches
// it), one shown form, its main form, holding a component of each class
// whose events the rows fire, every published event of each component,
// the parts the library builds included, bound to an empty handler of the
// application (so that each event is a call out: handlers.h), and the user
// that answers modal dialogs. Made afresh for each run of an action and
// freed after it.
//
// The form owns: the sample records (a memory data set, enough that the
// grid scrolls both ways) shown by two data sources, the cube reading the
// first (dimension A's texts mapped by the application), its slice (A and
// C down, B across), an external view of S, the pivot grid showing S and D
// over the slice (its view, title items, facts list and drop-down lists),
// a pivot chart of S over the slice, a print component and a header/footer
// editor on the grid, a timer, a button and a dialog with an edit and an
// OK button; and the panels, their siblings and the page control of
// scene_controls.h.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "editors/header_footer_editor.h"
#include "editors/page_container.h"
#include "components/foundation/stopwatch.h"
#include "handlers.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/form.h"
#include "platform/controls/timer.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "reporting/print_report.h"
#include "scene_controls.h"

namespace served_code {

class Scene {
 public:
  // The timer's interval: advancing the clock by it ticks the timer once.
  static constexpr unsigned kTimerInterval = 500;

  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Whether a part of the scene (any object made by the scene) is still
  // there.
  bool alive(const TObject* part) const;

  // The parts, read only while alive.
  TForm* form;
  TMemDataSet* records;
  TDataSource* source;
  TDataSource* second_source;
  TZervaCube* cube;
  TZervaSlice* slice;
  TExternalView* view;
  TZervaGrid* grid;
  TZervaChart* chart;
  ZervaReporting::TZervaPrintReport* print;
  Zervaeditors::THeaderFooterEditor* editor;
  TTimer* timer;
  TButton* button;
  TForm* dialog;
  TButton* dialog_ok;
  ControlParts controls;

  // What left the input the user gave inside a modal dialog ("": nothing).
  std::string escaped;
  // The errors that reached the application's OnException, in order.
  std::vector<std::string> reached_application;

  // root (a form shown modally, a menu that pops up) is built: its parts
  // get the application's handlers.
  void built(TComponent* root) { parts_->bind_tree(root); }
  // What the scene's handlers are bound through (the call outs' observer
  // tells it of each return).
  TEveryPartBound& parts() { return *parts_; }
  // What the user does in an editor's dialog once the timer ticked, and
  // how the dialog ends (null: a new height for the header, then OK). It
  // does nothing more once the dialog went.
  std::function<TModalResult(Zervaeditors::TfrmPageContainer*)> in_editor;

  // A file name of the row's own, with extension ext (removed with the
  // scene by the process that named it).
  std::string temp_file(const char* ext);

 private:
  void watch(const TObject* part);
  // Where the scene's components are found: the form, the application and
  // the windows on the screen.
  std::vector<TComponent*> roots() const;

  TApplication* application_;
  TGoingFlag application_went_;
  std::unique_ptr<TEveryPartBound> parts_;

  // The parts made, each with a going flag taken of it.
  std::vector<const TObject*> watched_;
  std::vector<TGoingFlag> flags_;
  // Each file with the process that named it.
  std::vector<std::pair<std::string, int>> temp_files_;
  TStopwatchObserver stopwatch_before_;
};

// What an exception is, for a row's verdict: the library's error with its
// message, a call out's ending, or another exception.
std::string WhatWasThrown(std::exception_ptr thrown);

// A component a row may free: found in the scene as the row's call out
// returns (null when it is not there then).
struct Role {
  const char* name;
  std::function<TComponent*(Scene&)> find;
  // A collection item instead (find is null then): a row takes it out
  // through remove(item, use_delete) when the role has one, else through
  // its collection's Delete where a component is freed with Free(), and
  // deletes it where a component is deleted.
  std::function<TObject*(Scene&)> find_item = nullptr;
  std::function<void(TObject* item, bool use_delete)> remove = nullptr;

  // What the role finds now (either kind), null when nothing.
  TObject* found(Scene& scene) const;
  // Frees or takes out target (found()'s), with delete when use_delete.
  void free(TObject* target, bool use_delete) const;
};
const std::vector<Role>& Roles();
// The role of that name (the roles' own finders build on each other).
const Role& RoleNamed(const char* name);
// The parts the library builds for the titles (their buttons, the open
// drop-down list's parts) and the collection items the application may
// delete (a fact of the grid's view, a slice dimension), added to roles.
void AddPartRoles(std::vector<Role>& roles);

// The classes of the components the scene holds, the transient ones (drop-
// down lists, dialogs a run opens) with them.
std::vector<TMetaClass*> SceneClasses();

}  // namespace served_code
