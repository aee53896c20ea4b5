// TChartPen: how a chart line is drawn (frames, grids, series lines).
#pragma once

#include <cstdint>

#include "platform/chart/chart_persistent.h"

class TChartPen : public TChartPersistent {
  ZERVA_CLASS(TChartPen, TChartPersistent)

  // color and visible are this pen's defaults: a form stores them only
  // when they change.
  explicit TChartPen(TPersistent* owner = nullptr, int32_t color = 0, bool visible = true)
      : TChartPersistent(owner), color_(color), visible_(visible), default_color_(color), default_visible_(visible) {}

  int32_t Color() const { return color_; }
  void SetColor(int32_t color) { color_ = color; }
  // 1..100 pixels.
  int Width() const { return width_; }
  void SetWidth(int width);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool stores_color() const { return color_ != default_color_; }
  bool stores_visible() const { return visible_ != default_visible_; }

 private:
  int32_t color_;
  int width_ = 1;
  bool visible_;
  int32_t default_color_;
  bool default_visible_;
};
