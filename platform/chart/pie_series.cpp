/*
 * Draws the pie in two passes: the first sums the absolute values and finds the largest, the
 * second turns each value into an angle and draws its slice as a polygon. The running start angle
 * links the slices, so each begins where the one before ended.
 */
#include "platform/chart/pie_series.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/chart/chart_draw_context.h"
#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TPieSeries,
  Property("Circled", &TPieSeries::Circled, &TPieSeries::SetCircled).Default(true),
  Property("ExplodeBiggest", &TPieSeries::ExplodeBiggest, &TPieSeries::SetExplodeBiggest).Default(0),
  Property("PiePen", &TPieSeries::PiePen, &TPieSeries::SetPiePen),
  Property("RotationAngle", &TPieSeries::RotationAngle, &TPieSeries::SetRotationAngle).Default(0))

TPieSeries::TPieSeries(TComponent* owner) : TChartSeries(owner), pie_pen_(new TChartPen(this)) {
  colour_each_point_by_default();
}

TPieSeries::~TPieSeries() { pie_pen_->Free(); }

void TPieSeries::SetExplodeBiggest(int percent) {
  chart_detail::CheckRange("Pie explode percent", percent, 0, 100);
  explode_biggest_ = percent;
}

void TPieSeries::SetRotationAngle(int degrees) {
  chart_detail::CheckRange("Pie rotation angle", degrees, 0, 359);
  rotation_angle_ = degrees;
}

void TPieSeries::DrawValues(TChartDrawContext& context) {
  double total = 0;
  int biggest = -1;
  for (int i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    const double v = std::fabs(MandatoryValue(i));
    total += v;
    // The strict comparison lets the first of several equal values count as the biggest.
    if (biggest < 0 || v > std::fabs(MandatoryValue(biggest))) biggest = i;
  }
  // Leaves before the division by total when there is nothing to share out; the negated test also
  // catches NaN.
  if (!(total > 0) || !std::isfinite(total)) return;
  const TRect& area = context.Plot();
  // Marks sit 14 pixels outside the rim, so they need a wider border than a bare pie.
  const int room = Marks()->Visible() ? 40 : 6;
  double rx = std::max(4, area.Width() / 2 - room);
  double ry = std::max(4, area.Height() / 2 - room);
  if (circled_) rx = ry = std::min(rx, ry);
  const double cx = (area.Left + area.Right) / 2.0;
  const double cy = (area.Top + area.Bottom) / 2.0;
  const double to_rad = std::numbers::pi / 180;
  double start = rotation_angle_;
  for (int i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    // Values 1 and -3 give a total of 4 and sweeps of 90 and 270 degrees.
    const double sweep = 360 * std::fabs(MandatoryValue(i)) / total;
    const double mid = (start + sweep / 2) * to_rad;
    double ox = cx;
    double oy = cy;
    if (i == biggest && explode_biggest_ > 0) {
      // Moves the slice along its middle angle: a radius of 100 and 20 percent shift it by 20
      // pixels. Sines are subtracted because y grows downwards on the canvas.
      ox += std::cos(mid) * rx * explode_biggest_ / 100;
      oy -= std::sin(mid) * ry * explode_biggest_ / 100;
    }
    std::vector<TPoint> slice{{static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oy))}};
    // About one step for every two degrees, and at least two: 90 degrees give 45 steps, hence 46
    // rim points after the centre.
    const int steps = std::max(2, static_cast<int>(sweep / 2));
    for (int s = 0; s <= steps; ++s) {
      const double a = (start + sweep * s / steps) * to_rad;
      slice.push_back({static_cast<int>(std::lround(ox + std::cos(a) * rx)),
                       static_cast<int>(std::lround(oy - std::sin(a) * ry))});
    }
    context.SetFill(ValueColor(i));
    if (pie_pen_->Visible())
      context.SetLine(pie_pen_->Color(), pie_pen_->Width());
    else
      context.SetLine(clChartNone, 1);
    context.Canvas()->Polygon(slice);
    if (Marks()->Visible())
      context.DrawMark(this, i, static_cast<int>(std::lround(ox + std::cos(mid) * (rx + 14))),
                       static_cast<int>(std::lround(oy - std::sin(mid) * (ry + 14))) + 8);
    // Null points never get here, so they take up no angle.
    start += sweep;
  }
}
