// TArrowSeries: an arrow per point, from (X, Y) to (X1, Y1).
#pragma once

#include "platform/chart/line_series.h"

class TArrowSeries : public TPointSeries {
  ZERVA_CLASS(TArrowSeries, TPointSeries)

  explicit TArrowSeries(TComponent* owner) : TPointSeries(owner) {}

  int AddArrow(double x0, double y0, double x1, double y1, const AnsiString& label = AnsiString(),
               int32_t color = clTeeColor);
  double EndXValue(int index) const { return Point(index).X1; }
  double EndYValue(int index) const { return Point(index).Y1; }
  // Size of the arrow head in pixels, 1..1000.
  int ArrowHeight() const { return arrow_height_; }
  void SetArrowHeight(int pixels);
  int ArrowWidth() const { return arrow_width_; }
  void SetArrowWidth(int pixels);

  void CalcExtent(TSeriesExtent& extent) const override;
  void DrawValues(TChartDrawContext& context) override;

 private:
  int arrow_height_ = 8;
  int arrow_width_ = 8;
};
