/*
 * Holds the size, style, pen and visibility of a series' point symbols and publishes them.
 */
#include "platform/chart/series_pointer.h"

#include "platform/chart/chart_error.h"

// Visible has a stored test instead of a fixed default because its starting value depends on the
// series: true for TPointSeries, false for TLineSeries and TAreaSeries.
ZERVA_PUBLISHED(TSeriesPointer,
  Property("HorizSize", &TSeriesPointer::HorizSize, &TSeriesPointer::SetHorizSize).Default(4),
  Property("Pen", &TSeriesPointer::Pen, &TSeriesPointer::SetPen),
  Property("Style", &TSeriesPointer::Style, &TSeriesPointer::SetStyle).Default(spsRectangle),
  Property("VertSize", &TSeriesPointer::VertSize, &TSeriesPointer::SetVertSize).Default(4),
  Property("Visible", &TSeriesPointer::Visible, &TSeriesPointer::SetVisible).Stored(&TSeriesPointer::stores_visible))

TSeriesPointer::TSeriesPointer(TPersistent* owner, bool visible)
    : TChartPersistent(owner), pen_(new TChartPen(this)), visible_(visible), default_visible_(visible) {}

TSeriesPointer::~TSeriesPointer() { pen_->Free(); }

// Unlike a mark's arrow length, a size of 0 is out of range; symbols are hidden through Visible.
void TSeriesPointer::SetHorizSize(int size) {
  chart_detail::CheckRange("Pointer size", size, 1, 500);
  horiz_size_ = size;
}

void TSeriesPointer::SetVertSize(int size) {
  chart_detail::CheckRange("Pointer size", size, 1, 500);
  vert_size_ = size;
}
