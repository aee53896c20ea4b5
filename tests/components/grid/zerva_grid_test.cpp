// The pivot grid component: its view, totals text, accessors and errors.
#include "pivot_fixture.h"

using slice_test::error_of;
using slice_test::message_of;

TEST_F(PivotTest, NewGridHasAnInactiveViewOwnedByIt) {
  TGridView* view = grid->get_view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Owner(), grid);
  EXPECT_FALSE(grid->get_active());
  EXPECT_EQ(grid->get_view()->get_facts()->ClassType(), TGridFacts::StaticClass());
}
