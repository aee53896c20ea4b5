// TPieSeries: one slice per point, sized by the point's share of the total
// of absolute values; each slice in its own palette colour unless the
// point has one.
#pragma once

#include "platform/chart/chart_pen.h"
#include "platform/chart/chart_series.h"

class TPieSeries : public TChartSeries {
  ZERVA_CLASS(TPieSeries, TChartSeries)

  explicit TPieSeries(TComponent* owner);
  ~TPieSeries() override;

  // A round pie whatever the shape of the plot area.
  bool Circled() const { return circled_; }
  void SetCircled(bool value) { circled_ = value; }
  // How far the largest slice moves out, in percent of the radius, 0..100.
  int ExplodeBiggest() const { return explode_biggest_; }
  void SetExplodeBiggest(int percent);
  TChartPen* PiePen() const { return pie_pen_; }
  void SetPiePen(TChartPen* pen) { pie_pen_->Assign(pen); }
  // Where the first slice starts, in degrees counter-clockwise from 3 o'clock, 0..359.
  int RotationAngle() const { return rotation_angle_; }
  void SetRotationAngle(int degrees);

  bool UsesAxes() const override { return false; }
  // Slices counter-clockwise from RotationAngle, centred in the plot area.
  void DrawValues(TChartDrawContext& context) override;

 private:
  bool circled_ = true;
  int explode_biggest_ = 0;
  TChartPen* pie_pen_;
  int rotation_angle_ = 0;
};
