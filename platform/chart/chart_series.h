// TChartSeries: the base of every series a chart shows, its points and the
// helpers that make series by class.
//
// A series is a component: its owner frees it, and it shows on at most one
// chart, its parent chart, which lists its series in the order they were
// attached. Attaching moves a series to the end of the new chart's list;
// freeing either side detaches them. A series streams as a child of its
// chart when the chart's root owns it.
//
// Points: each has an X and a Y value, a label, a colour (clTeeColor: the
// series' colour) and may be null, a place holder that keeps its label and
// draws nothing. AddY puts the value on Y and the point's index on X, AddX
// the other way round; a series whose values run along X (horizontal bars)
// says so with YMandatory. Some series keep a second coordinate per point
// (bubble radius, Gantt end, arrow end) in X1/Y1. Settings (Assign, clones)
// are the published, non-event properties; points are not settings.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/chart/chart_color.h"
#include "platform/chart/series_marks.h"
#include "platform/classes/component.h"

class TCustomAxisPanel;
class TChartSeries;
class TChartDrawContext;

// The area a series covers in axis units; empty until something is included.
struct TSeriesExtent {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  bool Empty = true;
  void Include(double x, double y);
  void Include(const TSeriesExtent& other);
};

using TSeriesOnGetMarkText = TClosure<void(TChartSeries* sender, int value_index, AnsiString& mark_text)>;

struct TChartValuePoint {
  double X = 0;
  double Y = 0;
  double X1 = 0;
  double Y1 = 0;
  AnsiString Label;
  int32_t Color = clTeeColor;
  bool Null = false;
};

class TChartSeries : public TComponent {
  ZERVA_CLASS(TChartSeries, TComponent)

  explicit TChartSeries(TComponent* owner);
  ~TChartSeries() override;
  void BeforeDestruction() override;
  // A series is drawn by its chart's code, which works through the chart
  // and its other series.
  void RestsOn(TRestsOn& rests) const override;

  // Settings of another series (see above); EConvertError for other sources.
  void Assign(TPersistent* source) override;

  // ---- chart ----
  TCustomAxisPanel* ParentChart() const { return chart_; }
  // Detaches from the current chart, then attaches at the end of chart's
  // list (null: no chart). The same chart again changes nothing.
  void SetParentChart(TCustomAxisPanel* chart);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // A chart becomes the parent chart; any other parent is ignored.
  void SetParentComponent(TComponent* parent) override;

  // ---- settings ----
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  // Each point drawn in its own palette colour.
  bool ColorEachPoint() const { return color_each_point_; }
  void SetColorEachPoint(bool value) { color_each_point_ = value; }
  bool stores_color_each_point() const { return color_each_point_ != default_color_each_point_; }
  TSeriesMarks* Marks() const { return marks_; }
  void SetMarks(TSeriesMarks* marks) { marks_->Assign(marks); }
  // clTeeColor: the palette colour of the series' place in its chart.
  int32_t SeriesColor() const { return color_; }
  void SetSeriesColor(int32_t color) { color_ = color; }
  bool ShowInLegend() const { return show_in_legend_; }
  void SetShowInLegend(bool value) { show_in_legend_ = value; }
  // Format of the values in marks and legends (FormatFloat).
  const AnsiString& ValueFormat() const { return value_format_; }
  void SetValueFormat(const AnsiString& format) { value_format_ = format; }
  bool stores_value_format() const { return value_format_ != kDefaultValueFormat; }
  static constexpr const char* kDefaultValueFormat = "#,##0.###";
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }
  // The title, or the name when there is no title.
  AnsiString LegendTitle() const;
  // The colour the series is drawn in.
  int32_t Color() const;

  TNotifyEvent OnAfterDrawValues;
  TNotifyEvent OnBeforeDrawValues;
  TNotifyEvent OnClick;
  TSeriesOnGetMarkText OnGetMarkText;

  // ---- points ----
  int Count() const { return static_cast<int>(points_.size()); }
  // Each adds one point and answers its index.
  int AddXY(double x, double y, const AnsiString& label = AnsiString(), int32_t color = clTeeColor);
  int AddX(double x, const AnsiString& label = AnsiString(), int32_t color = clTeeColor);
  int AddY(double y, const AnsiString& label = AnsiString(), int32_t color = clTeeColor);
  // A null point at the next index, with a label only.
  int AddNull(const AnsiString& label = AnsiString());
  // EListError outside 0..Count()-1.
  void Delete(int index);
  void Clear() { points_.clear(); }
  const TChartValuePoint& Point(int index) const;
  double XValue(int index) const { return Point(index).X; }
  double YValue(int index) const { return Point(index).Y; }
  const AnsiString& Label(int index) const { return Point(index).Label; }
  bool IsNull(int index) const { return Point(index).Null; }
  // The value drawn: Y, or X for a series whose values run along X.
  double MandatoryValue(int index) const { return YMandatory() ? YValue(index) : XValue(index); }
  // The colour point index is drawn in: its own, else the palette's when
  // ColorEachPoint, else the series colour.
  int32_t ValueColor(int index) const;
  // The text of the point's mark in the marks' style, through OnGetMarkText.
  AnsiString MarkText(int index) const;
  virtual bool YMandatory() const { return true; }

  // ---- drawing ----
  // Whether the series is drawn against the axes (a pie is not).
  virtual bool UsesAxes() const { return true; }
  // The area the series' non-null points cover (base: their X and Y).
  virtual void CalcExtent(TSeriesExtent& extent) const;
  // Draws the points into context's plot area; base: nothing.
  virtual void DrawValues(TChartDrawContext& context);

 protected:
  int add_point(const TChartValuePoint& point);
  // For classes that colour each point unless told otherwise.
  void colour_each_point_by_default() { color_each_point_ = default_color_each_point_ = true; }

 private:
  friend class TCustomAxisPanel;
  void detach() { chart_ = nullptr; }

  TCustomAxisPanel* chart_ = nullptr;
  bool active_ = true;
  bool color_each_point_ = false;
  bool default_color_each_point_ = false;
  TSeriesMarks* marks_;
  int32_t color_ = clTeeColor;
  bool show_in_legend_ = true;
  AnsiString title_;
  AnsiString value_format_ = kDefaultValueFormat;
  std::vector<TChartValuePoint> points_;
};

// A new series of series' class with its settings and owner, on its chart;
// unnamed, without points. EChartException for null.
TChartSeries* CloneChartSeries(TChartSeries* series);
// The registered class of that name when it is a series class that can be
// made, else null (a stored series type must not make anything else).
TMetaClass* FindSeriesClass(const AnsiString& name);
// A new series of the class FindSeriesClass finds, owned by owner;
// EClassNotFound "Class %s not found" when it finds none.
TChartSeries* CreateChartSeries(const AnsiString& class_name, TComponent* owner);
