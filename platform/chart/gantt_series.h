// TGanttSeries: a horizontal bar per task, from its start to its end along
// X, on the row Y.
#pragma once

#include "platform/chart/chart_pen.h"
#include "platform/chart/line_series.h"

class TGanttSeries : public TPointSeries {
  ZERVA_CLASS(TGanttSeries, TPointSeries)

  explicit TGanttSeries(TComponent* owner);
  ~TGanttSeries() override;

  int AddGantt(double start, double end, double y, const AnsiString& label = AnsiString(),
               int32_t color = clTeeColor);
  double StartValue(int index) const { return Point(index).X; }
  double EndValue(int index) const { return Point(index).X1; }
  bool YMandatory() const override { return false; }
  // The line between consecutive tasks of one row; hidden by default.
  TChartPen* ConnectingPen() const { return connecting_pen_; }
  void SetConnectingPen(TChartPen* pen) { connecting_pen_->Assign(pen); }

  void CalcExtent(TSeriesExtent& extent) const override;
  void DrawValues(TChartDrawContext& context) override;

 private:
  TChartPen* connecting_pen_;
};
