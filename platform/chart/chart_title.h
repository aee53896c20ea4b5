// TChartTitle: the text above (Title) or below (Foot) a chart.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/classes/type_info.h"

#include "platform/classes/string_list.h"

ZERVA_ENUM(TChartTextAlign, uint8_t, ctaLeft, ctaCenter, ctaRight);

class TChartTitle : public TChartPersistent {
  ZERVA_CLASS(TChartTitle, TChartPersistent)

  // font_color: the default text colour of this title.
  explicit TChartTitle(TPersistent* owner = nullptr, int32_t font_color = 0x800000);
  ~TChartTitle() override;

  TChartTextAlign Alignment() const { return alignment_; }
  void SetAlignment(TChartTextAlign alignment) { alignment_ = alignment; }
  // Background; clChartNone leaves it transparent.
  int32_t Color() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }
  int32_t FontColor() const { return font_color_; }
  void SetFontColor(int32_t color) { font_color_ = color; }
  bool stores_font_color() const { return font_color_ != default_font_color_; }
  TChartPen* Frame() const { return frame_; }
  void SetFrame(TChartPen* frame) { frame_->Assign(frame); }
  // One line of the title per string; owned by the title.
  TStringList* Text() const { return text_; }
  void SetText(TStringList* text);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

 private:
  TChartTextAlign alignment_ = ctaCenter;
  int32_t color_;
  int32_t font_color_;
  int32_t default_font_color_;
  TChartPen* frame_;
  TStringList* text_;
  bool visible_ = true;
};
