/*
 * Keeps an arrow as a single point: X and Y are its tail, X1 and Y1 its tip. CalcExtent takes in
 * both ends, and DrawValues turns the same pairs into pixels for the shaft and a filled head. Null
 * points take part in neither.
 */
#include "platform/chart/arrow_series.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart_draw_context.h"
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

void TArrowSeries::CalcExtent(TSeriesExtent& extent) const {
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    extent.Include(p.X, p.Y);
    extent.Include(p.X1, p.Y1);
  }
}

void TArrowSeries::DrawValues(TChartDrawContext& context) {
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    const double x0 = context.XPos(p.X);
    const double y0 = context.YPos(p.Y);
    const double x1 = context.XPos(p.X1);
    const double y1 = context.YPos(p.Y1);
    const int32_t color = ValueColor(i);
    // The pointer's pen gives only the width, with 0 raised to 1; the colour is the point's own.
    context.SetLine(color, std::max(1, Pointer()->Pen()->Width()));
    context.Canvas()->MoveTo(static_cast<int>(x0), static_cast<int>(y0));
    context.Canvas()->LineTo(static_cast<int>(x1), static_cast<int>(y1));
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Such a short arrow has no usable direction, and a zero length would divide by zero below, so
    // it gets no head.
    if (length < 1) continue;
    // The head: a triangle whose tip is the end point.
    const double ux = (x1 - x0) / length;
    const double uy = (y1 - y0) / length;
    const double bx = x1 - ux * arrow_height_;
    const double by = y1 - uy * arrow_height_;
    const double half = arrow_width_ / 2.0;
    auto pt = [](double x, double y) {
      return TPoint{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    };
    // The base corners lie half a width to each side, along the perpendicular (-uy, ux). With an 8
    // by 8 head, an arrow from (10, 50) to (40, 50) has its base centre at (32, 50) and corners at
    // (32, 54) and (32, 46).
    context.SetFill(color);
    context.Canvas()->Polygon({pt(x1, y1), pt(bx - uy * half, by + ux * half), pt(bx + uy * half, by - ux * half)});
  }
}
