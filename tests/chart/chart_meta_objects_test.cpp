// The chart link's meta objects: what the creator answers, the registration
// of its names, and a chart view with its chart and template series saved
// to a micro cube file and loaded back.
#include "chart/chart_meta_objects.h"

#include <cstdio>

#include "chart/chart_view.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/line_series.h"
#include "platform/classes/class_registry.h"
#include "storage/meta/builtin_meta_objects.h"
#include "storage/meta/meta_reader.h"
#include "tests/storage/meta/micro_cube_fixture.h"

// A series class of the application's, registered but not among the chart
// link's names, and a registered class that only looks like one.
class TStepSeries : public TLineSeries {
  ZERVA_CLASS(TStepSeries, TLineSeries)
  using TLineSeries::TLineSeries;
};
class TFakeSeries : public TComponent {
  ZERVA_CLASS(TFakeSeries, TComponent)
  using TComponent::TComponent;
};
// Its view is used to check that the creator answers only for the view of a plain TZervaChart, not
// of a class derived from it.
class TMyChart : public TZervaChart {
  ZERVA_CLASS(TMyChart, TZervaChart)
  using TZervaChart::TZervaChart;
};
ZERVA_PUBLISHED(TStepSeries)
ZERVA_PUBLISHED(TFakeSeries)
ZERVA_PUBLISHED(TMyChart)

namespace {

using namespace Zervautils;
using micro_test::message_of;

// The chart names stay registered for a whole suite, so a test that ends the package or takes out
// a name must restore it before it returns. ChartStorageTest inherits both suite hooks and so runs
// them again for its own tests.
class ChartMetaTest : public micro_test::MicroCubeTest {
 protected:
  static void SetUpTestSuite() {
    Zchartbuilder::StartChartPackage();
    // TFakeSeries is registered too, so that its refusal below comes from its not being a chart
    // series rather than from an unknown name. TMyChart is left out, as no test looks it up by
    // name.
    RegisterClasses({TStepSeries::StaticClass(), TFakeSeries::StaticClass()});
  }
  static void TearDownTestSuite() { Zchartbuilder::EndChartPackage(); }

