#include "platform/chart/bubble_series.h"

#include <cmath>

#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TBubbleSeries,
  Property("SquareRadius", &TBubbleSeries::SquareRadius, &TBubbleSeries::SetSquareRadius).Default(false))

TBubbleSeries::TBubbleSeries(TComponent* owner) : TPointSeries(owner) {}

int TBubbleSeries::AddBubble(double x, double y, double radius, const AnsiString& label, int32_t color) {
  chart_detail::CheckFinite("Bubble radius", radius);
  return add_point({.X = x, .Y = y, .X1 = std::fabs(radius), .Label = label, .Color = color});
}
