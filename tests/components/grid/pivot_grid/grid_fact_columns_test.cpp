// The data area's columns follow every change of the facts a grid's view
// shows: a fact removed, added, moved, shown or hidden, a cube
// fact removed; the grid is painted after each and compared with the view.
#include "components/cube/cube_fact.h"
#include "painted_cells.h"
#include "pivot_fixture.h"

namespace {

class GridFactColumnsTest : public PivotTest {
 protected:
  // The small cube with S, Lo and Hi shown.
  void show_three_facts() {
    load_small();
    cube->get_facts()->AddFormula("Lo", "MIN($self, V)");
    cube->get_facts()->AddFormula("Hi", "MAX($self, V)");
    make_slice();
    TGridView* view = grid->get_view();
    view->set_slice(slice.get());
    for (const char* name : {"S", "Lo", "Hi"}) view->get_facts()->Add(name, "")->set_visible(true);
    grid->SetBounds(0, 0, 590, 390);
    grid->set_active(true);
  }
  TViewFacts* facts() const { return grid->get_view()->get_facts(); }
  void check(const char* step, int facts_shown) {
    SCOPED_TRACE(step);
    // Every data cell is in view and the small cube leaves few empty.
    EXPECT_GE(painted_cells::expect_grid_shows_view(grid, form, step), 2 * facts_shown);
    // B has 2 values and a total.
    EXPECT_EQ(grid->data_area()->ColCount(), 3 * facts_shown);
  }
};

TEST_F(GridFactColumnsTest, TheDataAreaFollowsEveryChangeOfTheFactsShown) {
  show_three_facts();
  check("three facts", 3);
  facts()->Find("Hi")->Free();
  check("Hi removed", 2);
  facts()->Add("Hi", "")->set_visible(true);
  check("Hi added again", 3);
  facts()->Find("Hi")->set_position(0);
  check("Hi moved first", 3);
  facts()->Find("Lo")->set_visible(false);
  check("Lo hidden", 2);
  facts()->Find("Lo")->set_visible(true);
  check("Lo shown", 3);
  {
    TOLAPFields::Updating bracket(facts());
    facts()->Find("Lo")->Free();
    facts()->Find("S")->Free();
  }
  check("Lo and S removed in one bracket", 1);
  facts()->Add("S", "")->set_visible(true);
  facts()->Add("Lo", "")->set_visible(true);
  check("S and Lo back", 3);
  cube->get_facts()->Find("Lo", true)->Free();
  check("the cube's Lo removed", 2);
  // Without visible facts the grid leaves its view inactive and hides the data.
  facts()->Find("Hi")->set_visible(false);
  check("Hi hidden", 1);
  facts()->Find("S")->Free();
  EXPECT_FALSE(grid->get_view()->get_active());
  painted_cells::expect_grid_shows_view(grid, form, "the last visible fact removed");
  EXPECT_FALSE(grid->data_area()->Visible());
}

}  // namespace
