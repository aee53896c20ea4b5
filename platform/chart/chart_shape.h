// TChartShape: one figure (rectangle, ellipse, line, triangle, diamond)
// between two corners given in axis units, with an optional text inside.
// Its corners are settings, not points.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/chart/chart_series.h"

#include "platform/classes/string_list.h"

ZERVA_ENUM(TChartShapeStyle, uint8_t, chasRectangle, chasCircle, chasVertLine, chasHorizLine, chasTriangle,
           chasInvertTriangle, chasLine, chasDiamond);

class TChartShape : public TChartSeries {
  ZERVA_CLASS(TChartShape, TChartSeries)

  explicit TChartShape(TComponent* owner);
  ~TChartShape() override;

  TChartPen* Pen() const { return pen_; }
  void SetPen(TChartPen* pen) { pen_->Assign(pen); }
  TChartShapeStyle Style() const { return style_; }
  void SetStyle(TChartShapeStyle style) { style_ = style; }
  // Lines of text drawn centred in the shape; owned by the shape.
  TStringList* Text() const { return text_; }
  void SetText(TStringList* text);
  // Only the outline is drawn.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  // Corners; EChartException for a value that is not finite.
  double X0() const { return corner_[0]; }
  void SetX0(double value) { set_corner(0, value); }
  double X1() const { return corner_[1]; }
  void SetX1(double value) { set_corner(1, value); }
  double Y0() const { return corner_[2]; }
  void SetY0(double value) { set_corner(2, value); }
  double Y1() const { return corner_[3]; }
  void SetY1(double value) { set_corner(3, value); }

  void CalcExtent(TSeriesExtent& extent) const override;
  void DrawValues(TChartDrawContext& context) override;

 private:
  void set_corner(int index, double value);

  TChartPen* pen_;
  TChartShapeStyle style_ = chasCircle;
  TStringList* text_;
  bool transparent_ = false;
  double corner_[4] = {0, 100, 0, 100};
};
