/*
 * Publishes the legend's settings and manages the frame pen that it owns from constructor to
 * destructor.
 */
#include "platform/chart/chart_legend.h"

#include "platform/chart/chart_error.h"
#include "platform/graphics/color_ident.h"

// Frame carries no default: its setter copies into the owned pen, so the pointer handed out stays
// the same.
ZERVA_PUBLISHED(TChartLegend,
  Property("Alignment", &TChartLegend::Alignment, &TChartLegend::SetAlignment).Default(laRight),
  Property("Color", &TChartLegend::Color, &TChartLegend::SetColor).Type(TColorNumberTypeInfo()).Default(0xFFFFFF),
  Property("FontColor", &TChartLegend::FontColor, &TChartLegend::SetFontColor).Type(TColorNumberTypeInfo()).Default(0),
  Property("Frame", &TChartLegend::Frame, &TChartLegend::SetFrame),
  Property("Inverted", &TChartLegend::Inverted, &TChartLegend::SetInverted).Default(false),
  Property("LegendStyle", &TChartLegend::LegendStyle, &TChartLegend::SetLegendStyle).Default(lsAuto),
  Property("MaxEntries", &TChartLegend::MaxEntries, &TChartLegend::SetMaxEntries).Default(100),
  Property("Visible", &TChartLegend::Visible, &TChartLegend::SetVisible).Default(true))

TChartLegend::TChartLegend(TPersistent* owner) : TChartPersistent(owner), frame_(new TChartPen(this)) {}

TChartLegend::~TChartLegend() { frame_->Free(); }

void TChartLegend::SetMaxEntries(int count) {
  // Checked before the store, so a refused count keeps the old one; the minimum of 1 means the
  // renderer's cut cannot empty the list.
  chart_detail::CheckRange("Legend entries", count, 1, 1000);
  max_entries_ = count;
}
