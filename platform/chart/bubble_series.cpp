/*
 * Stores a bubble's radius in the X1 field of its point and draws it as a circle. CalcExtent and
 * DrawValues both go through drawn_radius, so range and picture follow the same SquareRadius
 * setting, which may change after points are added because the plain value is kept.
 */
#include "platform/chart/bubble_series.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart_draw_context.h"
#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TBubbleSeries,
  Property("SquareRadius", &TBubbleSeries::SquareRadius, &TBubbleSeries::SetSquareRadius).Default(false))

TBubbleSeries::TBubbleSeries(TComponent* owner) : TPointSeries(owner) {}

int TBubbleSeries::AddBubble(double x, double y, double radius, const AnsiString& label, int32_t color) {
  chart_detail::CheckFinite("Bubble radius", radius);
  // Dropping the sign lets drawn_radius take a root: -9 is stored as 9 and drawn with radius 3
  // when square_radius_ is set.
  return add_point({.X = x, .Y = y, .X1 = std::fabs(radius), .Label = label, .Color = color});
}

namespace {
double drawn_radius(double radius, bool square) { return square ? std::sqrt(radius) : radius; }
}  // namespace

void TBubbleSeries::CalcExtent(TSeriesExtent& extent) const {
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    const double r = drawn_radius(p.X1, square_radius_);
    extent.Include(p.X, p.Y - r);
    extent.Include(p.X, p.Y + r);
  }
}

void TBubbleSeries::DrawValues(TChartDrawContext& context) {
  const TChartPen* pen = Pointer()->Pen();
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    const int x = context.XPos(p.X);
    const int y = context.YPos(p.Y);
    // Measured along Y and used both ways, so the shape stays round whatever the X scale. The
    // absolute value allows for either pixel direction; the minimum of 1 keeps tiny bubbles
    // visible.
    const int r = std::max(1, std::abs(context.YPos(p.Y + drawn_radius(p.X1, square_radius_)) - y));
    context.SetFill(ValueColor(i));
    if (pen->Visible())
      context.SetLine(pen->Color(), pen->Width());
    else
      context.SetLine(clChartNone, 1);
    context.Canvas()->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    if (Marks()->Visible()) context.DrawMark(this, i, x, y - r);
  }
}
