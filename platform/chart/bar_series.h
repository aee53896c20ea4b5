// Bar series: TBarSeries draws one vertical bar per point, THorizBarSeries
// one horizontal bar (its values run along X). Bars of several bar series
// stand side by side, stacked, or stacked to 100 %, as MultiBar says.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/chart/chart_series.h"

ZERVA_ENUM(TMultiBar, uint8_t, mbNone, mbSide, mbStacked, mbStacked100);

class TCustomBarSeries : public TChartSeries {
  ZERVA_CLASS(TCustomBarSeries, TChartSeries)

  explicit TCustomBarSeries(TComponent* owner);
  ~TCustomBarSeries() override;

  TChartPen* BarPen() const { return bar_pen_; }
  void SetBarPen(TChartPen* pen) { bar_pen_->Assign(pen); }
  // Share of a category's room the bars take, 1..100.
  int BarWidthPercent() const { return bar_width_percent_; }
  void SetBarWidthPercent(int percent);
  TMultiBar MultiBar() const { return multi_bar_; }
  void SetMultiBar(TMultiBar mode) { multi_bar_ = mode; }
  // Shift of the bar by a share of its width, -100..100.
  int OffsetPercent() const { return offset_percent_; }
  void SetOffsetPercent(int percent);

  // Each category spans one axis unit around its position; values start at 0.
  void CalcExtent(TSeriesExtent& extent) const override;
  void DrawValues(TChartDrawContext& context) override;

 private:
  TChartPen* bar_pen_;
  int bar_width_percent_ = 70;
  TMultiBar multi_bar_ = mbSide;
  int offset_percent_ = 0;
};

class TBarSeries : public TCustomBarSeries {
  ZERVA_CLASS(TBarSeries, TCustomBarSeries)

  explicit TBarSeries(TComponent* owner) : TCustomBarSeries(owner) {}
};

class THorizBarSeries : public TCustomBarSeries {
  ZERVA_CLASS(THorizBarSeries, TCustomBarSeries)

  explicit THorizBarSeries(TComponent* owner) : TCustomBarSeries(owner) {}
  bool YMandatory() const override { return false; }
};
