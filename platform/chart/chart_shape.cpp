#include "platform/chart/chart_shape.h"

#include "platform/chart/chart_error.h"
#include "platform/classes/string_list.h"

ZERVA_PUBLISHED(TChartShape,
  Property("Pen", &TChartShape::Pen, &TChartShape::SetPen),
  Property("Style", &TChartShape::Style, &TChartShape::SetStyle).Default(chasCircle),
  Property("Text", &TChartShape::Text, &TChartShape::SetText),
  Property("Transparent", &TChartShape::Transparent, &TChartShape::SetTransparent).Default(false),
  Property("X0", &TChartShape::X0, &TChartShape::SetX0).Default(0.0),
  Property("X1", &TChartShape::X1, &TChartShape::SetX1).Default(100.0),
  Property("Y0", &TChartShape::Y0, &TChartShape::SetY0).Default(0.0),
  Property("Y1", &TChartShape::Y1, &TChartShape::SetY1).Default(100.0))

TChartShape::TChartShape(TComponent* owner)
    : TChartSeries(owner), pen_(new TChartPen(this)), text_(new TStringList) {}

TChartShape::~TChartShape() {
  pen_->Free();
  text_->Free();
}

void TChartShape::SetText(TStringList* text) { text_->Assign(text); }

void TChartShape::set_corner(int index, double value) {
  chart_detail::CheckFinite("Shape corner", value);
  corner_[index] = value;
}
