// The chart view: roles, filling series from an active view, emptying on
// deactivation, facts as series, the wait scope, and its errors.
#include "chart/chart_view.h"

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chart_fixture.h"
#include "components/cube/cube_fact.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart_color.h"
#include "platform/chart/line_series.h"

namespace {

using namespace chart_test;

struct RoleCase {
  const char* name;
  int role;
  TChartAxisSource value;
  TChartAxisSource x, y, z;
};

// A failing case prints as its name.
void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

class ChartRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(ChartRoles, SettingOneRoleKeepsTheOthersConsistent) {
  const RoleCase& c = GetParam();
  TOwnedPtr<TZervaChart> chart(new TZervaChart(nullptr));
  TChartView* view = chart->get_view();
  view->set_axis(c.role, c.value);
  EXPECT_EQ(view->get_axis(0), c.x);
  EXPECT_EQ(view->get_axis(1), c.y);
  EXPECT_EQ(view->get_axis(2), c.z);
}

INSTANTIATE_TEST_SUITE_P(
    NewView, ChartRoles,
    ::testing::Values(RoleCase{"YVertical", 1, ca_vertical, ca_fact, ca_vertical, ca_none},
                      RoleCase{"ZHorizontal", 2, ca_horizontal, ca_vertical, ca_fact, ca_horizontal},
                      RoleCase{"XNone", 0, ca_none, ca_horizontal, ca_fact, ca_vertical},
                      RoleCase{"XFact", 0, ca_fact, ca_fact, ca_horizontal, ca_vertical},
                      RoleCase{"ZFact", 2, ca_fact, ca_horizontal, ca_fact, ca_fact},
                      RoleCase{"YHorizontal", 1, ca_horizontal, ca_fact, ca_horizontal, ca_vertical},
                      RoleCase{"OutOfRangeIndex", 3, ca_fact, ca_horizontal, ca_fact, ca_vertical}),
    [](const ::testing::TestParamInfo<RoleCase>& p) { return std::string(p.param.name); });

TEST_F(ChartTest, NewChartHasAnInactiveViewWithTheDefaultRoles) {
  chart.reset(new TZervaChart(nullptr));
  EXPECT_FALSE(chart->get_active());
  EXPECT_EQ(view()->Owner(), chart.get());
  EXPECT_EQ(view()->get_client(), chart.get());
  EXPECT_EQ(view()->get_axis(3), ca_none);
  EXPECT_EQ(chart->SeriesCount(), 0);
  EXPECT_EQ(error_of([&] { chart->set_active(true); }), 241);  // the view's own rule: no slice
}

TEST_F(ChartTest, ActiveViewGivesOneSeriesPerRowAndOnePointPerColumn) {
  load_grid();
  make_chart();
  chart->set_active(true);
  EXPECT_EQ(picture(),
            "a0: b0=1 b1=2 b2=3\n"
            "a1: b0=4 b1=5 b2=-\n");
  EXPECT_EQ(chart->BottomAxis()->Title()->Caption(), "B");
  EXPECT_EQ(chart->TopAxis()->Title()->Caption(), "B");
  EXPECT_EQ(chart->LeftAxis()->Title()->Caption(), "S");
  EXPECT_EQ(chart->RightAxis()->Title()->Caption(), "S");
  // The template is a bar series of the view's showing values; the second
  // series is its copy.
  TChartSeries* first = chart->GetSeries(0);
  EXPECT_EQ(view()->get_src_series(), first);
  EXPECT_TRUE(first->InheritsFrom(TBarSeries::StaticClass()));
  EXPECT_EQ(first->Owner(), view());
  EXPECT_EQ(first->Marks()->Style(), smsValue);
  EXPECT_EQ(first->SeriesColor(), GetDefaultColor(0));
  EXPECT_EQ(chart->GetSeries(1)->SeriesColor(), GetDefaultColor(1));
  EXPECT_FALSE(first->ColorEachPoint());
}

TEST_F(ChartTest, DeactivatingEmptiesTheSeriesAndActivatingFillsThemAgain) {
  load_grid();
  make_chart();
  chart->set_active(true);
  const std::string full = picture();
  chart->set_active(false);
  EXPECT_EQ(picture(), "a0:\n");  // the copy is gone, the template empty
  EXPECT_EQ(chart->BottomAxis()->Title()->Caption(), "B");
  chart->set_active(true);
  EXPECT_EQ(picture(), full);
  EXPECT_EQ(chart->SeriesCount(), 2);
}

TEST_F(ChartTest, RebuildLimitsEachAxisToOneDimensionWithoutTotals) {
  load_grid();
  slice->get_dims()->Find("C")->MoveTo(da_vertical, -1);  // rows A, C
  make_chart();
  view()->get_vertical_axis()->set_max_width(-1);
  chart->set_active(true);
  EXPECT_EQ(view()->get_vertical_axis()->get_max_width(), 1);
  EXPECT_TRUE(view()->get_no_totals());
  EXPECT_EQ(view()->get_vertical_axis()->get_length(), 2);
  EXPECT_EQ(picture(),
            "a0: b0=1 b1=2 b2=3\n"
            "a1: b0=4 b1=5 b2=-\n");
}

TEST_F(ChartTest, ValuesRunAlongXWhenXShowsTheFact) {
  load_grid();
  make_chart();
  view()->set_axis(0, ca_fact);  // Y: the horizontal axis gives the categories
  chart->set_active(true);
  TChartSeries* first = chart->GetSeries(0);
  ASSERT_EQ(first->Count(), 3);
  EXPECT_EQ(first->XValue(1), 2);
  EXPECT_EQ(first->Label(1), "b1");
  EXPECT_EQ(chart->BottomAxis()->Title()->Caption(), "S");
  EXPECT_EQ(chart->LeftAxis()->Title()->Caption(), "B");
}

TEST_F(ChartTest, RowsAsCategoriesAndColumnsAsSeries) {
  load_grid();
  make_chart();
  view()->set_axis(0, ca_vertical);
  view()->set_axis(2, ca_horizontal);
  chart->set_active(true);
  EXPECT_EQ(picture(),
            "b0: a0=1 a1=4\n"
            "b1: a0=2 a1=5\n"
            "b2: a0=3 a1=-\n");
}

TEST_F(ChartTest, OneSeriesTitledByTheFactWhenNoAxisSplitsTheData) {
  load_grid();
  make_chart();
  view()->set_axis(2, ca_none);
  chart->set_active(true);
  EXPECT_EQ(picture(), "S: b0=5 b1=7 b2=3\n");
  EXPECT_TRUE(chart->GetSeries(0)->ColorEachPoint());
}

TEST_F(ChartTest, VisibleFactsFormTheSeriesColouredByTheirPlace) {
  load_grid();
  cube->get_facts()->AddFormula("T", "S * 10");
  cube->get_facts()->AddFormula("U", "S * 100");
  make_chart();
  view()->get_facts()->Add("T", "");  // hidden, in the middle
  view()->get_facts()->Add("U", "")->set_visible(true);
  view()->set_axis(2, ca_fact);
  chart->set_active(true);
  // Rows fall back to the total of A: each fact's column sums.
  EXPECT_EQ(picture(),
            "S: b0=5 b1=7 b2=3\n"
            "U: b0=500 b1=700 b2=300\n");
  TChartFacts* facts = view()->get_facts();
  EXPECT_EQ(facts->Items(0)->get_series()->SeriesColor(), GetDefaultColor(0));
  EXPECT_EQ(facts->Items(2)->get_series()->SeriesColor(), GetDefaultColor(2));
  EXPECT_EQ(facts->Items(1)->get_series(), nullptr);
  EXPECT_EQ(chart->LeftAxis()->Title()->Caption(), "");
}

TEST_F(ChartTest, SourceFactDefaultsToTheFirstVisibleFactAndStays) {
  load_grid();
  cube->get_facts()->AddFormula("T", "S * 10");
  make_chart();
  // The rebuild after the facts changed chose S.
  TChartFact* s = view()->get_facts()->Find("S");
  EXPECT_EQ(view()->get_source_fact(), s);
  view()->get_facts()->Add("T", "")->set_visible(true);
  view()->get_facts()->Find("T")->SetIndex(0);
  chart->set_active(true);
  EXPECT_EQ(view()->get_source_fact(), s);
  EXPECT_EQ(chart->LeftAxis()->Title()->Caption(), "S");
  view()->set_source_fact(view()->get_facts()->Find("T"));
  EXPECT_EQ(picture(),
            "a0: b0=10 b1=20 b2=30\n"
            "a1: b0=40 b1=50 b2=-\n");
  // A hidden source fact has no values in the view: the series stay empty.
  view()->get_facts()->Find("T")->set_visible(false);
  EXPECT_EQ(picture(), "a0:\n");
  EXPECT_EQ(chart->LeftAxis()->Title()->Caption(), "T");
}

TEST_F(ChartTest, RebuildOpensAChartWaitScope) {
  load_grid();
  make_chart();
  std::vector<std::tuple<TObject*, TWaitActionType, bool>> waits;
  view()->OnActionWait = TActionWaitEvent(
      [&](TObject* sender, TWaitActionType type, bool starting) {
        if (type == wat_Chart) waits.emplace_back(sender, type, starting);
      });
  chart->set_active(true);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0], std::make_tuple(static_cast<TObject*>(view()), wat_Chart, true));
  EXPECT_EQ(waits[1], std::make_tuple(static_cast<TObject*>(view()), wat_Chart, false));
  waits.clear();
  chart->set_active(false);  // nothing to fill: no wait shown
  EXPECT_TRUE(waits.empty());
}

