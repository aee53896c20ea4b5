/*
 * Publishes the gradient's settings; each default here repeats the member's initial value in the
 * header, and the two have to change together.
 */
#include "platform/chart/chart_gradient.h"

#include "platform/graphics/color_ident.h"

ZERVA_PUBLISHED(TChartGradient,
  Property("Direction", &TChartGradient::Direction).Default(gdTopBottom),
  Property("EndColor", &TChartGradient::EndColor).Type(TColorNumberTypeInfo()).Default(0xFFFF00),
  Property("StartColor", &TChartGradient::StartColor).Type(TColorNumberTypeInfo()).Default(0xFFFFFF),
  Property("Visible", &TChartGradient::Visible).Default(false))
