// The chart family's events: a chart's input and size events with series on
// it (a cube's chart over an active slice), a chart's OnAfterDraw and each
// series' drawing events, fired by drawing the chart into a picture (an
// application's call) or by the paint of a chart on a form.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "called_events.h"
#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "components/cube/zerva_cube.h"
#include "components/views/zerva_slice.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart_renderer.h"
#include "platform/chart/chart_series.h"
#include "platform/chart/chart_shape.h"
#include "platform/chart/custom_chart.h"
#include "platform/chart/fast_line_series.h"
#include "platform/controls/control.h"
#include "platform/controls/window_system.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "platform/graphics/bitmap.h"

namespace called_events::chart {
namespace {

// An active slice over a cube of a few records in memory: A (a0, a1) down,
// B (b0, b1) across, fact S = sum of V.
TZervaSlice* make_slice(Scene& scene) {
  auto* records = scene.root(new TMemDataSet(nullptr));
  for (const char* name : {"A", "B"}) records->FieldDefs()->Add(name, ftString, 4);
  records->FieldDefs()->Add("V", ftInteger);
  records->Open();
  records->AppendRecord({"a0", "b0", 1});
  records->AppendRecord({"a0", "b1", 2});
  records->AppendRecord({"a1", "b1", 4});
  records->Close();
  auto* source = scene.root(new TDataSource(nullptr));
  source->SetDataSet(records);
  auto* cube = scene.root(new TZervaCube(nullptr));
  cube->get_dims()->Add("A", oft_String);
  cube->get_dims()->Add("B", oft_String);
  cube->get_basefacts()->Add("V", dsa_SUM);
  cube->get_facts()->AddFormula("S", "SUM($self, V)");
  cube->set_datasource(source);
  cube->set_active(true);
  auto* slice = scene.root(new TZervaSlice(nullptr, cube));
  slice->get_dims()->Add("A", da_vertical, -1);
  slice->get_dims()->Add("B", da_horizontal, -1);
  return slice;
}

// The chart's view shows S over slice: a bar series for each value of A,
// the first of them the view's template, the other its copy.
void show(TZervaChart* chart, TZervaSlice* slice) {
  TChartView* view = chart->get_view();
  view->set_slice(slice);
  view->get_facts()->Add("S", "")->set_visible(true);
  chart->set_active(true);
}

// A bar series with marks on chart, owned by owner.
void add_bars(TComponent* owner, TCustomChart* chart) {
  auto* bars = new TBarSeries(owner);
  bars->Marks()->SetVisible(true);
  bars->AddY(3, "a");
  bars->AddY(5, "b");
  bars->SetParentChart(chart);
}

void draw(TCustomChart* chart) {
  TBitmap picture;
  picture.SetSize(160, 120);
  DrawChart(chart, picture.Canvas(), Rect(0, 0, 160, 120));
}

TChartSeries* sender_series(Scene& scene) { return static_cast<TChartSeries*>(scene.sender); }

// ---- a chart's input and size events

// The control family's firer of event.
const Firer& control_firer(const char* event) {
  for (const Firer& f : AllFirers())
    if (std::strcmp(f.event, event) == 0 && f.family &&
        (f.cls == TControl::StaticClass() || f.cls == TWinControl::StaticClass()))
      return f;
  throw std::logic_error(std::string("no control firer of ") + event);
}

struct ControlEvent {
  const char* name;
  bool by_message;
};
constexpr ControlEvent kControlEvents[] = {
    {"OnClick", true},     {"OnDblClick", true}, {"OnMouseDown", true}, {"OnMouseUp", true},
    {"OnMouseMove", true}, {"OnResize", false},  {"OnStartDrag", true}, {"OnEndDrag", true},
    {"OnDragOver", true},  {"OnDragDrop", true}, {"OnEnter", false},    {"OnExit", false},
    {"OnKeyDown", true},   {"OnKeyPress", true}, {"OnKeyUp", true},
};

// A chart's events as any control's, with a bar series on a chart, and a
// cube's chart over an active slice.
std::vector<Firer> control_firers() {
  std::vector<Firer> out;
  for (const ControlEvent& e : kControlEvents) {
    const char* event = e.name;
    auto fire = [event](Scene& s) { control_firer(event).fire(s); };
    out.push_back({TCustomChart::StaticClass(), event,
                   [event](Scene& s, TMetaClass* cls) {
                     control_firer(event).set_up(s, cls);
                     add_bars(s.sender->Owner(), static_cast<TCustomChart*>(s.sender));
                   },
                   fire, e.by_message, true});
    out.push_back({TZervaChart::StaticClass(), event,
                   [event](Scene& s, TMetaClass* cls) {
                     TZervaSlice* slice = make_slice(s);
                     control_firer(event).set_up(s, cls);
                     show(static_cast<TZervaChart*>(s.sender), slice);
                   },
                   fire, e.by_message, false});
  }
  return out;
}

const Firers chart_control_firers(control_firers());

// ---- drawing

// A chart with a bar series with marks, both owned by another component.
void set_up_chart(Scene& scene, TMetaClass* cls) {
  auto* owner = scene.root(new TComponent(nullptr));
  auto* chart = static_cast<TCustomChart*>(cls->CreateInstance(owner));
  add_bars(owner, chart);
  scene.sender = chart;
}

// A cube's chart over an active slice, owned by another component.
void set_up_cube_chart(Scene& scene, TMetaClass* cls) {
  TZervaSlice* slice = make_slice(scene);
  auto* owner = scene.root(new TComponent(nullptr));
  auto* chart = static_cast<TZervaChart*>(cls->CreateInstance(owner));
  show(chart, slice);
  scene.sender = chart;
}

// A series of class cls with marks and two points, drawn first on a chart
// that goes on with a bar series with marks; the chart lies on a shown form,
// the series are owned by another component.
void set_up_series(Scene& scene, TMetaClass* cls) {
  control_firer("OnClick").set_up(scene, TChart::StaticClass());
  auto* chart = static_cast<TChart*>(scene.sender);
  auto* owner = scene.root(new TComponent(nullptr));
  auto* series = static_cast<TChartSeries*>(cls->CreateInstance(owner));
  series->Marks()->SetVisible(true);
  series->AddXY(1, 3, "a");
  series->AddXY(2, 5, "b");
  series->SetParentChart(chart);
  add_bars(owner, chart);
  scene.sender = series;
}

// The first series a cube's chart over an active slice made (a bar
// series, which its view owns), with marks.
void set_up_view_series(Scene& scene, TMetaClass* cls) {
  set_up_cube_chart(scene, TZervaChart::StaticClass());
  TChartSeries* series = static_cast<TZervaChart*>(scene.sender)->GetSeries(0);
  if (series->ClassType() != cls) throw std::logic_error("the view made no series of the row's class");
  series->Marks()->SetVisible(true);
  scene.sender = series;
}

void draw_sender(Scene& scene) { draw(static_cast<TCustomChart*>(scene.sender)); }
void draw_series(Scene& scene) { draw(dynamic_cast<TCustomChart*>(sender_series(scene)->ParentChart())); }

// The paint the window system makes of what is invalid. Then the chart, if
// it is still there, holds none of the series that went, and its next paint
// draws what is left.
void paint(Scene& scene) {
  TChartSeries* series = sender_series(scene);
  auto* chart = dynamic_cast<TCustomChart*>(series->ParentChart());
  scene.watch(chart);
  scene.checks.push_back([series, chart](Scene& s) {
    if (!s.alive(chart)) return;
    if (!s.alive(series)) {
      EXPECT_EQ(chart->SeriesIndex(series), -1);
    }
    chart->Invalidate();
    PaintInvalidWindows();
  });
  chart->Invalidate();
  PaintInvalidWindows();
}

// The text of the first point's mark, asked by the application (of a
// series that draws no marks).
void mark_text(Scene& scene) { sender_series(scene)->MarkText(0); }

const Firers drawing_firers({
    {TCustomChart::StaticClass(), "OnAfterDraw", set_up_chart, draw_sender, false, true},
    {TZervaChart::StaticClass(), "OnAfterDraw", set_up_cube_chart, draw_sender},
    {TChartSeries::StaticClass(), "OnBeforeDrawValues", set_up_series, paint, true, true},
    {TChartSeries::StaticClass(), "OnAfterDrawValues", set_up_series, paint, true, true},
    {TChartSeries::StaticClass(), "OnGetMarkText", set_up_series, paint, true, true},
    // The series a cube's chart draws.
    {TBarSeries::StaticClass(), "OnBeforeDrawValues", set_up_view_series, draw_series},
    {TBarSeries::StaticClass(), "OnAfterDrawValues", set_up_view_series, draw_series},
    {TBarSeries::StaticClass(), "OnGetMarkText", set_up_view_series, draw_series},
    {TArrowSeries::StaticClass(), "OnGetMarkText", set_up_series, mark_text},
    {TFastLineSeries::StaticClass(), "OnGetMarkText", set_up_series, mark_text},
    {TChartShape::StaticClass(), "OnGetMarkText", set_up_series, mark_text},
});

const Exemptions chart_exemptions({
    {TChartSeries::StaticClass(), "OnClick",
     "the chart tells no series of a click: it finds no series under the mouse, so nothing fires a series' "
     "OnClick (streams keep the handler)"},
});

}  // namespace
}  // namespace called_events::chart
