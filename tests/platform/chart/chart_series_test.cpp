/*
 * Checks chart series as members of two separate structures: the form that owns them and the chart
 * that shows them. The fixture registers the component classes before a test runs, and the tests
 * then build charts and series under a shared form. They cover attaching and freeing, storing
 * points, choosing colours and mark texts, cloning, and creation by class name. Cloning and
 * creation by name run over one table of class names, so a name added there goes through both.
 */
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/bubble_series.h"
#include "platform/chart/chart_shape.h"
#include "platform/chart/gantt_series.h"
#include "platform/chart/pie_series.h"
#include "platform/classes/class_registry.h"

using namespace chart_fixture;

namespace {

const char* const kSeriesClasses[] = {"TLineSeries",  "TAreaSeries",  "TPointSeries",  "TBarSeries",
                                      "THorizBarSeries", "TPieSeries", "TBubbleSeries", "TGanttSeries",
                                      "TArrowSeries", "TFastLineSeries", "TChartShape"};

class ChartSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }
  // Takes a snapshot in chart order, so one comparison checks membership, order and count
  // together.
  std::vector<TChartSeries*> list(TCustomAxisPanel* chart) {
    std::vector<TChartSeries*> out;
    for (int i = 0; i < chart->SeriesCount(); ++i) out.push_back(chart->GetSeries(i));
    return out;
  }
  // Frees whatever is still under it when the fixture goes, which is why the tests keep raw
  // pointers. A component freed by hand drops out of it first.
  TOwnedPtr<TComponent> form{new TComponent(nullptr)};
};

// Records the removals it hears about.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> removed;

 protected:
  // The pointer is kept for comparison alone: the component may be in the middle of its
  // destruction, so it must not be dereferenced later.
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) removed.push_back(component);
    TComponent::Notification(component, operation);
  }
};

TEST_F(ChartSeriesTest, SeriesAttachAndDetachInOrder) {
  auto* chart = new TChart(form.get());
  auto* other = new TChart(form.get());
  auto* a = new TBarSeries(form.get());
  auto* b = new TLineSeries(form.get());
  auto* c = new TPieSeries(form.get());
  a->SetParentChart(chart);
  chart->AddSeries(b);
  c->SetParentChart(chart);
  EXPECT_EQ(list(chart), (std::vector<TChartSeries*>{a, b, c}));
  EXPECT_EQ(b->ParentChart(), chart);

  b->SetParentChart(nullptr);
  EXPECT_EQ(list(chart), (std::vector<TChartSeries*>{a, c}));
  EXPECT_EQ(b->ParentChart(), nullptr);
  b->SetParentChart(chart);  // back at the end
  a->SetParentChart(chart);  // already there: keeps its place
  EXPECT_EQ(list(chart), (std::vector<TChartSeries*>{a, c, b}));

  c->SetParentChart(other);  // moving leaves the first chart
  EXPECT_EQ(list(chart), (std::vector<TChartSeries*>{a, b}));
  EXPECT_EQ(list(other), (std::vector<TChartSeries*>{c}));
  EXPECT_THROW(chart->GetSeries(2), EListError);

  a->Free();  // a freed series leaves its chart
  EXPECT_EQ(list(chart), (std::vector<TChartSeries*>{b}));
  chart->Free();  // a freed chart lets its series go, without freeing them
  // Reading b is valid here because the form, not the chart, owns it.
  EXPECT_EQ(b->ParentChart(), nullptr);
  other->RemoveAllSeries();
  EXPECT_EQ(other->SeriesCount(), 0);
  EXPECT_EQ(c->ParentChart(), nullptr);
}

TEST_F(ChartSeriesTest, FreedSeriesTellsSubscribersAndFreeAllSeriesEmptiesTheChart) {
  // A separate owner keeps the watcher out of the form's component count below and makes
  // FreeNotification its link to the doomed series.
  TOwnedPtr<TComponent> elsewhere(new TComponent(nullptr));
  auto* watcher = new TWatcher(elsewhere.get());
  auto* chart = new TChart(form.get());
  auto* kept = new TBarSeries(form.get());
  auto* doomed = new TBarSeries(form.get());
  kept->SetParentChart(chart);
  doomed->SetParentChart(chart);
  doomed->FreeNotification(watcher);
  doomed->Free();
  EXPECT_EQ(watcher->removed, (std::vector<TComponent*>{doomed}));

  // Frees the series, where freeing the chart would merely detach them, so the form loses kept as
  // well.
  chart->FreeAllSeries();
  EXPECT_EQ(chart->SeriesCount(), 0);
  EXPECT_EQ(form->ComponentCount(), 1);  // only the chart is left
}

