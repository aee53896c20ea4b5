// A chart and the cube and slice it shows may be destroyed with delete (or
// by their std::unique_ptr owners) in any order, as safely as with Free().
#include <gtest/gtest.h>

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

}  // namespace
