#include "platform/chart/bar_series.h"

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