TEST_F(ChartSeriesTest, PointsReadBackWithNullsLabelsAndColours) {
  auto* chart = new TChart(form.get());
  // Takes place 0 on the chart, so bars stands at 1 and its default colour can be told from the
  // first palette entry.
  auto* first = new TLineSeries(form.get());
  auto* bars = new TBarSeries(form.get());
  first->SetParentChart(chart);
  bars->SetParentChart(chart);
  EXPECT_EQ(bars->AddY(5, "North"), 0);
  EXPECT_EQ(bars->AddY(-7.5, "South", 0x123456), 1);
  EXPECT_EQ(bars->AddNull("East"), 2);
  EXPECT_EQ(bars->AddXY(10, 2), 3);
  ASSERT_EQ(bars->Count(), 4);

  EXPECT_EQ(bars->YValue(1), -7.5);
  EXPECT_EQ(bars->XValue(1), 1);  // AddY puts the index on X
  EXPECT_EQ(bars->Label(2), "East");
  EXPECT_TRUE(bars->IsNull(2));
  EXPECT_FALSE(bars->IsNull(0));
  EXPECT_EQ(bars->XValue(3), 10);
  // Default colours come from the series' place on the chart.
  EXPECT_EQ(bars->Color(), GetDefaultColor(1));
  EXPECT_EQ(bars->ValueColor(0), GetDefaultColor(1));
  EXPECT_EQ(bars->ValueColor(1), 0x123456);
  // ValueColor tries the point's own colour, then the palette by point index when ColorEachPoint
  // is on, then the series colour. With 0x00FF00 set, point 0 gives that value first, and point 3
  // gives GetDefaultColor(3) once the switch is on.
  bars->SetSeriesColor(0x00FF00);
  EXPECT_EQ(bars->ValueColor(0), 0x00FF00);
  bars->SetColorEachPoint(true);
  EXPECT_EQ(bars->ValueColor(3), GetDefaultColor(3));
  EXPECT_EQ(bars->ValueColor(1), 0x123456);  // a point's own colour wins

  bars->Delete(0);
  EXPECT_EQ(bars->Label(0), "South");
  EXPECT_THROW(bars->Delete(3), EListError);
  EXPECT_THROW(bars->YValue(-1), EListError);
  bars->Clear();
  EXPECT_EQ(bars->Count(), 0);

  // Horizontal bars carry their values on X.
  auto* horiz = new THorizBarSeries(form.get());
  // AddX puts the index on Y, the mirror of AddY, so the null point that follows gets Y = 1.
  horiz->AddX(42, "a");
  horiz->AddNull("b");
  EXPECT_EQ(horiz->MandatoryValue(0), 42);
  EXPECT_EQ(horiz->YValue(0), 0);
  EXPECT_EQ(horiz->YValue(1), 1);
}

TEST_F(ChartSeriesTest, ExtraCoordinatesOfBubbleGanttAndArrowPoints) {
  auto* bubble = new TBubbleSeries(form.get());
  bubble->AddBubble(1, 2, -3, "b");
  EXPECT_EQ(bubble->Radius(0), 3);
  // The refused call must leave no half-added point behind, so the count stays at 1.
  EXPECT_THROW(bubble->AddBubble(1, 2, std::nan("")), EChartException);
  EXPECT_EQ(bubble->Count(), 1);
  auto* gantt = new TGanttSeries(form.get());
  gantt->AddGantt(10, 20, 1, "task");
  EXPECT_EQ(gantt->StartValue(0), 10);
  EXPECT_EQ(gantt->EndValue(0), 20);
  EXPECT_EQ(gantt->YValue(0), 1);
  auto* arrow = new TArrowSeries(form.get());
  arrow->AddArrow(1, 2, 3, 4);
  EXPECT_EQ(arrow->EndXValue(0), 3);
  EXPECT_EQ(arrow->EndYValue(0), 4);
}

TEST_F(ChartSeriesTest, DefaultColorsAreAFixedCyclingPalette) {
  const int n = GetDefaultColorCount();
  ASSERT_GE(n, 8);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(GetDefaultColor(i + n), GetDefaultColor(i));
    EXPECT_NE(GetDefaultColor(i), clTeeColor);
    for (int j = 0; j < i; ++j) EXPECT_NE(GetDefaultColor(i), GetDefaultColor(j)) << i << " " << j;
  }
  // Negative indexes fall back to the first entry; they do not wrap round from the end.
  EXPECT_EQ(GetDefaultColor(-5), GetDefaultColor(0));
}

