// Pixel arithmetic of the pivot grid's axes, free of the grid: distances
// along an axis whose cell sizes repeat with a period (one grid column per
// visible fact of each view column), the cell at a pixel offset, and the
// button a header cell shows.
#pragma once

#include <algorithm>
#include <cstdint>

// Buttons of a header cell.
enum TDrawBtnType : uint8_t {
  dbNone = 0,
  dbExpand = 1,      // a collapsed member that can be expanded (plus sign)
  dbCollapse = 2,    // a member with deeper levels shown (minus sign)
  dbScrollUp = 3,    // a vertical merged cell that began above the first visible row
  dbScrollLeft = 4,  // a horizontal merged cell that began left of the first visible column
};

// The longest distance in pixels the grid computes along or across an axis:
// sums beyond it are taken as this, which leaves room to add frame
// coordinates to any of them in int.
inline constexpr int kMaxGridExtent = 1 << 30;

// The widest column the grid lays out, in pixels: wider stored fact widths
// are taken as this, as stored element heights are, so that a cell's edges
// and the lines between cells stay far inside int.
inline constexpr int kMaxColumnWidth = 32767;

// A 64-bit pixel sum limited to +-kMaxGridExtent.
inline int grid_extent(int64_t pixels) {
  return static_cast<int>(std::clamp<int64_t>(pixels, -kMaxGridExtent, kMaxGridExtent));
}

// Signed pixels from the start of cell from to the start of cell to, cell
// sizes repeating every period cells: only the first min(n, period) cells
// are measured, each counted once per period it recurs in.
template <class Size>
int periodic_distance(int from, int to, int period, Size size) {
  if (from == to) return 0;
  const int n = from < to ? to - from : from - to;
  const int lo = std::min(from, to);
  const int p = std::max(1, period);
  int64_t sum = 0;
  for (int k = 0; k < std::min(n, p); ++k) sum += int64_t{size(lo + k)} * ((n - 1 - k) / p + 1);
  return grid_extent(from < to ? sum : -sum);
}

// The cell under a pixel offset from the start of cell first: forwards, the
// cell in which the running sum of sizes first passes the offset (at most
// length - 1 ... or length when the offset lies past the last cell);
// backwards, the last cell subtracted before the sum reaches the offset.
template <class Size>
int index_at_offset(int first, int offset, int length, Size size) {
  int index = first;
  if (offset >= 0) {
    int64_t sum = 0;
    while (index < length) {
      const int s = size(index);
      if (s <= 0 || sum + s > offset) break;
      sum += s;
      ++index;
    }
    return index;
  }
  int64_t sum = 0;
  while (sum > offset && index > 0) {
    --index;
    sum -= size(index);
  }
  return index;
}

// The button of a header cell at level: p cells per section, [f, e) the
// sections of the member at that level, first the first visible cell; drill
// the section's drill-down level, collapsed its state, last whether level
// is the last dimension of the axis.
inline TDrawBtnType header_button(int p, int f, int e, int first, int level, int drill, bool collapsed,
                                  bool last, bool horizontal) {
  if (p * f < first && first <= p * e) return horizontal ? dbScrollLeft : dbScrollUp;
  if (level == drill && collapsed && !last) return dbExpand;
  if (level < drill) return dbCollapse;
  return dbNone;
}
