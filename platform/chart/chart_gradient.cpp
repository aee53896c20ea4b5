#include "platform/chart/chart_gradient.h"

ZERVA_PUBLISHED(TChartGradient,
  Property("Direction", &TChartGradient::Direction).Default(gdTopBottom),
  Property("EndColor", &TChartGradient::EndColor).Default(0xFFFF00),
  Property("StartColor", &TChartGradient::StartColor).Default(0xFFFFFF),
  Property("Visible", &TChartGradient::Visible).Default(false))
