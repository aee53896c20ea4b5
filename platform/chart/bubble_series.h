// TBubbleSeries: a circle per point, centred on (X, Y), with its own
// radius in axis units of Y; the pointer gives its outline.
#pragma once

#include "platform/chart/line_series.h"

class TBubbleSeries : public TPointSeries {
  ZERVA_CLASS(TBubbleSeries, TPointSeries)

  explicit TBubbleSeries(TComponent* owner);

  // The radius is made non-negative; a radius that is not finite is
  // EChartException.
  int AddBubble(double x, double y, double radius, const AnsiString& label = AnsiString(),
                int32_t color = clTeeColor);
  double Radius(int index) const { return Point(index).X1; }
  // Radii are areas: the drawn radius is the square root of the value.
  bool SquareRadius() const { return square_radius_; }
  void SetSquareRadius(bool value) { square_radius_ = value; }

  void CalcExtent(TSeriesExtent& extent) const override;
  void DrawValues(TChartDrawContext& context) override;

 private:
  bool square_radius_ = false;
};
