#include "platform/chart/arrow_series.h"

#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TArrowSeries,
  Property("ArrowHeight", &TArrowSeries::ArrowHeight, &TArrowSeries::SetArrowHeight).Default(8),
  Property("ArrowWidth", &TArrowSeries::ArrowWidth, &TArrowSeries::SetArrowWidth).Default(8))

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const AnsiString& label, int32_t color) {
  return add_point({.X = x0, .Y = y0, .X1 = x1, .Y1 = y1, .Label = label, .Color = color});
}

void TArrowSeries::SetArrowHeight(int pixels) {
  chart_detail::CheckRange("Arrow height", pixels, 1, 1000);
  arrow_height_ = pixels;
}

void TArrowSeries::SetArrowWidth(int pixels) {
  chart_detail::CheckRange("Arrow width", pixels, 1, 1000);
  arrow_width_ = pixels;
}
