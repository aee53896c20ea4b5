// The eleven frames of the pivot grid's client area and their validity.
// The frames are rebuilt lazily by the grid's layout: declaring them invalid
// sets every rectangle to (-1, -1, -1, -1).
#pragma once

#include <cstdint>

#include "platform/classes/type_info.h"
#include "platform/graphics/geometry.h"

ZERVA_ENUM(TZervaFrame, uint8_t, gfTitle, gfOutsideBar, gfVertAxis, gfVertCells, gfHorzAxis, gfHorzCells,
           gfDataArea, gfDataCells, gfFactsHeading, gfHeader, gfFooter);

struct TFrameRects {
  static constexpr int kCount = 11;

  TRect rects[kCount] = {};
  uint16_t valid = 0;  // one bit per frame

  bool is_actual() const { return valid == (1u << kCount) - 1; }
  // Every rectangle (-1, -1, -1, -1), none valid.
  void invalidate() {
    for (TRect& r : rects) r = Rect(-1, -1, -1, -1);
    valid = 0;
  }
};
