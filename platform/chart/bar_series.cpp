/*
 * Draws one rectangle per non-null point, upright or lying as YMandatory says. Where a bar starts
 * and ends along the value axis, and which strip of its category it takes, comes from the draw
 * context, because both can depend on the other bar series. The context therefore needs its bar
 * groups set before DrawValues runs.
 */
#include "platform/chart/bar_series.h"

#include <algorithm>

#include "platform/chart/chart_draw_context.h"
#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TCustomBarSeries,
  Property("BarPen", &TCustomBarSeries::BarPen, &TCustomBarSeries::SetBarPen),
  Property("BarWidthPercent", &TCustomBarSeries::BarWidthPercent, &TCustomBarSeries::SetBarWidthPercent).Default(70),
  Property("MultiBar", &TCustomBarSeries::MultiBar, &TCustomBarSeries::SetMultiBar).Default(mbSide),
  Property("OffsetPercent", &TCustomBarSeries::OffsetPercent, &TCustomBarSeries::SetOffsetPercent).Default(0))
ZERVA_PUBLISHED(TBarSeries)
ZERVA_PUBLISHED(THorizBarSeries)

TCustomBarSeries::TCustomBarSeries(TComponent* owner) : TChartSeries(owner), bar_pen_(new TChartPen(this)) {}

TCustomBarSeries::~TCustomBarSeries() { bar_pen_->Free(); }

void TCustomBarSeries::SetBarWidthPercent(int percent) {
  chart_detail::CheckRange("Bar width percent", percent, 1, 100);
  bar_width_percent_ = percent;
}

void TCustomBarSeries::SetOffsetPercent(int percent) {
  chart_detail::CheckRange("Bar offset percent", percent, -100, 100);
  offset_percent_ = percent;
}

void TCustomBarSeries::CalcExtent(TSeriesExtent& extent) const {
  for (int i = 0; i < Count(); ++i) {
    const TChartValuePoint& p = Point(i);
    if (p.Null) continue;
    if (YMandatory()) {
      // Half a unit each way makes room for the whole category: X = 3, Y = 10 includes 2.5..3.5
      // and 0..10. Only the series' own values count here; stacked sums come in through
      // TChartDrawContext::IncludeBarExtent.
      extent.Include(p.X - 0.5, 0);
      extent.Include(p.X + 0.5, p.Y);
    } else {
      extent.Include(0, p.Y - 0.5);
      extent.Include(p.X, p.Y + 0.5);
    }
  }
}

void TCustomBarSeries::DrawValues(TChartDrawContext& context) {
  TCanvas* canvas = context.Canvas();
  const bool vertical = YMandatory();
  for (int i = 0; i < Count(); ++i) {
    if (IsNull(i)) continue;
    double base = 0;
    double top = 0;
    context.BarRange(this, i, base, top);
    int from = 0;
    int to = 0;
    context.BarSpan(this, vertical ? XValue(i) : YValue(i), from, to);
    TRect bar;
    if (vertical) {
      const int y0 = context.YPos(base);
      const int y1 = context.YPos(top);
      // A negative value or an inverted axis can swap the two ends, so they are sorted. The extra
      // pixel makes up for the edge that Rectangle leaves out and keeps a bar of value 0 one pixel
      // high.
      bar = Rect(from, std::min(y0, y1), to, std::max(y0, y1) + 1);
    } else {
      const int x0 = context.XPos(base);
      const int x1 = context.XPos(top);
      bar = Rect(std::min(x0, x1), from, std::max(x0, x1) + 1, to);
    }
    context.SetFill(ValueColor(i));
    if (bar_pen_->Visible())
      context.SetLine(bar_pen_->Color(), bar_pen_->Width());
    else
      context.SetLine(clChartNone, 1);
    canvas->Rectangle(bar);
    if (Marks()->Visible()) {
      // DrawMark builds upwards from the y it is given, so for a bar that runs to lower values the
      // anchor is moved 16 pixels below it.
      if (vertical)
        context.DrawMark(this, i, (bar.Left + bar.Right) / 2, top < base ? bar.Bottom + 16 : bar.Top);
      else
        context.DrawMark(this, i, bar.Right + 20, (bar.Top + bar.Bottom) / 2 + 6);
    }
  }
}
