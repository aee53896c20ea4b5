// The eleven frames into which the pivot grid divides its client area, and
// the table that holds them with a validity bit each. Painting, the hit
// test, the title items and the data area and scroll bars are all placed
// from these frames. An absent frame holds (-1, -1, -1, -1).
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/geometry.h"

enum TZervaFrame : int {
  gfTitle = 0,         // title line
  gfOutsideBar = 1,    // facts list and the titles of dimensions outside the axes
  gfVertAxis = 2,      // strip of the vertical axis: row titles and row headers
  gfVertCells = 3,     // row-header cells beside the data rows
  gfHorzAxis = 4,      // header of the horizontal axis: title row, column headers, facts heading
  gfHorzCells = 5,     // column-header value cells
  gfDataArea = 6,      // data area between the axes and the scroll bars
  gfDataCells = 7,     // occupied part of the data area
  gfFactsHeading = 8,  // facts heading under the column headers
  gfHeader = 9,        // rich-text header
  gfFooter = 10,       // rich-text footer
};

inline constexpr int kFrameCount = 11;
inline constexpr TRect kNoFrame{-1, -1, -1, -1};

// EAssertionFailed "Invalid frame ID: <id>".
[[noreturn]] void bad_frame_id(int id);

class TFrameRects {
 public:
  TFrameRects() { invalidate(); }

  // EAssertionFailed for a number outside 0 .. 10.
  const TRect& operator[](int id) const { return rects_[check(id)]; }
  TRect& operator[](int id) { return rects_[check(id)]; }

  bool is_valid(int id) const { return (valid_ >> check(id)) & 1u; }
  // Stores a frame and marks it valid.
  void set(int id, const TRect& r) {
    rects_[check(id)] = r;
    valid_ |= 1u << id;
  }
  bool is_actual() const { return valid_ == kAll; }
  static void set_actual(TFrameRects& frames, bool actual) { frames.valid_ = actual ? kAll : 0; }
  // Every rectangle to -1 and no frame valid.
  void invalidate() {
    rects_.fill(kNoFrame);
    valid_ = 0;
  }
  // The highest-numbered frame containing pt (footer over data area, facts
  // heading over the horizontal header ...); -1 when none does.
  int frame_at(const TPoint& pt) const;

 private:
  static constexpr uint16_t kAll = (1u << kFrameCount) - 1;
  static int check(int id) {
    if (id < 0 || id >= kFrameCount) bad_frame_id(id);
    return id;
  }

  std::array<TRect, kFrameCount> rects_;
  uint16_t valid_ = 0;
};
