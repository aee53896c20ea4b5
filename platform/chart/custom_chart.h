// TCustomChart and TChart: the chart component. TCustomChart adds the
// titles, legend, walls, background and zoom settings to the axis panel;
// TChart publishes all of them so that forms and metadata store them.
//
// The chart owns every sub-object it publishes; assigning one copies the
// given object's settings. Zoom, panning, walls, the gradient and the
// background picture are stored values only. The chart paints itself as
// DrawChart draws it.
#pragma once

#include <cstdint>

#include "platform/chart/chart_gradient.h"
#include "platform/chart/chart_legend.h"
#include "platform/chart/chart_picture.h"
#include "platform/chart/chart_title.h"
#include "platform/chart/chart_wall.h"
#include "platform/chart/custom_axis_panel.h"

ZERVA_ENUM(TPanningMode, uint8_t, pmNone, pmHorizontal, pmVertical, pmBoth);
ZERVA_ENUM(TBackImageMode, uint8_t, pbmStretch, pbmTile, pbmCenter);

class TCustomChart : public TCustomAxisPanel {
  ZERVA_CLASS(TCustomChart, TCustomAxisPanel)

  explicit TCustomChart(TComponent* owner);
  ~TCustomChart() override;

  TPanningMode AllowPanning() const { return allow_panning_; }
  void SetAllowPanning(TPanningMode mode) { allow_panning_ = mode; }
  bool AllowZoom() const { return allow_zoom_; }
  void SetAllowZoom(bool value) { allow_zoom_ = value; }
  bool AnimatedZoom() const { return animated_zoom_; }
  void SetAnimatedZoom(bool value) { animated_zoom_ = value; }
  // 1..100.
  int AnimatedZoomSteps() const { return animated_zoom_steps_; }
  void SetAnimatedZoomSteps(int steps);
  TChartPicture* BackImage() const { return back_image_; }
  void SetBackImage(TChartPicture* picture) { back_image_->Assign(picture); }
  bool BackImageInside() const { return back_image_inside_; }
  void SetBackImageInside(bool value) { back_image_inside_ = value; }
  TBackImageMode BackImageMode() const { return back_image_mode_; }
  void SetBackImageMode(TBackImageMode mode) { back_image_mode_ = mode; }
  TChartWall* BackWall() const { return walls_[0]; }
  void SetBackWall(TChartWall* wall) { walls_[0]->Assign(wall); }
  TChartWall* BottomWall() const { return walls_[1]; }
  void SetBottomWall(TChartWall* wall) { walls_[1]->Assign(wall); }
  TChartWall* LeftWall() const { return walls_[2]; }
  void SetLeftWall(TChartWall* wall) { walls_[2]->Assign(wall); }
  TChartTitle* Foot() const { return foot_; }
  void SetFoot(TChartTitle* title) { foot_->Assign(title); }
  TChartGradient* Gradient() const { return gradient_; }
  void SetGradient(TChartGradient* gradient) { gradient_->Assign(gradient); }
  TChartLegend* Legend() const { return legend_; }
  void SetLegend(TChartLegend* legend) { legend_->Assign(legend); }
  // Margins around the chart in percent of its size, 0..50 each.
  int MarginBottom() const { return margins_[0]; }
  void SetMarginBottom(int percent) { set_margin(0, percent); }
  int MarginLeft() const { return margins_[1]; }
  void SetMarginLeft(int percent) { set_margin(1, percent); }
  int MarginRight() const { return margins_[2]; }
  void SetMarginRight(int percent) { set_margin(2, percent); }
  int MarginTop() const { return margins_[3]; }
  void SetMarginTop(int percent) { set_margin(3, percent); }
  bool PrintProportional() const { return print_proportional_; }
  void SetPrintProportional(bool value) { print_proportional_ = value; }
  TChartTitle* Title() const { return title_; }
  void SetTitle(TChartTitle* title) { title_->Assign(title); }

  TNotifyEvent OnAfterDraw;

 protected:
  // Draws the whole chart over the client area.
  void Paint() override;

 private:
  void set_margin(int index, int percent);

  TPanningMode allow_panning_ = pmBoth;
  bool allow_zoom_ = true;
  bool animated_zoom_ = false;
  int animated_zoom_steps_ = 8;
  TChartPicture* back_image_;
  bool back_image_inside_ = false;
  TBackImageMode back_image_mode_ = pbmStretch;
  TChartWall* walls_[3];
  TChartTitle* foot_;
  TChartGradient* gradient_;
  TChartLegend* legend_;
  int margins_[4] = {4, 3, 3, 4};
  bool print_proportional_ = true;
  TChartTitle* title_;
};

class TChart : public TCustomChart {
  ZERVA_CLASS(TChart, TCustomChart)

  explicit TChart(TComponent* owner) : TCustomChart(owner) {}
};
