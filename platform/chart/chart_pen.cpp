/*
 * Publishes the pen's settings, storing colour and visibility only when they differ from the
 * defaults given to this pen's constructor, not from one class-wide value.
 */
#include "platform/chart/chart_pen.h"

#include "platform/chart/chart_error.h"
#include "platform/graphics/color_ident.h"

ZERVA_PUBLISHED(TChartPen,
  Property("Color", &TChartPen::Color, &TChartPen::SetColor).Type(TColorNumberTypeInfo()).Stored(&TChartPen::stores_color),
  Property("Width", &TChartPen::Width, &TChartPen::SetWidth).Default(1),
  Property("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Stored(&TChartPen::stores_visible))

void TChartPen::SetWidth(int width) {
  chart_detail::CheckRange("Pen width", width, 1, 100);
  width_ = width;
}
