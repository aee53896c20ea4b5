#include "platform/chart/gantt_series.h"

ZERVA_PUBLISHED(TGanttSeries, Property("ConnectingPen", &TGanttSeries::ConnectingPen, &TGanttSeries::SetConnectingPen))

TGanttSeries::TGanttSeries(TComponent* owner) : TPointSeries(owner), connecting_pen_(new TChartPen(this, 0, false)) {}

TGanttSeries::~TGanttSeries() { connecting_pen_->Free(); }

int TGanttSeries::AddGantt(double start, double end, double y, const AnsiString& label, int32_t color) {
  return add_point({.X = start, .Y = y, .X1 = end, .Label = label, .Color = color});
}
