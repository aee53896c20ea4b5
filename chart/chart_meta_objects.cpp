/*
 * Gives the storage one meta object for each kind of chart part: the view as client of its slice,
 * the chart, and the template series. CreateChartMetaObject picks the kind from the live object or
 * the stored name, and the chart's meta object hands out the template series as its child.
 * StartChartPackage registers the creator under a list of names and EndChartPackage takes it back,
 * both walking the same list. The two lists built on demand live in module-wide pointers without
 * locking.
 */
#include "chart/chart_meta_objects.h"

#include <memory>
#include <vector>

#include "chart/chart_view.h"
#include "components/foundation/zerva_enums.h"
#include "platform/chart/chart_classes.h"
#include "platform/chart/chart_series.h"
#include "platform/classes/class_registry.h"

namespace Zervautils {

namespace {

// Made on first use, freed at package end.
std::unique_ptr<std::vector<AnsiString>> chart_props;
std::unique_ptr<std::vector<AnsiString>> registered_names;

const std::vector<AnsiString>& names_to_register() {
  if (!registered_names)
    registered_names = std::make_unique<std::vector<AnsiString>>(std::vector<AnsiString>{
        "TZervaViewChartClient", "TZervaChart", "TLineSeries", "TAreaSeries", "TPointSeries", "TBarSeries",
        "THorizBarSeries", "TPieSeries", "TBubbleSeries", "TGanttSeries", "TArrowSeries", "TFastLineSeries",
        "TChartShape"});
  return *registered_names;
}

// A series class name: "Series" first found at its very end.
bool series_name(const AnsiString& name) {
  // "TBarSeries" passes: the word is found at 4, and 4 + 6 is its length 10. "TSeriesMarks" fails,
  // as 1 + 6 is short of 12.
  const size_t at = name.find("Series");
  return at != AnsiString::npos && at + 6 == name.size();
}

}  // namespace

// ---- TMetaViewChartClient ----

TObject* TMetaViewChartClient::create_viewclient_object(TComponent* owner) {
  auto* chart = new TZervaChart(owner);
  return chart->get_view();
}

bool TMetaViewChartClient::StoreProperty(const AnsiString& path) {
  if (AnsiCompareText(path, "SourceFactName") == 0) return true;
  return MetaViewClientT::StoreProperty(path);
}

// ---- TMetaZervaChart ----

TComponentState TMetaZervaChart::get_object_state() const { return typed_object()->effective_state(); }

void TMetaZervaChart::set_object_state(TComponentState state) { typed_object()->set_object_state(state); }

void TMetaZervaChart::assign(TObject* source) {
  AssignSimpleProps(source, get_stored_prop_names());
  // The cast is unchecked: source must be a TZervaChart.
  TZervaMetaObject::Assign(typed_object()->get_view(), static_cast<TZervaChart*>(source)->get_view());
}

TStoredPropNames TMetaZervaChart::get_stored_prop_names() {
  // The empty string closes the list, because callers get a bare pointer with no count. That
  // pointer stays valid until EndChartPackage frees the list.
  if (!chart_props)
    chart_props = std::make_unique<std::vector<AnsiString>>(std::vector<AnsiString>{
        "AllowPanning", "AllowZoom", "AnimatedZoom", "AnimatedZoomSteps", "BackImage", "BackImageInside",
        "BackImageMode", "BackWall", "BottomWall", "Foot", "Gradient", "LeftWall", "MarginBottom", "MarginLeft",
        "MarginRight", "MarginTop", "PrintProportional", "Title", "AxisVisible", "BackColor", "BottomAxis",
        "Chart3DPercent", "ClipPoints", "DepthAxis", "Frame", "LeftAxis", "Legend", "MaxPointsPerPage",
        "Monochrome", "Page", "RightAxis", "ScaleLastPage", "TopAxis", "View3D", "View3DOptions", "View3DWalls",
        ""});
  return chart_props->data();
}

bool TMetaZervaChart::set_parent_object(TZervaMetaObject* parent) {
  return dynamic_cast<TMetaViewChartClient*>(parent) != nullptr;
}

int TMetaZervaChart::get_child_count() const { return typed_object()->get_view()->get_src_series() ? 1 : 0; }

// Must agree with get_child_count: index 0 answers only while the view has a template series, and
// everything else goes to the base class.
TObject* TMetaZervaChart::get_child(int index) const {
  if (index == 0)
    if (TChartSeries* series = typed_object()->get_view()->get_src_series()) return series;
  return TMetaComponent::get_child(index);
}

// ---- TMetaChartSeries ----

TMetaChartSeries::TMetaChartSeries(TMetaClass* series_class) : class_(series_class) { init(); }

TMetaChartSeries::TMetaChartSeries(TChartSeries* series) : class_(series->ClassType()) { init(); }

// Both constructors set class_ first, because the property list comes from it. Events are left out
// as tkMethod, and the empty name added last ends the array that get_stored_prop_names hands out
// by pointer.
void TMetaChartSeries::init() {
  for (const TPropInfo* prop : GetPropList(class_))
    if (prop->PropType->Kind != tkMethod) names_.push_back(prop->Name);
  names_.emplace_back();
}

// Neither constructor sets object, so a call made before it is set raises here instead of using a
// null pointer.
TChartSeries* TMetaChartSeries::series() const {
  if (!object) RaiseNullArgument();
  return static_cast<TChartSeries*>(object);
}

TComponentState TMetaChartSeries::get_object_state() const { return series()->ComponentState(); }

TObject* TMetaChartSeries::create_object(TComponent* owner) { return ZCreateComponent(class_, owner); }

bool TMetaChartSeries::check_object(TObject* candidate) { return candidate && candidate->InheritsFrom(class_); }

void TMetaChartSeries::set_object_name(const AnsiString& name) { series()->SetName(name); }

bool TMetaChartSeries::set_parent_object(TZervaMetaObject* parent) {
  if (parent && parent->object) {
    // A parent object that is no chart returns false before the series is touched, so its current
    // chart stays.
    auto* chart = dynamic_cast<TCustomChart*>(parent->object);
    if (!chart) return false;
    series()->SetParentChart(chart);
  } else {
    series()->SetParentChart(nullptr);
  }
  return true;
}

AnsiString TMetaChartSeries::get_object_type() const { return class_->ClassName(); }

AnsiString TMetaChartSeries::get_object_name() const { return series()->Name(); }

// ---- the creator and its registration ----

TZervaMetaObject* CreateChartMetaObject(int, const AnsiString& class_name, TObject* object) {
  AnsiString name = class_name;
  // A live view that has a client overrides the given name: with exactly TZervaChart as client it
  // becomes the view client, with another class it gets no meta object.
  if (auto* view = dynamic_cast<TZervaView*>(object)) {
    if (TComponent* client = view->get_client()) {
      // A class derived from the chart does not count.
      if (client->ClassType() != TZervaChart::StaticClass()) return nullptr;
      name = "TZervaViewChartClient";
    }
  }
  if (name.empty()) return nullptr;
  if (name == "TZervaViewChartClient") return new TMetaViewChartClient;
  if (name == "TZervaChart") return new TMetaZervaChart;
  // TChartShape needs its own test because its name lacks the Series ending.
  if (series_name(name) || name == "TChartShape") {
    // Only a registered series class is ever made from a stored name.
    TMetaClass* cls = FindSeriesClass(name);
    return cls ? new TMetaChartSeries(cls) : nullptr;
  }
  return nullptr;
}

void RegisterChartMetaObjects(bool enter) {
  for (const AnsiString& name : names_to_register()) {
    if (enter)
      TZervaMetaObject::RegisterMetaObject(name, CreateChartMetaObject);
    else
      TZervaMetaObject::UnRegisterMetaObject(name);
  }
}

}  // namespace Zervautils

namespace Zchartbuilder {

void StartChartPackage() {
  RegisterChartClasses();
  RegisterClass(TZervaChart::StaticClass());
  Zervautils::RegisterChartMetaObjects(true);
}

void EndChartPackage() {
  // Unregistering must come before the reset: names_to_register() would build the list anew if it
  // were already freed.
  Zervautils::RegisterChartMetaObjects(false);
  Zervautils::registered_names.reset();
  Zervautils::chart_props.reset();
}

void Register() { RegisterComponents("Zerva Cube", {TZervaChart::StaticClass()}); }

}  // namespace Zchartbuilder
