/*
 * Holds the settings of an axis and its title and refuses bad values as they are set; no scale is
 * computed here. The checking setters test their argument before assigning, so an exception leaves
 * the old value in place. The axis creates its grid pen and title and frees them itself. Defaults
 * that depend on constructor arguments are remembered, so that streaming can tell whether a
 * property needs storing.
 */
#include "platform/chart/chart_axis.h"

#include "platform/chart/chart_error.h"
#include "platform/graphics/color_ident.h"

namespace {
// Angles are not reduced to one turn: 360 and -90 raise, although they equal accepted directions.
void check_angle(const char* what, int angle) {
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
    throw EChartException("%s must be 0, 90, 180 or 270: %d", {what, angle});
}
}  // namespace

// Angle has no fixed default here because a title may be built with 0 or 90; stores_angle compares
// with the angle given at construction.
ZERVA_PUBLISHED(TChartAxisTitle,
  Property("Angle", &TChartAxisTitle::Angle, &TChartAxisTitle::SetAngle).Stored(&TChartAxisTitle::stores_angle),
  Property("Caption", &TChartAxisTitle::Caption, &TChartAxisTitle::SetCaption),
  Property("FontColor", &TChartAxisTitle::FontColor, &TChartAxisTitle::SetFontColor).Type(TColorNumberTypeInfo()).Default(0),
  Property("Visible", &TChartAxisTitle::Visible, &TChartAxisTitle::SetVisible).Default(true))

ZERVA_PUBLISHED(TChartAxis,
  Property("Automatic", &TChartAxis::Automatic, &TChartAxis::SetAutomatic).Default(true),
  Property("AxisValuesFormat", &TChartAxis::AxisValuesFormat, &TChartAxis::SetAxisValuesFormat)
      .Stored(&TChartAxis::stores_format),
  Property("Grid", &TChartAxis::Grid, &TChartAxis::SetGrid),
  Property("Increment", &TChartAxis::Increment, &TChartAxis::SetIncrement).Default(0.0),
  Property("Inverted", &TChartAxis::Inverted, &TChartAxis::SetInverted).Default(false),
  Property("Labels", &TChartAxis::Labels, &TChartAxis::SetLabels).Default(true),
  Property("LabelsAngle", &TChartAxis::LabelsAngle, &TChartAxis::SetLabelsAngle).Default(0),
  Property("Logarithmic", &TChartAxis::Logarithmic, &TChartAxis::SetLogarithmic).Default(false),
  Property("Maximum", &TChartAxis::Maximum, &TChartAxis::SetMaximum).Default(0.0),
  Property("Minimum", &TChartAxis::Minimum, &TChartAxis::SetMinimum).Default(0.0),
  Property("Title", &TChartAxis::Title, &TChartAxis::SetTitle),
  Property("Visible", &TChartAxis::Visible, &TChartAxis::SetVisible).Stored(&TChartAxis::stores_visible))

void TChartAxisTitle::SetAngle(int angle) {
  check_angle("Axis title angle", angle);
  angle_ = angle;
}

// The visible argument fills both fields, so an axis built hidden stores Visible only while it is
// shown.
TChartAxis::TChartAxis(TPersistent* owner, bool vertical, bool visible)
    : TChartPersistent(owner),
      grid_(new TChartPen(this, 0x808080)),
      title_(new TChartAxisTitle(this, vertical ? 90 : 0)),
      visible_(visible),
      default_visible_(visible) {}

TChartAxis::~TChartAxis() {
  grid_->Free();
  title_->Free();
}

void TChartAxis::SetIncrement(double increment) {
  chart_detail::CheckFinite("Axis increment", increment);
  // Zero passes, as it asks for an automatic step. NaN would pass this comparison too, which is
  // why CheckFinite comes first.
  if (increment < 0) throw EChartException("Axis increment must not be negative");
  increment_ = increment;
}

void TChartAxis::SetLabelsAngle(int angle) {
  check_angle("Axis labels angle", angle);
  labels_angle_ = angle;
}

void TChartAxis::SetMaximum(double value) {
  chart_detail::CheckFinite("Axis maximum", value);
  maximum_ = value;
}

void TChartAxis::SetMinimum(double value) {
  chart_detail::CheckFinite("Axis minimum", value);
  minimum_ = value;
}
