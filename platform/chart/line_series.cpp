#include "platform/chart/line_series.h"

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
    : TChartSeries(owner), line_pen_(new TChartPen(this, clTeeColor)), pointer_(new TSeriesPointer(this, pointer_visible)) {}

TCustomSeries::~TCustomSeries() {
  line_pen_->Free();
  pointer_->Free();
}

void TAreaSeries::SetTransparency(int percent) {
  chart_detail::CheckRange("Area transparency", percent, 0, 100);
  transparency_ = percent;
}