// A filter applied to the slice rebuilds the chart; the cube's member
// mapping, asked for a series' title, closes the chart's view, or closes
// and reopens it. The rebuild reads nothing of the engine that went, the
// filter is applied (its slice stands), and the chart pictures the view as
// that code left it: what a rebuild afterwards pictures.
TEST_F(ChartTest, ARebuildWhoseApplicationCodeClosesTheViewPicturesTheViewAsLeft) {
  load_grid();
  for (const bool reopen : {false, true}) {
    make_slice();
    make_chart();
    chart->set_active(true);
    bool armed = false;
    // It names no member, so that it is asked at every rebuild.
    cube->OnDimMapping = TDimMappingEvent([&](TObject*, TCubeDim*, const Variant&, AnsiString&) {
      if (!std::exchange(armed, false)) return;
      view()->set_active(false);
      if (reopen) view()->set_active(true);
    });
    dim("A")->set_mapping_type(dmt_user);
    armed = true;
    EXPECT_NO_THROW({
      filter()->FilterValue(dim("B"), Variant(std::string("b0")), true);
      filter()->Apply();
    }) << (reopen ? "reopened" : "closed");
    EXPECT_FALSE(armed);
    EXPECT_EQ(view()->get_active(), reopen);
    const std::string left = picture();
    view()->rebuild_chart();
    EXPECT_EQ(left, picture()) << (reopen ? "reopened" : "closed");
    dim("A")->set_mapping_type(dmt_none);
    cube->OnDimMapping = TDimMappingEvent();
  }
}

