// TChartLegend: the box that names the series (or the points of a single
// series) beside the plot area.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/classes/type_info.h"

ZERVA_ENUM(TLegendAlignment, uint8_t, laLeft, laRight, laTop, laBottom);
// lsAuto: the series, or the points when the chart shows one series.
ZERVA_ENUM(TLegendStyle, uint8_t, lsAuto, lsSeries, lsValues, lsLastValues);

class TChartLegend : public TChartPersistent {
  ZERVA_CLASS(TChartLegend, TChartPersistent)

  explicit TChartLegend(TPersistent* owner = nullptr);
  ~TChartLegend() override;

  TLegendAlignment Alignment() const { return alignment_; }
  void SetAlignment(TLegendAlignment alignment) { alignment_ = alignment; }
  int32_t Color() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }
  int32_t FontColor() const { return font_color_; }
  void SetFontColor(int32_t color) { font_color_ = color; }
  TChartPen* Frame() const { return frame_; }
  void SetFrame(TChartPen* frame) { frame_->Assign(frame); }
  bool Inverted() const { return inverted_; }
  void SetInverted(bool inverted) { inverted_ = inverted; }
  TLegendStyle LegendStyle() const { return style_; }
  void SetLegendStyle(TLegendStyle style) { style_ = style; }
  // At most this many entries are listed (1..1000).
  int MaxEntries() const { return max_entries_; }
  void SetMaxEntries(int count);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

 private:
  TLegendAlignment alignment_ = laRight;
  int32_t color_ = 0xFFFFFF;
  int32_t font_color_ = 0;
  TChartPen* frame_;
  bool inverted_ = false;
  TLegendStyle style_ = lsAuto;
  int max_entries_ = 100;
  bool visible_ = true;
};
