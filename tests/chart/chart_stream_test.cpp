// The chart and its view in stored forms: a round trip, and properties that
// older versions stored under other names or on the chart itself.
#include "chart_fixture.h"
#include "components/cube/cube_fact.h"
#include "platform/chart/line_series.h"

namespace {

using namespace chart_test;

class ChartStreamTest : public ChartTest {
 protected:
  // The chart with a second fact T = 10 S.
  void make_two_fact_chart() {
    load_grid();
    cube->get_facts()->AddFormula("T", "S * 10");
    make_chart();
    chart->SetName("Chart1");
    view()->get_facts()->Add("T", "")->set_visible(true);
  }
  static constexpr const char* kFacts =
      "  View.Facts = <\n    item\n      FieldName = 'S'\n      Visible = True\n    end\n"
      "    item\n      FieldName = 'T'\n      Visible = True\n    end>\n";
  // The sources of axes 0, 1 and 2 as digits: 0 none, 1 vertical, 2 horizontal, 3 fact. A new view
  // reads 231, and 132 is vertical, fact, horizontal.
  std::string roles() const {
    return std::to_string(view()->get_axis(0)) + std::to_string(view()->get_axis(1)) +
           std::to_string(view()->get_axis(2));
  }
};

TEST_F(ChartStreamTest, RolesAndSourceFactTravelWithTheChart) {
  make_two_fact_chart();
  view()->set_axis(0, ca_vertical);
  view()->set_axis(2, ca_horizontal);
  view()->get_facts()->Find("S")->set_visible(false);
  view()->set_source_fact(view()->get_facts()->Find("T"));
  const std::string form = write_form();
  EXPECT_NE(form.find("View.XAxisSource = ca_vertical"), std::string::npos) << form;
  EXPECT_NE(form.find("View.SourceFactName = 'T'"), std::string::npos) << form;
  // The active state is not stored, and the older role name is only read, not written.
  EXPECT_EQ(form.find("View.Active"), std::string::npos) << form;
  EXPECT_EQ(form.find("View.HorizontalAxis"), std::string::npos) << form;

  // Read into a chart whose roles differ: reading starts from the defaults.
  chart.reset(new TZervaChart(nullptr));
  view()->set_slice(slice.get());
  // Makes the roles 310, which the load must turn into the stored 132.
  view()->set_axis(1, ca_vertical);
  read_form(form);
  EXPECT_EQ(roles(), "132");
  ASSERT_NE(view()->get_source_fact(), nullptr);
  EXPECT_EQ(view()->get_source_fact()->FieldName(), "T");
  EXPECT_EQ(view()->get_facts()->Count(), 2);
  // The form carries no active state, so the test sets it. The source fact T is ten times S: a0
  // with b1 is 2 in S and 20 here.
  chart->set_active(true);
  EXPECT_EQ(picture(),
            "b0: a0=10 a1=40\n"
            "b1: a0=20 a1=50\n"
            "b2: a0=30 a1=-\n");
}

TEST_F(ChartStreamTest, OlderChartPropertiesReachTheView) {
  make_two_fact_chart();
  // HorizontalAxis and SingleFact stand on the chart itself but set axis 0 and the source fact of
  // its view. Bad__Prop must not stop the load, since SingleFact after it still has to take
  // effect.
  read_form(
      std::string("object Chart1: TZervaChart\n") + kFacts +
      "  HorizontalAxis = ca_vertical\n"
      "  Bad__Prop = 12\n"
      "  SingleFact = 'T'\n"
      "  View.DepthAxis = ca_horizontal\n"
      "end\n");
  EXPECT_EQ(roles(), "132");
  ASSERT_NE(view()->get_source_fact(), nullptr);
  EXPECT_EQ(view()->get_source_fact()->FieldName(), "T");
}

TEST_F(ChartStreamTest, OlderViewPropertiesAndDepthFacts) {
  make_two_fact_chart();
  auto* first = new TLineSeries(chart.get());
  // The names let the Series references in the form find these two objects.
  first->SetName("Series1");
  auto* second = new TLineSeries(chart.get());
  second->SetName("Series2");
  read_form(std::string("object Chart1: TZervaChart\n") + kFacts +
            "  View.VerticalAxis = ca_vertical\n"
            "  View.DepthFacts = <\n"
            "    item\n      FieldName = 'T'\n      Series = Series1\n    end\n"
            "    item\n      FieldName = 'W'\n      Series = Series2\n    end>\n"
            "end\n");
  // Vertical on axis 1 moves the fact to axis 0 and leaves axis 2 without a source.
  EXPECT_EQ(roles(), "310");
  TChartFacts* facts = view()->get_facts();
  EXPECT_EQ(facts->Find("S")->get_series(), nullptr);
  EXPECT_EQ(facts->Find("T")->get_series(), first);
  // T was among the facts and only gained its series; W was not, and is added as the third.
  ASSERT_EQ(facts->Count(), 3);
  EXPECT_EQ(facts->Items(2)->FieldName(), "W");
  EXPECT_EQ(facts->Items(2)->get_series(), second);
}

TEST_F(ChartStreamTest, UnknownSourceFactNameFailsTheLoad) {
  make_two_fact_chart();
  EXPECT_EQ(message_of([&] {
              read_form(std::string("object Chart1: TZervaChart\n") + kFacts + "  View.SourceFactName = 'Nope'\nend\n");
            }),
            "Field 'Nope' not found.");
}

TEST_F(ChartStreamTest, MetadataReadingLeavesTheViewUnreset) {
  chart.reset(new TZervaChart(nullptr));
  chart->SetName("Chart1");
  const char* form = "object Chart1: TZervaChart\n  MarginTop = 7\nend\n";
  TComponentState reading;
  reading << csReading;
  chart->set_object_state(reading);
  read_form(form);
  EXPECT_EQ(view()->get_version(), "2.0.2.11");
  chart->set_object_state(TComponentState());
  read_form(form);
  EXPECT_EQ(view()->get_version(), "1.3.0.00");
  EXPECT_EQ(chart->MarginTop(), 7);
}

}  // namespace
