#include "platform/chart/pie_series.h"

#include "platform/chart/chart_error.h"

ZERVA_PUBLISHED(TPieSeries,
  Property("Circled", &TPieSeries::Circled, &TPieSeries::SetCircled).Default(true),
  Property("ExplodeBiggest", &TPieSeries::ExplodeBiggest, &TPieSeries::SetExplodeBiggest).Default(0),
  Property("PiePen", &TPieSeries::PiePen, &TPieSeries::SetPiePen),
  Property("RotationAngle", &TPieSeries::RotationAngle, &TPieSeries::SetRotationAngle).Default(0))

TPieSeries::TPieSeries(TComponent* owner) : TChartSeries(owner), pie_pen_(new TChartPen(this)) {
  colour_each_point_by_default();
}

TPieSeries::~TPieSeries() { pie_pen_->Free(); }

void TPieSeries::SetExplodeBiggest(int percent) {
  chart_detail::CheckRange("Pie explode percent", percent, 0, 100);
  explode_biggest_ = percent;
}

void TPieSeries::SetRotationAngle(int degrees) {
  chart_detail::CheckRange("Pie rotation angle", degrees, 0, 359);
  rotation_angle_ = degrees;
}
