/*
 * Holds the settings of a series' marks and publishes them; the object also creates and frees its
 * own frame pen.
 */
#include "platform/chart/series_marks.h"

#include "platform/chart/chart_error.h"
#include "platform/graphics/color_ident.h"

ZERVA_PUBLISHED(TSeriesMarks,
  Property("ArrowLength", &TSeriesMarks::ArrowLength, &TSeriesMarks::SetArrowLength).Default(8),
  Property("BackColor", &TSeriesMarks::BackColor, &TSeriesMarks::SetBackColor).Type(TColorNumberTypeInfo()).Default(0xC0FFFF),
  Property("Frame", &TSeriesMarks::Frame, &TSeriesMarks::SetFrame),
  Property("Style", &TSeriesMarks::Style, &TSeriesMarks::SetStyle).Default(smsLabel),
  Property("Visible", &TSeriesMarks::Visible, &TSeriesMarks::SetVisible).Default(false))

TSeriesMarks::TSeriesMarks(TPersistent* owner) : TChartPersistent(owner), frame_(new TChartPen(this)) {}

TSeriesMarks::~TSeriesMarks() { frame_->Free(); }

// Zero is accepted. The check comes before the store, so if it throws, the old length stays.
void TSeriesMarks::SetArrowLength(int length) {
  chart_detail::CheckRange("Mark arrow length", length, 0, 1000);
  arrow_length_ = length;
}
