// TSeriesPointer: the symbol drawn at each point of line, point, bubble
// and related series.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/classes/type_info.h"

ZERVA_ENUM(TSeriesPointerStyle, uint8_t, spsRectangle, spsCircle, spsTriangle, spsDownTriangle, spsCross,
           spsDiagCross, spsStar, spsDiamond, spsSmallDot);

// Only the setters with a body here show what they store; the sizes go through setters defined
// elsewhere.
class TSeriesPointer : public TChartPersistent {
  ZERVA_CLASS(TSeriesPointer, TChartPersistent)

  explicit TSeriesPointer(TPersistent* owner = nullptr, bool visible = true);
  ~TSeriesPointer() override;

  // Half the symbol's width and height in pixels, 1..500.
  int HorizSize() const { return horiz_size_; }
  void SetHorizSize(int size);
  int VertSize() const { return vert_size_; }
  void SetVertSize(int size);
  TChartPen* Pen() const { return pen_; }
  // Hands pen to Assign on the pointer's own pen object. pen_ itself is not replaced, so a pointer
  // got from Pen() earlier still names the current pen.
  void SetPen(TChartPen* pen) { pen_->Assign(pen); }
  TSeriesPointerStyle Style() const { return style_; }
  void SetStyle(TSeriesPointerStyle style) { style_ = style; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // Compares with a default held per object: with default_visible_ false, a visible pointer gives
  // true, and hiding it again gives false.
  bool stores_visible() const { return visible_ != default_visible_; }

 private:
  // Being half the size, 4 makes a new symbol 8 pixels wide.
  int horiz_size_ = 4;
  int vert_size_ = 4;
  // Has no initializer: the constructor must set it, because SetPen dereferences it unchecked.
  TChartPen* pen_;
  TSeriesPointerStyle style_ = spsRectangle;
  bool visible_;
  bool default_visible_;
};
