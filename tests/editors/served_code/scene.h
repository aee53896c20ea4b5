// The scene every row runs in: one shown form holding a component of each
// class whose events the rows fire, every published event of each bound to
// an empty handler of the application (so that each event is a call out),
// and the user that answers modal dialogs. Made afresh for each run of an
// action and freed after it.
//
// The form owns: the five sample records (a memory data set) shown by two
// data sources, the cube reading the first (dimension A's texts mapped by
// the application), its slice (A and C down, B across), an external view
// of S, the pivot grid showing S and D over the slice (its view, title
// items, facts list and drop-down lists), a pivot chart of S over the
// slice, a print component and a header/footer editor on the grid, a timer,
// a button and a dialog with an edit and an OK button; and the panels,
// their siblings and the page control of scene_controls.h.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "editors/header_footer_editor.h"
#include "components/foundation/stopwatch.h"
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

  // A file name of the row's own, with extension ext (removed with the
  // scene).
  std::string temp_file(const char* ext);

 private:
  void watch(const TObject* part);
  void bind_every_event(TComponent* component);

  // The parts made, each with a going flag taken of it.
  std::vector<const TObject*> watched_;
  std::vector<TGoingFlag> flags_;
  std::vector<std::string> temp_files_;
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
};
const std::vector<Role>& Roles();

// The classes of the components the scene holds, the transient ones (drop-
// down lists, dialogs a run opens) with them.
std::vector<TMetaClass*> SceneClasses();

}  // namespace served_code
