// Series drawn through their points: TLineSeries (a line, symbols hidden),
// TAreaSeries (the line with the area under it filled) and TPointSeries
// (symbols only). TCustomSeries holds what they share.
#pragma once

#include "platform/chart/chart_pen.h"
#include "platform/chart/chart_series.h"
#include "platform/chart/series_pointer.h"

class TCustomSeries : public TChartSeries {
  ZERVA_CLASS(TCustomSeries, TChartSeries)

  TCustomSeries(TComponent* owner, bool pointer_visible);
  ~TCustomSeries() override;

  // Width and visibility of the line; a colour other than clTeeColor
  // overrides the series colour.
  TChartPen* LinePen() const { return line_pen_; }
  void SetLinePen(TChartPen* pen) { line_pen_->Assign(pen); }
  TSeriesPointer* Pointer() const { return pointer_; }
  void SetPointer(TSeriesPointer* pointer) { pointer_->Assign(pointer); }
  // Steps instead of slopes between points.
  bool Stairs() const { return stairs_; }
  void SetStairs(bool value) { stairs_ = value; }

  // The line (broken at null points), the area under it when filled, the
  // symbols, then the marks.
  void DrawValues(TChartDrawContext& context) override;

 protected:
  virtual bool draws_line() const { return true; }
  // 0..100 percent of the background through the area, or -1 for no area.
  virtual int area_transparency() const { return -1; }

 private:
  TChartPen* line_pen_;
  TSeriesPointer* pointer_;
  bool stairs_ = false;
};

class TLineSeries : public TCustomSeries {
  ZERVA_CLASS(TLineSeries, TCustomSeries)

  explicit TLineSeries(TComponent* owner) : TCustomSeries(owner, false) {}
};

class TAreaSeries : public TCustomSeries {
  ZERVA_CLASS(TAreaSeries, TCustomSeries)

  explicit TAreaSeries(TComponent* owner) : TCustomSeries(owner, false) {}

  // Percent of the background that shows through the area, 0..100.
  int Transparency() const { return transparency_; }
  void SetTransparency(int percent);

 protected:
  int area_transparency() const override { return transparency_; }

 private:
  int transparency_ = 0;
};

class TPointSeries : public TCustomSeries {
  ZERVA_CLASS(TPointSeries, TCustomSeries)

  explicit TPointSeries(TComponent* owner) : TCustomSeries(owner, true) {}

 protected:
  bool draws_line() const override { return false; }
};
