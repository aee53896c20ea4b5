/*
 * Checks region arithmetic on two levels. The first tests work on TRegion values directly and
 * compare complexity, bounds and rectangle count after cutting, filling and intersecting. The
 * handle test then runs the same operations through region handles and selects the result as the
 * clip of a device context. The last one paints through a context with an origin and a visible
 * area, and reads the shared pixel buffer to see where the paint landed.
 */
#include "platform/graphics/region.h"

#include <gtest/gtest.h>

#include "platform/graphics/gdi.h"

namespace {

TEST(Region, OperationsKeepAreasAndComplexity) {
  TRegion r(Rect(0, 0, 10, 10));
  r.Subtract(Rect(3, 3, 6, 6));
  EXPECT_EQ(r.Complexity(), COMPLEXREGION);
  EXPECT_FALSE(r.Contains({4, 4}));
  EXPECT_TRUE(r.Contains({2, 4}));
  EXPECT_EQ(r.Bounds(), Rect(0, 0, 10, 10));
  // Filling the hole again gives back one rectangle.
  r.Unite(Rect(3, 3, 6, 6));
  EXPECT_EQ(r.Complexity(), SIMPLEREGION);
  EXPECT_EQ(r.Rects().size(), 1u);
  EXPECT_EQ(r, TRegion(Rect(0, 0, 10, 10)));
  r.Intersect(Rect(20, 20, 30, 30));
  EXPECT_EQ(r.Complexity(), NULLREGION);
  EXPECT_EQ(r.Bounds(), TRect{});
}

TEST(Region, ManyExclusionsStayCorrect) {
  // Every other cell of a 40x40 grid of 10-pixel cells cut out of the area.
  TRegion r(Rect(0, 0, 400, 400));
  for (int y = 0; y < 40; ++y)
    for (int x = y % 2; x < 40; x += 2) r.Subtract(Bounds(x * 10, y * 10, 10, 10));
  // Of 1600 cells 800 are left, 20 in a row of the grid. They touch at corners alone, so no two
  // can merge.
  EXPECT_EQ(r.Rects().size(), 800u);
  EXPECT_FALSE(r.Contains({5, 5}));
  EXPECT_TRUE(r.Contains({15, 5}));
  // Putting the cells back merges everything into one rectangle.
  for (int y = 0; y < 40; ++y)
    for (int x = y % 2; x < 40; x += 2) r.Unite(Bounds(x * 10, y * 10, 10, 10));
  EXPECT_EQ(r.Complexity(), SIMPLEREGION);
}

TEST(Region, CombineAndSelectAsClip) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 15, 10),
       out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, complexity;
    TRect box;
  };
  // XOR leaves x 0 to 5 and 10 to 15, two pieces within one box. It comes last because out is
  // selected as the clip below.
  for (Case c : {Case{RGN_AND, SIMPLEREGION, Rect(5, 0, 10, 10)},
                 Case{RGN_OR, SIMPLEREGION, Rect(0, 0, 15, 10)},
                 Case{RGN_DIFF, SIMPLEREGION, Rect(0, 0, 5, 10)},
                 Case{RGN_XOR, COMPLEXREGION, Rect(0, 0, 15, 10)}}) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
    TRect box;
    GetRgnBox(out, &box);
    EXPECT_EQ(box, c.box) << c.mode;
  }
  TDeviceContext dc(std::make_shared<TPixelBuffer>(20, 20));
  EXPECT_EQ(SelectClipRgn(&dc, out), COMPLEXREGION);
  TRect box;
  EXPECT_EQ(GetClipBox(&dc, &box), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(&dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(&dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, Rect(0, 0, 20, 20));
  for (HRGN h : {a, b, out}) EXPECT_TRUE(DeleteObject(h));
  // A deleted handle finds nothing.
  EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), RGN_ERROR);
  EXPECT_EQ(SelectClipRgn(&dc, a), RGN_ERROR);
}

TEST(Region, ContextWithOriginAndVisibleArea) {
  // A window at (30, 20) whose update region is its top half.
  auto surface = std::make_shared<TPixelBuffer>(100, 100, 0xFFFFFF);
  TDeviceContext dc(surface, {30, 20}, TRegion(Rect(30, 20, 70, 40)));
  TRect box;
  EXPECT_EQ(GetClipBox(&dc, &box), SIMPLEREGION);
  // The box is in the context's own coordinates: (30, 20)-(70, 40) less the origin (30, 20).
  EXPECT_EQ(box, Rect(0, 0, 40, 20));
  HBRUSH black = CreateSolidBrush(0);
  TRect all = Rect(-50, -50, 200, 200);
  FillRect(&dc, &all, black);
  DeleteObject(black);
  EXPECT_EQ(surface->PixelColor(30, 20), 0);
  EXPECT_EQ(surface->PixelColor(69, 39), 0);
  EXPECT_EQ(surface->PixelColor(29, 20), 0xFFFFFF);
  // Row 40 is the exclusive bottom edge, so 39 is the last painted row.
  EXPECT_EQ(surface->PixelColor(30, 40), 0xFFFFFF);
}

}  // namespace
