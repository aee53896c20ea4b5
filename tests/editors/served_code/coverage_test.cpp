// Every class that publishes events (a published property whose type is a
// closure), registered or not, is in the scene (on a form on the screen as
// a call out of an action returns) or is listed here with the reason it is
// not.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "actions.h"
#include "run.h"
#include "chart/chart_meta_objects.h"
#include "components/foundation/forms/about_form.h"
#include "components/foundation/forms/re_editor.h"
#include "components/grid/base_grid/zinplace_edit.h"
#include "components/grid/pivot_grid/dim_scroller.h"
#include "components/grid/pivot_grid/zerva_scroll_box.h"
#include "editors/appearance_editor_frame.h"
#include "editors/condition_part_editor.h"
#include "platform/chart/chart_series.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/list_box.h"
#include "platform/controls/edit.h"
#include "platform/report/engine_forms.h"
#include "reporting/preview_search.h"
#include "components/grid/pivot_grid/zerva_register.h"
#include "editors/editors_package.h"
#include "platform/chart/chart_classes.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/published_classes.h"
#include "platform/controls/control_classes.h"
#include "platform/report/engine_controls.h"
#include "reporting/print_report.h"
#include "storage/meta/builtin_meta_objects.h"
#include "storage/meta/stored_cubes.h"

