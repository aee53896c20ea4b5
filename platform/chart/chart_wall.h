// TChartWall: one of the three walls around a 3D chart's plot area. Stored
// only: walls are not drawn.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"

class TChartWall : public TChartPersistent {
  ZERVA_CLASS(TChartWall, TChartPersistent)

  explicit TChartWall(TPersistent* owner = nullptr);
  ~TChartWall() override;

  int32_t Color() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }
  TChartPen* Pen() const { return pen_; }
  void SetPen(TChartPen* pen) { pen_->Assign(pen); }
  // Thickness in pixels, 0..100.
  int Size() const { return size_; }
  void SetSize(int size);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }

 private:
  int32_t color_ = 0xC0C0C0;
  TChartPen* pen_;
  int size_ = 0;
  bool transparent_ = false;
};