  // Takes over meta, so a creator call can stand directly as the argument; a null meta gives
  // false, because casting null gives null.
  template <class M>
  static bool made_as(TZervaMetaObject* meta) {
    TMetaObjectPtr owned(meta);
    return dynamic_cast<M*>(meta) != nullptr;
  }
};

TEST_F(ChartMetaTest, CreatorAnswersForChartNamesAndRegisteredSeriesClassesOnly) {
  const struct {
    const char* name;
    int kind;  // 0 none, 1 series, 2 chart, 3 view client
  } cases[] = {{"TLineSeries", 1},  {"TChartShape", 1},       {"TStepSeries", 1},     {"TZervaChart", 2},
               {"TZervaViewChartClient", 3}, {"TSeriesLineSeries", 0}, {"Series", 0}, {"", 0},
               {"TUnknownSeries", 0}, {"TFakeSeries", 0},      {"TZervaCube", 0},      {"TChartShapes", 0}};
  for (const auto& c : cases) {
    TZervaMetaObject* meta = CreateChartMetaObject(0, c.name, nullptr);
    // The casts must come before the delete below. A meta object of some other class gives -1,
    // which equals no expected kind, so it fails instead of passing as none.
    const int kind = !meta                                            ? 0
                     : dynamic_cast<TMetaChartSeries*>(meta)         ? 1
                     : dynamic_cast<TMetaZervaChart*>(meta)          ? 2
                     : dynamic_cast<TMetaViewChartClient*>(meta)     ? 3
                                                                      : -1;
    delete meta;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

TEST_F(ChartMetaTest, AViewShownByADerivedChartGetsNoMetaObjectHere) {
  TOwnedPtr<TZervaChart> chart(new TZervaChart(nullptr));
  TOwnedPtr<TMyChart> mine(new TMyChart(nullptr));
  EXPECT_TRUE(made_as<TMetaViewChartClient>(CreateChartMetaObject(0, "TChartView", chart->get_view())));
  // The type name is the same as in the line before; only the class of the chart behind the view
  // differs, and that decides the answer.
  EXPECT_EQ(CreateChartMetaObject(0, "TChartView", mine->get_view()), nullptr);
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0, chart->get_view());
  ASSERT_NE(meta, nullptr);
  // The view is stored under a type name of its own, not under its class name TChartView, and its
  // chart is its first child.
  EXPECT_EQ(meta->get_object_type(), "TZervaViewChartClient");
  EXPECT_EQ(meta->get_child(0), chart.get());
  EXPECT_TRUE(meta->StoreProperty("sourcefactname"));
}

TEST_F(ChartMetaTest, ChartStoresItsListAndHasTheTemplateAsItsOnlyChild) {
  TOwnedPtr<TZervaChart> chart(new TZervaChart(nullptr));
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(0, chart.get());
  ASSERT_NE(meta, nullptr);
  int count = 0;
  // The name list ends at an empty string, which is what stops the loop.
  for (TStoredPropNames n = meta->get_stored_prop_names(); !n->empty(); ++n) {
    ++count;
    EXPECT_NE(*n, "View");
    EXPECT_NE(*n, "Active");
  }
  // Pins the length of the stored list, so adding or dropping a stored property of the chart must
  // change this number too.
  EXPECT_EQ(count, 36);
  EXPECT_EQ(meta->get_child_count(), 0);
  EXPECT_THROW(meta->get_child(0), Exception);
  auto* line = new TLineSeries(chart.get());
  chart->get_view()->set_src_series(line);
  EXPECT_EQ(meta->get_child_count(), 1);
  EXPECT_EQ(meta->get_child(0), line);

  // A chart takes only a chart view client as parent; a series only a chart.
  TMetaObjectPtr client = TZervaMetaObject::GetMetaObject(0, chart->get_view());
  TMetaObjectPtr series = TZervaMetaObject::GetMetaObject(0, line);
  ASSERT_NE(series, nullptr);
  EXPECT_TRUE(meta->set_parent_object(client.get()));
  EXPECT_FALSE(meta->set_parent_object(series.get()));
  EXPECT_FALSE(series->set_parent_object(client.get()));
  // A null parent is accepted and takes the series out of its chart; the chart's meta object as
  // parent puts it back.
  EXPECT_TRUE(series->set_parent_object(nullptr));
  EXPECT_EQ(line->ParentChart(), nullptr);
  EXPECT_TRUE(series->set_parent_object(meta.get()));
  EXPECT_EQ(line->ParentChart(), chart.get());
  // A series keeps its event properties out of storage: no stored name may start with On.
  for (TStoredPropNames n = series->get_stored_prop_names(); !n->empty(); ++n) EXPECT_NE(n->substr(0, 2), "On");
}

TEST_F(ChartMetaTest, EndingThePackageRemovesItsNamesOnly) {
  Zchartbuilder::EndChartPackage();
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(0, AnsiString("TLineSeries")), nullptr);
  EXPECT_EQ(TZervaMetaObject::GetMetaObject(0, AnsiString("TZervaViewChartClient")), nullptr);
  EXPECT_NE(TZervaMetaObject::GetMetaObject(0, AnsiString("TZervaCube")), nullptr);
  // Puts the names back, for the checks below and for later tests of the suite.
  Zchartbuilder::StartChartPackage();
  EXPECT_NE(TZervaMetaObject::GetMetaObject(0, AnsiString("TChartShape")), nullptr);
  // A name another creator holds is refused.
  TZervaMetaObject::UnRegisterMetaObject("TPieSeries");
  // Gives the name to the built-in creator, so that registering the chart names meets a holder
  // other than their own.
  TZervaMetaObject::RegisterMetaObject("TPieSeries", CreateBuiltinMetaObject);
  EXPECT_EQ(message_of([] { RegisterChartMetaObjects(true); }),
            "MetaObjectCreator for object 'TPieSeries' is already registered.");
  TZervaMetaObject::UnRegisterMetaObject("TPieSeries");
  RegisterChartMetaObjects(true);
}

TEST_F(ChartMetaTest, CopyingAChartCopiesItsSettingsAndItsViewsRoles) {
  TOwnedPtr<TZervaChart> source(new TZervaChart(nullptr));
  TOwnedPtr<TZervaChart> dest(new TZervaChart(nullptr));
  source->SetMarginTop(11);
  // A new view has the horizontal, fact and vertical sources on axes 0, 1 and 2. Putting the
  // vertical one on axis 1 moves the fact to axis 0, so both axes are checked on the copy.
  source->get_view()->set_axis(1, ca_vertical);
  source->get_view()->get_facts()->Add("S", nullptr);
  TZervaMetaObject::Assign(dest.get(), source.get());
  EXPECT_EQ(dest->MarginTop(), 11);
  EXPECT_EQ(dest->get_view()->get_axis(0), ca_fact);
  EXPECT_EQ(dest->get_view()->get_axis(1), ca_vertical);
  EXPECT_EQ(dest->get_view()->get_facts()->Count(), 1);
}

TEST_F(ChartMetaTest, RegisterPutsTheChartOnThePalette) {
  Zchartbuilder::Register();
  EXPECT_EQ(GetComponentPage(TZervaChart::StaticClass()), "Zerva Cube");
}

class ChartStorageTest : public ChartMetaTest {
 protected:
  void SetUp() override {
    ChartMetaTest::SetUp();
    stored_ = path_ + ".zc";  // path_ is named per test by the base's SetUp
    cube = make_cube(&form, true);
    slice = make_slice(&form, cube, "Slice1");
    chart = new TZervaChart(&form);
    chart->SetName("Chart1");
    chart->SetMarginTop(9);
    chart->Title()->Text()->Add("Sales");
    TChartView* view = chart->get_view();
    view->SetName("View1");
    view->set_slice(slice);
    view->get_facts()->Add("S", "")->set_visible(true);
    auto* line = new TLineSeries(&form);
    line->SetName("Series1");
    view->set_src_series(line);
    view->set_axis(0, ca_vertical);
    // With the line before, this swaps the default sources of axes 0 and 2 and leaves the fact on
    // axis 1.
    view->set_axis(2, ca_horizontal);
    // Comes after the slice is set, since a view without a slice refuses to become active.
    view->set_active(true);
  }
  void TearDown() override {
    // Tests that save only to a stream leave no such file; remove then just fails and the result
    // is ignored.
    std::remove(stored_.c_str());
    ChartMetaTest::TearDown();
  }

