// TRegion: an area of pixels held as disjoint rectangles, the clipping
// region of a device context and the value of a region object.
//
// Operations keep the rectangles disjoint; neighbours that line up are
// merged before the rectangles are next read (so a run of cuts pays for one
// merge), and a rectangular area comes back as one rectangle (Complexity
// SIMPLEREGION).
#pragma once

#include <vector>

#include "platform/graphics/geometry.h"

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& r) {
    if (!r.IsEmpty()) rects_.push_back(r);
  }

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<TRect>& Rects() const {
    merge();
    return rects_;
  }
  // The smallest rectangle around the region; (0,0,0,0) when empty.
  TRect Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  bool Contains(TPoint p) const;

  void Intersect(const TRect& r);
  void Intersect(const TRegion& other);
  void Subtract(const TRect& r);
  void Subtract(const TRegion& other);
  void Unite(const TRect& r);
  void Unite(const TRegion& other);
  void Xor(const TRegion& other);
  void Offset(int dx, int dy);

  friend bool operator==(const TRegion& a, const TRegion& b);

 private:
  void merge() const;
  mutable std::vector<TRect> rects_;
  mutable bool merged_ = true;
};