TEST_F(ChartSeriesTest, MarksTextFollowsTheStyle) {
  auto* bars = new TBarSeries(form.get());
  bars->AddY(1500, "A");
  bars->AddY(500);
  struct Case {
    TSeriesMarksStyle style;
    int index;
    const char* text;
  };
  // 1500 of 2000 in total gives 75%. The second point has no label, so smsLabel falls back to its
  // value, and its X is its index, 1.
  for (const Case& c : {Case{smsValue, 0, "1,500"}, Case{smsLabel, 0, "A"}, Case{smsLabel, 1, "500"},
                        Case{smsPercent, 0, "75%"}, Case{smsLabelValue, 0, "A 1,500"}, Case{smsXValue, 1, "1"}}) {
    bars->Marks()->SetStyle(c.style);
    EXPECT_EQ(bars->MarkText(c.index), c.text) << static_cast<int>(c.style);
  }
  TTestChart root(nullptr);
  // The style left by the last case, smsXValue, yields 1 for this point; the handler's result,
  // with brackets, takes its place.
  bars->OnGetMarkText = TSeriesOnGetMarkText(&root, &TTestChart::GetMark);
  EXPECT_EQ(bars->MarkText(1), "<1>");
}

TEST_F(ChartSeriesTest, CloneHasTheSameClassSettingsOwnerAndChart) {
  auto* chart = new TChart(form.get());
  for (const char* name : kSeriesClasses) {
    SCOPED_TRACE(name);
    TChartSeries* series = CreateChartSeries(name, form.get());
    series->SetName(AnsiString("Named") + name);
    series->SetParentChart(chart);
    series->SetTitle(AnsiString("Title of ") + name);
    series->SetSeriesColor(0x336699);
    series->SetActive(false);
    series->SetColorEachPoint(true);
    series->Marks()->SetStyle(smsPercent);
    series->Marks()->Frame()->SetWidth(3);
    // Gives the clone something to leave behind, so its zero count below proves that points are
    // not copied.
    series->AddY(4, "x");
    if (auto* bar = dynamic_cast<TCustomBarSeries*>(series)) bar->SetMultiBar(mbStacked);
    if (auto* shape = dynamic_cast<TChartShape*>(series)) shape->Text()->SetText("one\ntwo");
    if (auto* pie = dynamic_cast<TPieSeries*>(series)) pie->SetRotationAngle(90);

    TChartSeries* clone = CloneChartSeries(series);
    EXPECT_EQ(clone->ClassType(), series->ClassType());
    EXPECT_EQ(clone->Owner(), series->Owner());
    EXPECT_EQ(clone->Name(), "");  // a name stays unique to its component
    EXPECT_EQ(clone->ParentChart(), chart);
    EXPECT_EQ(chart->GetSeries(chart->SeriesCount() - 1), clone);
    // The two names differ at this point, so the comparison can hold only if the dump leaves the
    // name out.
    EXPECT_EQ(DumpSettings(clone), DumpSettings(series));
    EXPECT_EQ(clone->Count(), 0);  // points are not settings
    // The clone's sub-objects are its own.
    clone->Marks()->SetStyle(smsValue);
    EXPECT_EQ(series->Marks()->Style(), smsPercent);
  }
  EXPECT_THROW(CloneChartSeries(nullptr), EChartException);
}

TEST_F(ChartSeriesTest, OnlyRegisteredSeriesClassesAreMadeByName) {
  for (const char* name : kSeriesClasses) {
    TMetaClass* cls = FindSeriesClass(name);
    // Stops here on a null class, since the property list is read from it next.
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(GetClass(name), cls);
    // Every series class publishes an event, which settings leave out.
    bool has_event = false;
    for (const TPropInfo* prop : GetPropList(cls)) has_event |= prop->PropType->Kind == tkMethod;
    EXPECT_TRUE(has_event) << name;
  }
  // TChart is a registered class but not a series, so being known to GetClass is not enough to
  // pass.
  for (const char* name : {"TChart", "TCustomSeries", "TChartSeries", "TCustomBarSeries", "TComponent", "", "Series",
                           "TNoSuchSeries"}) {
    EXPECT_EQ(FindSeriesClass(name), nullptr) << name;
    EXPECT_THROW(CreateChartSeries(name, form.get()), EClassNotFound) << name;
  }
  // The refused calls must not leave a half-made component on the form.
  EXPECT_EQ(form->ComponentCount(), 0);
  TChartSeries* made = CreateChartSeries("tbarseries", form.get());
  EXPECT_EQ(made->ClassType(), TBarSeries::StaticClass());
  EXPECT_EQ(made->Owner(), form.get());
}

}  // namespace