  TComponent form{nullptr};
  TZervaCube* cube = nullptr;
  TZervaSlice* slice = nullptr;
  TZervaChart* chart = nullptr;
  std::string stored_;
};

TEST_F(ChartStorageTest, ChartViewChartAndSeriesTravelInAMicroCubeFile) {
  TZervaMicroCube(nullptr, cube).SaveCube(AnsiString(stored_));
  TZervaMicroCube loaded(nullptr);
  loaded.LoadCube(AnsiString(stored_));
  auto* chart2 = dynamic_cast<TZervaChart*>(loaded.FindComponent("Chart1"));
  ASSERT_NE(chart2, nullptr);
  TChartView* view = chart2->get_view();
  EXPECT_EQ(view->get_axis(0), ca_vertical);
  EXPECT_EQ(view->get_axis(1), ca_fact);
  EXPECT_EQ(view->get_axis(2), ca_horizontal);
  EXPECT_EQ(view->get_slice(), loaded.FindComponent("Slice1"));
  ASSERT_NE(view->get_source_fact(), nullptr);
  EXPECT_EQ(view->get_source_fact()->FieldName(), "S");
  TChartSeries* series = view->get_src_series();
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->ClassType(), TLineSeries::StaticClass());
  EXPECT_EQ(series->Name(), "Series1");
  EXPECT_EQ(series->ParentChart(), chart2);
  EXPECT_EQ(chart2->MarginTop(), 9);
  ASSERT_EQ(chart2->Title()->Text()->Count(), 1);
  EXPECT_EQ(chart2->Title()->Text()->Strings(0), "Sales");
  EXPECT_TRUE(loaded.WasNodeActive(view));
  view->set_active(true);
  ASSERT_GE(chart2->SeriesCount(), 2);
  // Axis 2 has the horizontal source, so the series are the column members, b0 first; axis 0 has
  // the vertical one, so point 2 is the third row member.
  EXPECT_EQ(chart2->GetSeries(0)->Title(), "b0");
  EXPECT_EQ(chart2->GetSeries(0)->Label(2), "a2");
}

