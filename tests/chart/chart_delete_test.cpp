// A chart and the cube and slice it shows may be destroyed with delete (or
// by their std::unique_ptr owners) in any order, as safely as with Free().
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart_fixture.h"

namespace {

using chart_test::ChartTest;

TEST_F(ChartTest, DeletingTheSliceOrTheCubeUnderAnActiveChartLeavesNoFault) {
  for (const char* first : {"slice", "cube"}) {
    SCOPED_TRACE(first);
    cube = std::make_unique<TZervaCube>(nullptr);
    load_grid();
    make_chart();
    chart->set_active(true);
    ASSERT_GT(chart->SeriesCount(), 0);
    if (std::string(first) == "slice") slice.reset();
    cube.reset();
    slice.reset();
    EXPECT_FALSE(view()->get_active());
    chart.reset();
  }
}

// The chart's view destroyed with delete leaves the chart as one freed with
// Free() does: the next access makes a new view, without a slice.
TEST_F(ChartTest, AViewDeletedLeavesItsChart) {
  load_grid();
  for (const char* how : {"Free", "delete"}) {
    SCOPED_TRACE(how);
    make_chart();
    chart->set_active(true);
    if (std::string(how) == "Free")
      view()->Free();
    else
      delete view();
    EXPECT_EQ(view()->get_slice(), nullptr);
    EXPECT_FALSE(chart->get_active());
    chart.reset();
  }
}

// A chart fact destroyed with delete or by a std::unique_ptr leaves the
// chart as one freed with Free() does, and its name may come back.
TEST_F(ChartTest, AFactDeletedGoesAsWithFree) {
  std::string freed;
  for (const char* how : {"Free", "delete", "std::unique_ptr"}) {
    SCOPED_TRACE(how);
    cube = std::make_unique<TZervaCube>(nullptr);
    load_grid();
    make_chart();
    chart->set_active(true);
    const std::string shown = picture();
    TChartFacts* facts = view()->get_facts();
    TChartFact* s = facts->Find("S");
    if (std::string(how) == "Free")
      s->Free();
    else if (std::string(how) == "delete")
      delete s;
    else
      std::unique_ptr<TChartFact>{s}.reset();
    EXPECT_EQ(facts->Find("S"), nullptr);
    EXPECT_EQ(facts->Count(), 0);
    const std::string after = std::to_string(view()->get_active()) + "\n" + picture();
    if (freed.empty()) freed = after;
    EXPECT_EQ(after, freed);
    facts->Add("S", "")->set_visible(true);
    chart->set_active(true);
    EXPECT_EQ(picture(), shown);
    chart.reset();
    slice.reset();
    cube.reset();
  }
}

}  // namespace
