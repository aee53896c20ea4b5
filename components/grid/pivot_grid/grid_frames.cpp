/*
 * Raises the error for a bad frame number and finds the frame under a point, ignoring the validity
 * bits.
 */
#include "components/grid/pivot_grid/grid_frames.h"

#include <string>

#include "platform/rtl/exception.h"

void bad_frame_id(int id) { throw EAssertionFailed(("Invalid frame ID: " + std::to_string(id)).c_str()); }

int TFrameRects::frame_at(const TPoint& pt) const {
  for (int id = kFrameCount - 1; id >= 0; --id)
    if (rects_[id].Contains(pt)) return id;
  return -1;
}
