#include "platform/graphics/region.h"

#include <algorithm>

#include "platform/graphics/gdi_const.h"

TRect TRegion::Bounds() const {
  TRect b;
  for (const TRect& r : Rects()) b = UnionRect(b, r);
  return b;
}

int TRegion::Complexity() const {
  if (Rects().empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegion::Contains(TPoint p) const {
  return std::any_of(rects_.begin(), rects_.end(), [&](const TRect& r) { return r.Contains(p); });
}

void TRegion::Intersect(const TRect& clip) {
  std::vector<TRect> out;
  for (const TRect& r : rects_) {
    TRect i = IntersectRect(r, clip);
    if (!i.IsEmpty()) out.push_back(i);
  }
  rects_ = std::move(out);
  merged_ = false;
}

void TRegion::Intersect(const TRegion& other) {
  std::vector<TRect> out;
  for (const TRect& a : rects_)
    for (const TRect& b : other.rects_) {
      TRect i = IntersectRect(a, b);
      if (!i.IsEmpty()) out.push_back(i);
    }
  rects_ = std::move(out);
  merged_ = false;
}

namespace {
// Cuts cut out of rects, leaving up to four pieces of each rectangle it
// meets; false when it met none.
bool cut_out(std::vector<TRect>& rects, const TRect& cut) {
  if (cut.IsEmpty()) return false;
  bool met = false;
  std::vector<TRect> out;
  out.reserve(rects.size() + 4);
  for (const TRect& r : rects) {
    TRect i = IntersectRect(r, cut);
    if (i.IsEmpty()) {
      out.push_back(r);
      continue;
    }
    met = true;
    // The bands above and below, and the sides between.
    if (r.Top < i.Top) out.push_back({r.Left, r.Top, r.Right, i.Top});
    if (i.Bottom < r.Bottom) out.push_back({r.Left, i.Bottom, r.Right, r.Bottom});
    if (r.Left < i.Left) out.push_back({r.Left, i.Top, i.Left, i.Bottom});
    if (i.Right < r.Right) out.push_back({i.Right, i.Top, r.Right, i.Bottom});
  }
  if (met) rects = std::move(out);
  return met;
}
}  // namespace

void TRegion::Subtract(const TRect& cut) {
  if (cut_out(rects_, cut)) merged_ = false;
}

void TRegion::Subtract(const TRegion& other) {
  bool met = false;
  for (const TRect& r : other.rects_) met = cut_out(rects_, r) || met;
  if (met) merged_ = false;
}

void TRegion::Unite(const TRect& r) {
  if (r.IsEmpty()) return;
  std::vector<TRect> added{r};
  for (const TRect& mine : rects_)
    if (!IntersectRect(mine, r).IsEmpty()) cut_out(added, mine);
  rects_.insert(rects_.end(), added.begin(), added.end());
  merged_ = false;
}

void TRegion::Unite(const TRegion& other) {
  TRegion added = other;
  added.Subtract(*this);
  rects_.insert(rects_.end(), added.rects_.begin(), added.rects_.end());
  merged_ = false;
}

void TRegion::Xor(const TRegion& other) {
  TRegion only_other = other;
  only_other.Subtract(*this);
  Subtract(other);
  Unite(only_other);
}

void TRegion::Offset(int dx, int dy) {
  for (TRect& r : rects_) r = OffsetRect(r, dx, dy);
}

bool operator==(const TRegion& a, const TRegion& b) {
  TRegion x = a;
  x.Xor(b);
  return x.IsEmpty();
}

// Joins rectangles that share a whole edge until none do, in a fixed order
// (top to bottom, left to right) so equal areas give equal lists. Each pass
// is a sort and a linear sweep, so regions of thousands of rectangles stay
// cheap.
void TRegion::merge() const {
  if (merged_) return;
  merged_ = true;
  auto by_row = [](const TRect& a, const TRect& b) {
    return a.Top != b.Top         ? a.Top < b.Top
           : a.Bottom != b.Bottom ? a.Bottom < b.Bottom
                                  : a.Left < b.Left;
  };
  auto by_column = [](const TRect& a, const TRect& b) {
    return a.Left != b.Left     ? a.Left < b.Left
           : a.Right != b.Right ? a.Right < b.Right
                                : a.Top < b.Top;
  };
  size_t before;
  do {
    before = rects_.size();
    // Side by side with the same top and bottom.
    std::sort(rects_.begin(), rects_.end(), by_row);
    std::vector<TRect> out;
    for (const TRect& r : rects_) {
      if (!out.empty() && out.back().Top == r.Top && out.back().Bottom == r.Bottom &&
          out.back().Right == r.Left)
        out.back().Right = r.Right;
      else
        out.push_back(r);
    }
    // Stacked with the same left and right.
    std::sort(out.begin(), out.end(), by_column);
    rects_.clear();
    for (const TRect& r : out) {
      if (!rects_.empty() && rects_.back().Left == r.Left && rects_.back().Right == r.Right &&
          rects_.back().Bottom == r.Top)
        rects_.back().Bottom = r.Bottom;
      else
        rects_.push_back(r);
    }
  } while (rects_.size() != before && rects_.size() > 1);
  std::sort(rects_.begin(), rects_.end(), [](const TRect& a, const TRect& b) {
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
}
