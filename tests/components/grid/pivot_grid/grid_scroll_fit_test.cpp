/*
 * Checks the scrolling arithmetic and the frame lookup of the pivot grid separately from a whole
 * grid. The scrolling tests share a small parent window, created before each test and freed after
 * it, and go from the pure fitting function to the bar's range and the scroller control's
 * defaults. The frame test needs no window and works on plain rectangles.
 */
#include "components/grid/pivot_grid/grid_scroll_fit.h"

#include <gtest/gtest.h>

#include "components/grid/pivot_grid/dim_scroller.h"
#include "components/grid/pivot_grid/grid_frames.h"
#include "platform/controls/window_system.h"
#include "platform/controls/messages.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/exception.h"

namespace {

class ScrollFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new TWinControl(nullptr);
    window->SetBounds(0, 0, 300, 200);
  }
  void TearDown() override {
    // The window goes before the headless state is reset; a scroller created with it as owner is
    // freed along with it.
    window->Free();
    headless::reset();
  }
  TWinControl* window = nullptr;
};

TEST_F(ScrollFitTest, FitFirstCell) {
  // Ten cells of 50 pixels and a 1-pixel line, 200 pixels shown.
  TFitAxis axis{10, 1, 200, [](int) { return 50; }};
  struct Case {
    const char* name;
    int first, edge, expected;
  };
  const Case cases[] = {
      {"room_for_one_more", 8, 100, 7},  // 100 px free: one more cell of 51, not two
      {"exactly_no_room", 5, 200, 5},
      {"not_on_screen_keeps_first", 3, 0, 3},
      {"past_the_end_starts_from_last", 12, 0, 7},  // the last cell alone leaves 150 px: two more
      {"at_the_start_stays", 0, 60, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_first_cell(c.first, c.edge, axis), c.expected) << c.name;

  // With 60 pixels needed and 40 shown, nothing fits in front of the last cell, so the result is
  // the last index, 2, even when the start given is 5.
  TFitAxis wide{3, 1, 40, [](int) { return 60; }};  // a cell wider than the view
  EXPECT_EQ(fit_first_cell(2, 60, wide), 2);
  EXPECT_EQ(fit_first_cell(5, 0, wide), 2);
}

TEST_F(ScrollFitTest, SetBarRange) {
  TScrollBar bar(window);
  // Positions count from zero, so ten cells give a maximum of 9.
  set_bar_range(&bar, 10, 4);
  EXPECT_EQ(bar.Max(), 9);
  EXPECT_EQ(bar.PageSize(), 4);
  EXPECT_EQ(bar.LargeChange(), 0);
  EXPECT_TRUE(bar.Enabled());

  // Shrinking below the current page is accepted.
  set_bar_range(&bar, 3, 2);
  EXPECT_EQ(bar.Max(), 2);
  EXPECT_EQ(bar.PageSize(), 2);

  // One or four cells on a page of five, or no cells at all, leave nothing to scroll: the range
  // collapses to zero and the bar is disabled.
  for (auto [count, page] : {std::pair{1, 5}, std::pair{4, 5}, std::pair{0, 0}}) {
    set_bar_range(&bar, count, page);
    EXPECT_EQ(bar.Max(), 0) << count;
    EXPECT_EQ(bar.PageSize(), 0) << count;
    EXPECT_FALSE(bar.Enabled()) << count;
  }
}

TEST_F(ScrollFitTest, DimScrollerDefaultsAndDesignHitTest) {
  window->HandleNeeded();
  auto* scroller = new dim_scroller_t(window);
  EXPECT_EQ(scroller->Owner(), window);
  EXPECT_EQ(scroller->Parent(), window);
  EXPECT_FALSE(scroller->Visible());
  EXPECT_EQ(scroller->Orientation(), udHorizontal);
  EXPECT_EQ(scroller->Max(), 127);
  EXPECT_EQ(scroller->Position(), 0);
  EXPECT_EQ(scroller->Perform(CM_DESIGNHITTEST, 0, 0), 1);
}

TEST(GridFramesTest, FrameAtPrefersHighestAndBadIdsAssert) {
  TFrameRects frames;
  EXPECT_FALSE(frames.is_actual());
  EXPECT_EQ(frames[gfVertAxis], kNoFrame);
  frames.set(gfHorzAxis, Rect(100, 40, 400, 100));
  frames.set(gfFactsHeading, Rect(100, 80, 300, 100));
  frames.set(gfDataArea, Rect(100, 101, 400, 300));
  frames.set(gfFooter, Rect(0, 280, 400, 300));
  // The first point lies in both the horizontal axis and the facts heading, the third in both the
  // data area and the footer; the frame with the higher id wins. At x 350 the heading has ended,
  // so the axis is found.
  EXPECT_EQ(frames.frame_at(Point(150, 90)), gfFactsHeading);
  EXPECT_EQ(frames.frame_at(Point(350, 90)), gfHorzAxis);
  EXPECT_EQ(frames.frame_at(Point(150, 290)), gfFooter);
  EXPECT_EQ(frames.frame_at(Point(50, 50)), -1);
  // Setting rectangles does not mark them as actual; that takes the separate set_actual call.
  EXPECT_FALSE(frames.is_actual());
  TFrameRects::set_actual(frames, true);
  EXPECT_TRUE(frames.is_actual());

  try {
    (void)frames[11];
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Invalid frame ID: 11");
  }
  EXPECT_THROW((void)frames[-1], EAssertionFailed);
}

}  // namespace
