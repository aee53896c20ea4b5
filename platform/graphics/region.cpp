#include "platform/graphics/region.h"

#include <algorithm>

#include "platform/graphics/gdi_const.h"

TRect TRegion::Bounds() const {
  TRect b;
  for (const TRect& r : rects_) b = UnionRect(b, r);
  return b;
}

int TRegion::Complexity() const {
  if (rects_.empty()) return NULLREGION;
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
  merge();
}

void TRegion::Intersect(const TRegion& other) {
  std::vector<TRect> out;
  for (const TRect& a : rects_)
    for (const TRect& b : other.rects_) {
      TRect i = IntersectRect(a, b);
      if (!i.IsEmpty()) out.push_back(i);
    }
  rects_ = std::move(out);
  merge();
}

void TRegion::Subtract(const TRect& cut) {
  if (cut.IsEmpty()) return;
  std::vector<TRect> out;
  for (const TRect& r : rects_) {
    TRect i = IntersectRect(r, cut);
    if (i.IsEmpty()) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: the bands above and below, and the sides between.
    if (r.Top < i.Top) out.push_back({r.Left, r.Top, r.Right, i.Top});
    if (i.Bottom < r.Bottom) out.push_back({r.Left, i.Bottom, r.Right, r.Bottom});
    if (r.Left < i.Left) out.push_back({r.Left, i.Top, i.Left, i.Bottom});
    if (i.Right < r.Right) out.push_back({i.Right, i.Top, r.Right, i.Bottom});
  }
  rects_ = std::move(out);
  merge();
}

void TRegion::Subtract(const TRegion& other) {
  for (const TRect& r : other.rects_) Subtract(r);
}

void TRegion::Unite(const TRect& r) {
  if (r.IsEmpty()) return;
  TRegion added(r);
  added.Subtract(*this);
  rects_.insert(rects_.end(), added.rects_.begin(), added.rects_.end());
  merge();
}

void TRegion::Unite(const TRegion& other) {
  for (const TRect& r : other.rects_) Unite(r);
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
// (top to bottom, left to right) so equal areas give equal lists.
void TRegion::merge() {
  bool joined = true;
  while (joined && rects_.size() > 1) {
    joined = false;
    std::sort(rects_.begin(), rects_.end(), [](const TRect& a, const TRect& b) {
      return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
    });
    for (size_t i = 0; i < rects_.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        TRect& a = rects_[i];
        const TRect& b = rects_[j];
        bool vertical = a.Left == b.Left && a.Right == b.Right && (a.Bottom == b.Top || b.Bottom == a.Top);
        bool horizontal = a.Top == b.Top && a.Bottom == b.Bottom && (a.Right == b.Left || b.Right == a.Left);
        if (vertical || horizontal) {
          a = UnionRect(a, b);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          break;
        }
      }
  }
}
