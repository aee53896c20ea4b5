// TSeriesMarks: the small texts a series can show at its points (the value,
// the label, the percentage ...).
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/classes/type_info.h"
#include "platform/rtl/ansi_string.h"

ZERVA_ENUM(TSeriesMarksStyle, uint8_t, smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend,
           smsPercentTotal, smsLabelPercentTotal, smsXValue);

class TSeriesMarks : public TChartPersistent {
  ZERVA_CLASS(TSeriesMarks, TChartPersistent)

  explicit TSeriesMarks(TPersistent* owner = nullptr);
  ~TSeriesMarks() override;

  // Length in pixels of the line from the point to its mark, 0..1000.
  int ArrowLength() const { return arrow_length_; }
  void SetArrowLength(int length);
  int32_t BackColor() const { return back_color_; }
  void SetBackColor(int32_t color) { back_color_ = color; }
  TChartPen* Frame() const { return frame_; }
  void SetFrame(TChartPen* frame) { frame_->Assign(frame); }
  TSeriesMarksStyle Style() const { return style_; }
  void SetStyle(TSeriesMarksStyle style) { style_ = style; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

 private:
  int arrow_length_ = 8;
  int32_t back_color_ = 0xC0FFFF;
  TChartPen* frame_;
  TSeriesMarksStyle style_ = smsLabel;
  bool visible_ = false;
};
