// TCustomAxisPanel: the part of a chart that holds its series and axes.
//
// The panel lists its series in the order they were attached (series decide
// their own ownership; see chart_series.h) and owns its five axes; freeing
// the panel detaches its series without freeing them. Its 3D settings, page
// settings and frame are stored values; drawing is flat.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/chart/chart_axis.h"
#include "platform/chart/chart_color.h"
#include "platform/chart/view3d_options.h"
#include "platform/controls/custom_control.h"

class TChartSeries;

class TCustomAxisPanel : public TCustomControl {
  ZERVA_CLASS(TCustomAxisPanel, TCustomControl)

  explicit TCustomAxisPanel(TComponent* owner);
  ~TCustomAxisPanel() override;
  void BeforeDestruction() override;
  // The panel's code (drawing above all) works through its series.
  void RestsOn(TRestsOn& rests) const override;

  // ---- series ----
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // EListError outside 0..SeriesCount()-1.
  TChartSeries* GetSeries(int index) const;
  // The series' place in the list, or -1.
  int SeriesIndex(const TChartSeries* series) const;
  // Attaches series at the end (series->SetParentChart(this)).
  void AddSeries(TChartSeries* series);
  // Detaches series when it is on this chart.
  void RemoveSeries(TChartSeries* series);
  // Detaches every series, last first.
  void RemoveAllSeries();
  // Frees every series on the chart, whoever owns it.
  void FreeAllSeries();

  // ---- axes (owned) ----
  TChartAxis* BottomAxis() const { return axes_[0]; }
  TChartAxis* DepthAxis() const { return axes_[1]; }
  TChartAxis* LeftAxis() const { return axes_[2]; }
  TChartAxis* RightAxis() const { return axes_[3]; }
  TChartAxis* TopAxis() const { return axes_[4]; }
  void SetBottomAxis(TChartAxis* axis) { axes_[0]->Assign(axis); }
  void SetDepthAxis(TChartAxis* axis) { axes_[1]->Assign(axis); }
  void SetLeftAxis(TChartAxis* axis) { axes_[2]->Assign(axis); }
  void SetRightAxis(TChartAxis* axis) { axes_[3]->Assign(axis); }
  void SetTopAxis(TChartAxis* axis) { axes_[4]->Assign(axis); }

  // ---- stored settings ----
  bool AxisVisible() const { return axis_visible_; }
  void SetAxisVisible(bool value) { axis_visible_ = value; }
  int32_t BackColor() const { return back_color_; }
  void SetBackColor(int32_t color) { back_color_ = color; }
  // 0..100.
  int Chart3DPercent() const { return chart3d_percent_; }
  void SetChart3DPercent(int percent);
  bool ClipPoints() const { return clip_points_; }
  void SetClipPoints(bool value) { clip_points_ = value; }
  TChartPen* Frame() const { return frame_; }
  void SetFrame(TChartPen* pen) { frame_->Assign(pen); }
  // 0 (all points on one page) .. 1000000.
  int MaxPointsPerPage() const { return max_points_per_page_; }
  void SetMaxPointsPerPage(int count);
  bool Monochrome() const { return monochrome_; }
  void SetMonochrome(bool value) { monochrome_ = value; }
  // 1-based, 1..1000000.
  int Page() const { return page_; }
  void SetPage(int page);
  bool ScaleLastPage() const { return scale_last_page_; }
  void SetScaleLastPage(bool value) { scale_last_page_ = value; }
  bool View3D() const { return view3d_; }
  void SetView3D(bool value) { view3d_ = value; }
  TView3DOptions* View3DOptions() const { return view3d_options_; }
  void SetView3DOptions(TView3DOptions* options) { view3d_options_->Assign(options); }
  bool View3DWalls() const { return view3d_walls_; }
  void SetView3DWalls(bool value) { view3d_walls_ = value; }

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  // Reads the panel as TReader::ReadData does, but a child must name a
  // registered series class: anything else is EClassNotFound before it is
  // made.
  void ReadState(TReader* reader) override;

 protected:
  void SetChildOrder(TComponent* child, int order) override;

 private:
  friend class TChartSeries;

  std::vector<TChartSeries*> series_;
  TChartAxis* axes_[5];
  bool axis_visible_ = true;
  int32_t back_color_;
  int chart3d_percent_ = 15;
  bool clip_points_ = true;
  TChartPen* frame_;
  int max_points_per_page_ = 0;
  bool monochrome_ = false;
  int page_ = 1;
  bool scale_last_page_ = true;
  bool view3d_ = true;
  TView3DOptions* view3d_options_;
  bool view3d_walls_ = true;
};