TEST_F(ChartStorageTest, TheViewsOwnTemplateIsStoredUnderAGeneratedName) {
  chart->get_view()->set_src_series(nullptr);
  chart->get_view()->rebuild_chart();  // makes the view's bar series
  TMemoryStream out;
  TZervaMicroCube(nullptr, cube).SaveMetaData(&out);
  out.SetPosition(0);
  TZervaMicroCube loaded(nullptr);
  loaded.LoadMetaData(&out);
  auto* chart2 = dynamic_cast<TZervaChart*>(loaded.FindComponent("Chart1"));
  ASSERT_NE(chart2, nullptr);
  // Only the template comes back, not the copies that filling the chart puts beside it.
  ASSERT_EQ(chart2->SeriesCount(), 1);
  TChartSeries* series = chart2->GetSeries(0);
  EXPECT_EQ(chart2->get_view()->get_src_series(), series);
  EXPECT_EQ(series->ClassType(), TBarSeries::StaticClass());
  EXPECT_EQ(series->Marks()->Style(), smsValue);
  EXPECT_FALSE(series->Name().empty());
}

TEST_F(ChartStorageTest, UnknownOrForeignSeriesClassesAreNeverMade) {
  TMemoryStream out;
  TZervaMicroCube(nullptr, cube).SaveMetaData(&out);
  const std::string text = micro_test::text_of(out);
  // Guards the replace below: with no match, find gives npos and replace would throw.
  ASSERT_NE(text.find("TLineSeries"), std::string::npos) << text;
  for (const char* name : {"TUnknownSeries", "TFakeSeries"}) {
    std::string changed = text;
    // 11 is the length of TLineSeries; the new name may be longer, as TUnknownSeries is with 14.
    changed.replace(changed.find("TLineSeries"), 11, name);
    TMemoryStream in;
    in.Write(changed.data(), static_cast<int32_t>(changed.size()));
    // A container skips the object: the chart loads without its template.
    in.SetPosition(0);
    TZervaMicroCube loaded(nullptr);
    loaded.LoadMetaData(&in);
    auto* chart2 = dynamic_cast<TZervaChart*>(loaded.FindComponent("Chart1"));
    ASSERT_NE(chart2, nullptr) << name;
    EXPECT_EQ(loaded.FindComponent("Series1"), nullptr) << name;
    EXPECT_EQ(chart2->get_view()->get_src_series(), nullptr) << name;
    // A reader that refuses unknown objects names the type.
    in.SetPosition(0);
    TZervaMicroCube strict(nullptr);
    EXPECT_EQ(message_of([&] {
                TZervaMetaReader reader(&in, &strict);
                // Set before ReadObject, so that the unknown series raises instead of being
                // skipped.
                reader.skip_unknown_objects = false;
                reader.ReadObject(&strict);
              }),
              std::string("Error get object of type '") + name + "'");
  }
}

}  // namespace
