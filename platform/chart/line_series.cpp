/*
 * Draws line, area and point series with one routine that the subclasses steer through draws_line
 * and area_transparency. Points are first gathered into runs split at nulls; the area and the line
 * both use these runs, and a last pass over the points adds symbols and marks on top.
 */
#include "platform/chart/line_series.h"

#include <algorithm>
#include <vector>

#include "platform/chart/chart_draw_context.h"
#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TCustomSeries,
  Property("LinePen", &TCustomSeries::LinePen, &TCustomSeries::SetLinePen),
  Property("Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer),
  Property("Stairs", &TCustomSeries::Stairs, &TCustomSeries::SetStairs).Default(false))
ZERVA_PUBLISHED(TLineSeries)
ZERVA_PUBLISHED(TAreaSeries,
  Property("Transparency", &TAreaSeries::Transparency, &TAreaSeries::SetTransparency).Default(0))
ZERVA_PUBLISHED(TPointSeries)

TCustomSeries::TCustomSeries(TComponent* owner, bool pointer_visible)
    : TChartSeries(owner),
      line_pen_(new TChartPen(this, clTeeColor)),
      pointer_(new TSeriesPointer(this, pointer_visible)) {}

TCustomSeries::~TCustomSeries() {
  line_pen_->Free();
  pointer_->Free();
}

void TAreaSeries::SetTransparency(int percent) {
  chart_detail::CheckRange("Area transparency", percent, 0, 100);
  transparency_ = percent;
}

void TCustomSeries::DrawValues(TChartDrawContext& context) {
  TCanvas* canvas = context.Canvas();
  const int32_t line_color = line_pen_->Color() == clTeeColor ? Color() : line_pen_->Color();
  // Runs of consecutive non-null points.
  std::vector<std::vector<TPoint>> runs(1);
  for (int i = 0; i < Count(); ++i) {
    if (IsNull(i)) {
      // Leading or repeated nulls add no further run. A null at the end can leave one empty run,
      // which the size tests below skip.
      if (!runs.back().empty()) runs.emplace_back();
      continue;
    }
    const TPoint p{context.XPos(XValue(i)), context.YPos(YValue(i))};
    // Adds the corner at the new x and the old y: from (10, 50) to (30, 20) the line passes (30,
    // 50).
    if (stairs_ && !runs.back().empty()) runs.back().push_back({p.x, runs.back().back().y});
    runs.back().push_back(p);
  }
  const int transparency = area_transparency();
  if (transparency >= 0) {
    const TChartAxisScale& v = context.Vertical;
    // The area stands on zero, or on the nearest end of the axis when zero is out of range: an
    // axis from 5 to 20 puts the base at 5. min and max also cover an axis with its ends swapped.
    const int base = context.YPos(std::clamp(0.0, std::min(v.Min, v.Max), std::max(v.Min, v.Max)));
    const int32_t c = Color();
    // Blends each channel towards white, whatever lies behind the area: channel 200 at 50 percent
    // becomes 227.
    auto mix = [transparency](int channel) { return (channel * (100 - transparency) + 255 * transparency) / 100; };
    const int32_t fill = mix(c & 0xFF) | (mix((c >> 8) & 0xFF) << 8) | (mix((c >> 16) & 0xFF) << 16);
    for (const std::vector<TPoint>& run : runs) {
      if (run.size() < 2) continue;
      // Works on a copy, since the line drawn later must not include the two base corners.
      std::vector<TPoint> area = run;
      area.push_back({run.back().x, base});
      area.push_back({run.front().x, base});
      context.SetFill(fill);
      context.SetLine(clChartNone, 1);
      canvas->Polygon(area);
    }
  }
  if (draws_line() && line_pen_->Visible()) {
    context.SetLine(line_color, line_pen_->Width());
    for (const std::vector<TPoint>& run : runs)
      if (run.size() >= 2) canvas->Polyline(run);
  }
  for (int i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    const int x = context.XPos(XValue(i));
    const int y = context.YPos(YValue(i));
    context.DrawPointer(pointer_, x, y, ValueColor(i));
    // The mark is anchored at the top of the symbol rather than at its centre.
    if (Marks()->Visible()) context.DrawMark(this, i, x, y - pointer_->VertSize());
  }
}
