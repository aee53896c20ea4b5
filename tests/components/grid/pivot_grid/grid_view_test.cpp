// The grid's view model: fact column widths and their rules, the estimated
// width of a fact's numbers.
#include <cmath>

#include "components/cube/cube_fact.h"
#include "components/views/builtin_styles.h"
#include "pivot_fixture.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/float_conversion.h"

using slice_test::ChainRecorder;
using slice_test::error_of;
using slice_test::message_of;

TEST_F(PivotTest, MinimumWidthRules) {
  make_grid_view();
  TGridFact* f = gfact("S");
  f->set_min_width(0);  // ignored while the minimum is 1
  EXPECT_EQ(f->get_min_width(), 1);
  f->set_min_width(5);
  // The same zero that was silently ignored above is an error once the minimum has been raised to
  // 5. A refused value, too small or too large, leaves the minimum as it was.
  EXPECT_EQ(error_of([&] { f->set_min_width(0); }), 266);
  EXPECT_EQ(message_of([&] { f->set_min_width(0); }), "Column width=0 is out of range.");
  EXPECT_EQ(error_of([&] { f->set_min_width(0x7FFFFFF8); }), 266);
  EXPECT_EQ(f->get_min_width(), 5);
}

TEST_F(PivotTest, RaisingTheMinimumWidensANarrowerColumnWithOneReport) {
  make_grid_view();
  TGridFact* f = gfact("S");
  f->set_auto_width(false);  // an automatic column follows its label when the grid lays out
  f->set_width(30);
  // Counts the reports on the view's chain. Raising the minimum from 1 to 40 changes both the
  // minimum and the width of 30, yet must give a single report.
  ChainRecorder seen(grid->get_view()->chain());
  f->set_min_width(40);
  EXPECT_EQ(f->get_width(), 40);
  EXPECT_EQ(seen.bits.size(), 1u);
  f->set_width(50);
  seen.bits.clear();
  // 45 is still below the width of 50, so the column keeps its width and nothing is reported.
  f->set_min_width(45);
  EXPECT_EQ(f->get_width(), 50);
  EXPECT_TRUE(seen.bits.empty());
  f->set_width(0);  // raised to the minimum
  EXPECT_EQ(f->get_width(), 45);
}

TEST_F(PivotTest, ZeroWidthBecomesTheMinimum) {
  make_grid_view();
  gfact("S")->set_auto_width(false);
  gfact("S")->set_width(0);
  EXPECT_EQ(gfact("S")->get_width(), 1);
}

TEST_F(PivotTest, AssigningAGridFactCopiesAutoWidthAndMinimum) {
  make_grid_view();
  TGridFact* s = gfact("S");
  s->set_auto_width(false);
  s->set_min_width(20);
  TGridFacts copies(nullptr);
  TGridFact* t = static_cast<TGridFact*>(copies.Add("T", ""));
  t->Assign(s);
  EXPECT_FALSE(t->get_auto_width());
  EXPECT_EQ(t->get_min_width(), 20);
  // The copy's width obeys the copied minimum of 20.
  EXPECT_EQ(t->get_width(), 20);
}

TEST_F(PivotTest, EstimatedWidthFollowsTheLargestDimensionAndTheFactKind) {
  load_small();  // A has 3 values, the most of any dimension
  cube->get_facts()->AddFormula("N", "COUNT($record)");
  cube->get_facts()->AddFormula("R", "RANKUP(S)");
  make_slice();
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  struct Case {
    const char* fact;
    const char* style;
    double widest;
  };
  // The widest number depends on the kind of fact: a sum keeps its decimals, a count is whole, and
  // a rank among at most 3 values needs one digit.
  for (const Case& c : {Case{"S", "GlobalDefault", 9999.5625}, Case{"N", "GlobalDefault", 9999},
                        Case{"R", "GlobalRank", 9}}) {
    SCOPED_TRACE(c.fact);
    TGridFact* f = static_cast<TGridFact*>(view->get_facts()->Add(c.fact, ""));
    f->InitEstimatedWidth();
    const TZervaStyle* style = (*TZervaBuiltinStyles::Self())[c.style];
    TCanvas* canvas = grid->Canvas();
    // The font has to be set before measuring, since TextWidth uses the canvas's current font. The
    // expected width is the formatted number in the style's font plus 6 pixels.
    canvas->Font()->Assign(const_cast<TZervaFontStyle*>(&style->get_font()));
    const int expected = canvas->TextWidth(FormatFloat(style->get_format().get_value(), c.widest)) + 6;
    EXPECT_EQ(f->get_estimated_width(), expected);
    f->set_estimated_width(7);
    // A nonzero estimate is left alone, so the 7 survives; resetting to 0 below is what makes a
    // fact count as not estimated.
    f->InitEstimatedWidth();  // kept once estimated
    EXPECT_EQ(f->get_estimated_width(), 7);
  }
  grid->get_view()->get_facts()->ResetEstimatedWidth(0);
  EXPECT_EQ(gfact("S")->get_estimated_width(), 0);
}

TEST_F(PivotTest, UnboundFactIsNotEstimated) {
  make_grid_view();
  // No cube fact is called "Nothing", so there is no number to measure and the estimate stays 0.
  TGridFact* f = static_cast<TGridFact*>(grid->get_view()->get_facts()->Add("Nothing", ""));
  f->InitEstimatedWidth();
  EXPECT_EQ(f->get_estimated_width(), 0);
}

TEST_F(PivotTest, ActivationEstimatesWidthsAndDeactivationForgetsThem) {
  make_grid_view();
  EXPECT_EQ(gfact("S")->get_estimated_width(), 0);
  grid->set_active(true);
  // More than 6 means that some text was measured, because 6 pixels are added to the text's width
  // in any case.
  EXPECT_GT(gfact("S")->get_estimated_width(), 6);
  grid->set_active(false);
  EXPECT_EQ(gfact("S")->get_estimated_width(), 0);
}
