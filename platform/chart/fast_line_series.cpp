#include "platform/chart/fast_line_series.h"

ZERVA_PUBLISHED(TFastLineSeries,
  Property("IgnoreNulls", &TFastLineSeries::IgnoreNulls, &TFastLineSeries::SetIgnoreNulls).Default(false),
  Property("LinePen", &TFastLineSeries::LinePen, &TFastLineSeries::SetLinePen))

TFastLineSeries::TFastLineSeries(TComponent* owner)
    : TChartSeries(owner), line_pen_(new TChartPen(this, clTeeColor)) {}

TFastLineSeries::~TFastLineSeries() { line_pen_->Free(); }
