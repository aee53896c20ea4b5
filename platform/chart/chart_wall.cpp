/*
 * Holds the settings of one chart wall and owns its pen from constructor to destructor.
 */
#include "platform/chart/chart_wall.h"

#include "platform/chart/chart_error.h"
#include "platform/graphics/color_ident.h"

ZERVA_PUBLISHED(TChartWall,
  Property("Color", &TChartWall::Color, &TChartWall::SetColor).Type(TColorNumberTypeInfo()).Default(0xC0C0C0),
  Property("Pen", &TChartWall::Pen, &TChartWall::SetPen),
  Property("Size", &TChartWall::Size, &TChartWall::SetSize).Default(0),
  Property("Transparent", &TChartWall::Transparent, &TChartWall::SetTransparent).Default(false))

TChartWall::TChartWall(TPersistent* owner) : TChartPersistent(owner), pen_(new TChartPen(this)) {}

TChartWall::~TChartWall() { pen_->Free(); }

void TChartWall::SetSize(int size) {
  // The check comes before the assignment, so a refused size leaves the old one in place.
  chart_detail::CheckRange("Wall size", size, 0, 100);
  size_ = size;
}
