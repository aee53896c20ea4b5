// TFastLineSeries: a plain line through the points, without symbols.
#pragma once

#include "platform/chart/chart_pen.h"
#include "platform/chart/chart_series.h"

class TFastLineSeries : public TChartSeries {
  ZERVA_CLASS(TFastLineSeries, TChartSeries)

  explicit TFastLineSeries(TComponent* owner);
  ~TFastLineSeries() override;

  // A null point breaks the line unless IgnoreNulls joins its neighbours.
  bool IgnoreNulls() const { return ignore_nulls_; }
  void SetIgnoreNulls(bool value) { ignore_nulls_ = value; }
  // Width and visibility of the line; a colour other than clTeeColor
  // overrides the series colour.
  TChartPen* LinePen() const { return line_pen_; }
  void SetLinePen(TChartPen* pen) { line_pen_->Assign(pen); }

  void DrawValues(TChartDrawContext& context) override;

 private:
  bool ignore_nulls_ = false;
  TChartPen* line_pen_;
};
