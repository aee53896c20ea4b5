/*
 * Draws a series as polylines by collecting pixel positions into a run and emptying it at each
 * break and at the end.
 */
#include "platform/chart/fast_line_series.h"

#include <vector>

#include "platform/chart/chart_draw_context.h"

ZERVA_PUBLISHED(TFastLineSeries,
  Property("IgnoreNulls", &TFastLineSeries::IgnoreNulls, &TFastLineSeries::SetIgnoreNulls).Default(false),
  Property("LinePen", &TFastLineSeries::LinePen, &TFastLineSeries::SetLinePen))

TFastLineSeries::TFastLineSeries(TComponent* owner)
    : TChartSeries(owner), line_pen_(new TChartPen(this, clTeeColor)) {}

TFastLineSeries::~TFastLineSeries() { line_pen_->Free(); }

void TFastLineSeries::DrawValues(TChartDrawContext& context) {
  if (!line_pen_->Visible()) return;
  // clTeeColor in the pen stands for the series colour.
  context.SetLine(line_pen_->Color() == clTeeColor ? Color() : line_pen_->Color(), line_pen_->Width());
  std::vector<TPoint> run;
  auto flush = [&] {
    // A run of one point draws nothing, so a point alone between two nulls leaves no trace.
    if (run.size() >= 2) context.Canvas()->Polyline(run);
    run.clear();
  };
  for (int i = 0; i < Count(); ++i) {
    if (IsNull(i)) {
      if (!ignore_nulls_) flush();
      continue;
    }
    run.push_back({context.XPos(XValue(i)), context.YPos(YValue(i))});
  }
  // The loop flushes only at nulls, so the last run is still pending here.
  flush();
}