// The application's component told that a component it watches goes: it
// runs removed.
class RemovalWatcher : public TComponent {
 public:
  explicit RemovalWatcher(std::function<void()> removed) : TComponent(nullptr), removed_(std::move(removed)) {}

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == opRemove) removed_();
    TComponent::Notification(component, operation);
  }

 private:
  std::function<void()> removed_;
};

// A filter applied to the slice rebuilds the chart; the application's code
// that the rebuild calls frees the slice: the cube's member mapping, asked
// for a series' title, or a component told of a series the rebuild drops.
// The rebuild reads nothing of the slice that went and starts no other
// build: it stops there, and the apply, its slice gone, ends quietly.
TEST_F(ChartTest, ARebuildWhoseApplicationCodeFreesTheSliceEndsThere) {
  load_grid();
  for (const bool by_mapping : {true, false}) {
    make_slice();
    make_chart();
    chart->set_active(true);
    ASSERT_EQ(chart->SeriesCount(), 2);  // a0, and a1 copied from it
    TOwnedPtr<RemovalWatcher> freeing(new RemovalWatcher([&] {
      if (slice) slice.release()->Free();
    }));
    bool armed = false;
    if (by_mapping) {
      cube->OnDimMapping = TDimMappingEvent([&](TObject*, TCubeDim*, const Variant&, AnsiString&) {
        if (std::exchange(armed, false)) slice.release()->Free();
      });
      dim("A")->set_mapping_type(dmt_user);
    } else {
      chart->GetSeries(1)->FreeNotification(freeing.get());
    }
    TDimsFilter* applied = filter();
    applied->FilterValue(dim("B"), Variant(std::string("b0")), true);
    armed = true;
    EXPECT_NO_THROW(applied->Apply()) << (by_mapping ? "mapping" : "series");
    EXPECT_FALSE(slice);
    EXPECT_EQ(view()->get_slice(), nullptr);
    EXPECT_FALSE(view()->get_active());
    cube->OnDimMapping = TDimMappingEvent();
    dim("A")->set_mapping_type(dmt_none);
  }
}

TEST_F(ChartTest, EndUpdateRebuildsOnlyWhenTheLastBatchEnds) {
  load_grid();
  make_chart();
  chart->set_active(true);
  view()->BeginUpdate();
  view()->set_axis(2, ca_none);  // held back
  EXPECT_EQ(chart->GetSeries(0)->Title(), "a0");
  view()->EndUpdate();
  EXPECT_EQ(picture(), "S: b0=5 b1=7 b2=3\n");
  view()->EndUpdate();  // at zero: stays at zero, no rebuild
  view()->set_axis(2, ca_vertical);
  EXPECT_EQ(chart->SeriesCount(), 2);
}