namespace served_code {
namespace {

// One entry excuses a whole branch of the class tree, those added to it later included, so name
// the narrowest class that the reason holds for. The scene is asked first, which lets an entry
// cover classes the scene does hold: the bar series pass as part of the scene, and the
// TChartSeries entry matters only for the other series.
struct Unscened {
  TMetaClass* cls;  // and the classes derived from it
  // For readers of the list; the test neither checks nor prints it.
  const char* reason;
};

// Built on the first call, from within the running test, and not during static initialization,
// where the order between source files is not fixed; later calls share the one list.
const std::vector<Unscened>& unscened() {
  static const std::vector<Unscened> listed = {
      {TChartSeries::StaticClass(),
       "series the pivot chart does not make (its view makes bar series, which the scene holds); they draw "
       "through TChartSeries like those, and the registry-derived test fires their events"},
      {Zervaeditors::TAppearanceEditorFrame::StaticClass(),
       "the page of a view fact's appearance: the editors edit components, and a view fact is none, so no "
       "editor the application runs shows it; its style editor is the holder page's, which the scene shows"},
      {Zervaeditors::TConditionPartEditor::StaticClass(),
       "the condition frames of kinds the scene's rules do not have (rank, formula, cell type alone); the rule "
       "editor makes and loads them as the comparator, range and true frames the scene shows"},
      {Zervautils::TREEditor::StaticClass(),
       "the rich-text editor dialog, opened by a button of a rich text on an editor's page; it goes through the "
       "ShowModal of the scene's dialogs"},
      {ZervaReporting::TfrmCSVExport::StaticClass(),
       "the options of the preview's Save As as CSV: the scene saves as text, whose options dialog "
       "(TfrmTXTExport) goes the same way"},
      {TfrCSVExportForm::StaticClass(), "as TfrmCSVExport"},
      {ZervaReporting::TfrmPreviewSearch::StaticClass(),
       "the preview's search dialog: ShowModal over the preview like the Save As dialogs the scene runs; the "
       "registry-derived test fires the preview's OnFindClick"},
      {TfrPreviewSearchForm::StaticClass(), "as TfrmPreviewSearch"},
      {TPrinterSetupDialog::StaticClass(),
       "the preview's printer setup: a common dialog is no window (Execute asks the dialog handler), as the "
       "Save As dialog the scene runs"},
      {Zervacube::TfrmZervaAbout::StaticClass(), "the about box, which no component of the scene opens"},
      {TZInplaceEdit::StaticClass(), "the in-place editor of grids that edit cells; the pivot grid edits none"},
      {dim_scroller_t::StaticClass(),
       "the grid's title scroller, made when an axis's titles do not fit; the scene's titles fit"},
      {TZervaScrollBox::StaticClass(),
       "a scroll box for an application's forms; its events are a control's, which the registry-derived test "
       "fires"},
      {TListBox::StaticClass(),
       "a standard control on none of the scene's forms; the control family's events are fired by the "
       "registry-derived test, and the scene's forms hold controls of each kind that the OLAP components use"},
      {TCheckListBox::StaticClass(), "as TListBox"},
      {TCustomMaskEdit::StaticClass(), "as TListBox"},
      {TScrollBox::StaticClass(), "as TListBox"},
  };
  return listed;
}

// A property with a Signature is an event. BindEveryEvent picks the properties it binds by the
// same test, so a class counted here is one whose events the scene would bind.
bool publishes_events(const TMetaClass* cls) {
  for (const TPropInfo* p : cls->Properties())
    if (p->Signature) return true;
  return false;
}

// Whether the scene holds an object of cls or of a class derived from it
// (whose events are cls's).
bool in_scene_family(const TMetaClass* cls, const std::set<TMetaClass*>& in_scene) {
  // The direction matters: the object in the scene must be of cls or below it. An object of a
  // derived class stands for its base, but an object of the base says nothing about events that a
  // derived class adds.
  for (const TMetaClass* c : in_scene)
    if (c->InheritsFrom(cls)) return true;
  return false;
}

// Every class of every layer registered, as an application that uses them
// all does (which also links each layer's classes in).
void register_everything() {
  // Must run before the test reads RegisteredClasses(): a layer left out here could have classes
  // that the test never looks at, and it would pass without them. A new layer needs its own call.
  RegisterControlClasses();
  RegisterReportClasses();
  RegisterChartClasses();
  Zervacube::Register();
  ZervaReporting::Register();
  Zervaeditors::Register();
  Zchartbuilder::StartChartPackage();
  Zchartbuilder::Register();
  RegisterStoredCubes();
  Zervautils::RegisterBuiltinMetaObjects();
}

TEST(ServedCodeCoverage, EveryClassWithEventsIsInTheSceneOrListed) {
  register_everything();
  std::set<TMetaClass*> in_scene;
  // Runs each action and merges the classes its count reports, so it is enough for a class to turn
  // up in one of the actions.
  for (const Action& action : Actions()) {
    const Count count = CountCallOuts(action);
    in_scene.insert(count.classes.begin(), count.classes.end());
  }
  // The two lists may overlap; the set has each class judged once. Reading both brings in classes
  // that publish events but were never registered.
  std::set<TMetaClass*> classes;
  for (TMetaClass* cls : PublishedClasses()) classes.insert(cls);
  for (TMetaClass* cls : RegisteredClasses()) classes.insert(cls);
  std::vector<std::string> missing;
  for (TMetaClass* cls : classes) {
    // A class without events has nothing to cover, and one the scene covers needs no entry; only
    // the rest go on to the list.
    if (!publishes_events(cls) || in_scene_family(cls, in_scene)) continue;
    bool listed = false;
    // Here cls must be the listed class or below it, the reverse of the question asked of the
    // scene: an entry for TChartSeries excuses a series derived from it, but not a class that
    // TChartSeries derives from.
    for (const Unscened& u : unscened()) listed = listed || cls->InheritsFrom(u.cls);
    if (!listed) missing.push_back(cls->ClassName().c_str());
  }
  // The set is ordered by the address of each class, which can differ from run to run; sorting by
  // name keeps the message the same.
  std::sort(missing.begin(), missing.end());
  std::string names;
  for (const std::string& name : missing) names += " " + name;
  // Checked once after the loop, so a single failure names every missing class. Each is settled by
  // bringing it into a scene or by an entry in unscened() with its reason.
  EXPECT_TRUE(missing.empty()) << "classes that publish events, in no scene and not listed:" << names;
}

}  // namespace
}  // namespace served_code