TEST_F(ChartTest, FactSeriesAndSourceFactErrors) {
  load_grid();
  cube->get_facts()->AddFormula("T", "S * 10");
  make_chart();
  TChartFacts* facts = view()->get_facts();
  facts->Add("T", "")->set_visible(true);
  auto* series = new TLineSeries(chart.get());
  series->SetName("Line1");
  series->SetParentChart(chart.get());
  facts->Items(0)->set_series(series);
  facts->Items(0)->set_series(series);  // the same again: nothing
  EXPECT_EQ(message_of([&] { facts->Items(1)->set_series(series); }), "Duplicate Series object in facts 'T'.");
  EXPECT_EQ(facts->Find(series), facts->Items(0));

  TOwnedPtr<TZervaChart> other(new TZervaChart(nullptr));
  TChartFact* foreign = other->get_view()->get_facts()->Add("S", nullptr);
  EXPECT_EQ(error_of([&] { view()->set_source_fact(foreign); }), 1346);

  series->SetParentChart(other.get());
  EXPECT_FALSE(view()->check_series_chart(false));
  EXPECT_EQ(message_of([&] { view()->check_series_chart(true); }), "Series 'Line1' has a different parent chart.");
  EXPECT_EQ(message_of([&] { chart->set_active(true); }), "Series 'Line1' has a different parent chart.");
  // The view became active, its rebuild failed and left nothing held: the
  // next rebuild fills the chart.
  EXPECT_TRUE(chart->get_active());
  series->SetParentChart(chart.get());
  view()->rebuild_chart();
  EXPECT_EQ(picture(),
            "a0: b0=1 b1=2 b2=3\n"
            "a1: b0=4 b1=5 b2=-\n");

  // A freed series leaves its fact.
  series->Free();
  EXPECT_EQ(facts->Items(0)->get_series(), nullptr);
}

TEST_F(ChartTest, FactCollectionsTakeOnlyChartFacts) {
  chart.reset(new TZervaChart(nullptr));
  EXPECT_EQ(message_of([&] { TChartFacts facts(view(), TViewFact::StaticClass()); }),
            "The collection cannot contain items of this type");
}

TEST_F(ChartTest, TemplateSeriesIsFreedOnlyWhenTheViewMadeIt) {
  load_grid();
  make_chart();
  chart->set_active(true);
  TChartSeries* own = view()->get_src_series();
  ASSERT_NE(own, nullptr);
  auto* given = new TLineSeries(nullptr);
  given->SetName("Given");
  view()->set_src_series(given);  // frees the view's own bar series
  EXPECT_EQ(chart->SeriesCount(), 2);
  EXPECT_EQ(chart->GetSeries(0), given);
  EXPECT_TRUE(chart->GetSeries(1)->InheritsFrom(TLineSeries::StaticClass()));
  given->Free();
  EXPECT_EQ(view()->get_src_series(), nullptr);
  chart->set_active(false);
  chart->set_active(true);  // a new template of the view's
  EXPECT_EQ(chart->SeriesCount(), 2);
  EXPECT_EQ(view()->get_src_series()->Owner(), view());
}

TEST_F(ChartTest, DeleteAllSeriesFreesEverySeriesOfTheChart) {
  load_grid();
  make_chart();
  chart->set_active(true);
  auto* extra = new TLineSeries(chart.get());
  extra->SetParentChart(chart.get());
  view()->delete_all_series();
  EXPECT_EQ(chart->SeriesCount(), 0);
  EXPECT_EQ(view()->get_src_series(), nullptr);
}

// Deleting the series, each going tells the application's code, which
// frees the chart with its view: the operation ends there, reading nothing
// of either, whether a series the view made or another one went.
TEST_F(ChartTest, DeleteAllSeriesEndsWhereASeriesGoingFreesTheChart) {
  load_grid();
  for (const bool made_by_view : {true, false}) {
    make_chart();
    chart->set_active(true);
    auto* extra = new TLineSeries(chart.get());
    extra->SetParentChart(chart.get());
    TOwnedPtr<RemovalWatcher> freeing(new RemovalWatcher([&] { chart.reset(); }));
    TChartView* doomed = view();
    (made_by_view ? chart->GetSeries(1) : static_cast<TChartSeries*>(extra))->FreeNotification(freeing.get());
    EXPECT_EQ(message_of([&] { doomed->delete_all_series(); }),
              "A TChartView was freed by code that the library called; the operation cannot go on")
        << (made_by_view ? "made by the view" : "another");
    EXPECT_FALSE(chart);
  }
}

TEST_F(ChartTest, SettingViewToAnythingButNullIsRefused) {
  chart.reset(new TZervaChart(nullptr));
  TChartView* before = view();
  TOwnedPtr<TZervaChart> other(new TZervaChart(nullptr));
  EXPECT_EQ(message_of([&] { chart->set_view(other->get_view()); }),
            "The internal view object can be set only to NULL.");
  EXPECT_EQ(view(), before);
  before->set_axis(2, ca_fact);
  chart->set_view(nullptr);
  EXPECT_EQ(view()->get_axis(2), ca_vertical);  // a new view
  EXPECT_EQ(view()->Owner(), chart.get());
}

}  // namespace
