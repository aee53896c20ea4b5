/*
 * Stores a series' points and derives from them the colours, mark texts and extent used to draw
 * it, and makes new series from a class name or an existing series. Points sit in one vector that
 * grows through add_point, and access by index goes through Point, which checks the range. The
 * link to a chart is kept on both sides, here as chart_ and there as a list entry, so
 * SetParentChart leaves both changes to the chart's AddSeries and RemoveSeries.
 */
#include "platform/chart/chart_series.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart_classes.h"
#include "platform/chart/chart_error.h"
#include "platform/chart/chart_persistent.h"
#include "platform/chart/custom_axis_panel.h"
#include "platform/classes/class_registry.h"
#include "platform/graphics/color_ident.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/sys_const.h"

// ColorEachPoint has no fixed default because a derived class can turn it on through
// colour_each_point_by_default; whether it is stored depends on the default held in the object.
ZERVA_PUBLISHED(TChartSeries,
  Property("Active", &TChartSeries::Active, &TChartSeries::SetActive).Default(true),
  Property("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint)
      .Stored(&TChartSeries::stores_color_each_point),
  Property("Marks", &TChartSeries::Marks, &TChartSeries::SetMarks),
  Property("SeriesColor", &TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor).Type(TColorNumberTypeInfo()).Default(clTeeColor),
  Property("ShowInLegend", &TChartSeries::ShowInLegend, &TChartSeries::SetShowInLegend).Default(true),
  Property("Title", &TChartSeries::Title, &TChartSeries::SetTitle),
  Property("ValueFormat", &TChartSeries::ValueFormat, &TChartSeries::SetValueFormat)
      .Stored(&TChartSeries::stores_value_format),
  Property("OnAfterDrawValues", &TChartSeries::OnAfterDrawValues),
  Property("OnBeforeDrawValues", &TChartSeries::OnBeforeDrawValues),
  Property("OnClick", &TChartSeries::OnClick),
  Property("OnGetMarkText", &TChartSeries::OnGetMarkText))

void TSeriesExtent::Include(double x, double y) {
  // A pair with a NaN or an infinity in either place is dropped whole, so a bad X also keeps its Y
  // out of the extent.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  // The first pair replaces the initial zeros: (5, 7) gives 5..5 and 7..7, not 0..5 and 0..7.
  if (Empty) {
    MinX = MaxX = x;
    MinY = MaxY = y;
    Empty = false;
    return;
  }
  MinX = std::min(MinX, x);
  MaxX = std::max(MaxX, x);
  MinY = std::min(MinY, y);
  MaxY = std::max(MaxY, y);
}

void TSeriesExtent::Include(const TSeriesExtent& other) {
  // An empty extent still holds zeros, which would otherwise be merged as the point (0, 0).
  if (other.Empty) return;
  Include(other.MinX, other.MinY);
  Include(other.MaxX, other.MaxY);
}

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner), marks_(new TSeriesMarks(this)) {}

TChartSeries::~TChartSeries() {
  // Returns at once when BeforeDestruction has already detached the series; otherwise it keeps the
  // chart's list from holding a dead pointer.
  SetParentChart(nullptr);
  marks_->Free();
}

void TChartSeries::BeforeDestruction() {
  SetParentChart(nullptr);
  TComponent::BeforeDestruction();
}

void TChartSeries::RestsOn(TRestsOn& rests) const {
  rests.serve(this);
  // The chart serves itself and each series in its list, so an attached series also reports its
  // neighbours.
  if (chart_) chart_->RestsOn(rests);
}

void TChartSeries::Assign(TPersistent* source) {
  if (auto* series = dynamic_cast<TChartSeries*>(source)) {
    AssignPublished(this, series);
    return;
  }
  TComponent::Assign(source);
}

void TChartSeries::SetParentChart(TCustomAxisPanel* chart) {
  if (chart == chart_) return;
  // RemoveSeries clears chart_, so AddSeries then meets an unattached series.
  if (chart_) chart_->RemoveSeries(this);
  if (chart) chart->AddSeries(this);
}

TComponent* TChartSeries::GetParentComponent() const { return chart_; }

void TChartSeries::SetParentComponent(TComponent* parent) {
  // The cast also gives null for a null parent, so this call cannot detach a series;
  // SetParentChart(nullptr) does that.
  if (auto* chart = dynamic_cast<TCustomAxisPanel*>(parent)) SetParentChart(chart);
}

AnsiString TChartSeries::LegendTitle() const { return title_.empty() ? Name() : title_; }

int32_t TChartSeries::Color() const {
  if (color_ != clTeeColor) return color_;
  // The palette place follows the position in the chart's list, so removing or reordering series
  // can change this colour. Without a chart it is place 0.
  return GetDefaultColor(chart_ ? chart_->SeriesIndex(this) : 0);
}

int TChartSeries::add_point(const TChartValuePoint& point) {
  points_.push_back(point);
  return Count() - 1;
}

int TChartSeries::AddXY(double x, double y, const AnsiString& label, int32_t color) {
  return add_point({.X = x, .Y = y, .Label = label, .Color = color});
}

// Count() is read before the point is added, so it equals the new index: with two points present,
// AddX(7) stores X 7 and Y 2 and answers 2.
int TChartSeries::AddX(double x, const AnsiString& label, int32_t color) { return AddXY(x, Count(), label, color); }

int TChartSeries::AddY(double y, const AnsiString& label, int32_t color) { return AddXY(Count(), y, label, color); }

int TChartSeries::AddNull(const AnsiString& label) {
  const double at = Count();
  // The index goes on the axis that does not carry values, and the value itself is 0.
  return add_point({.X = YMandatory() ? at : 0, .Y = YMandatory() ? 0 : at, .Label = label, .Null = true});
}

void TChartSeries::Delete(int index) {
  // Called only for its range check, which must throw before erase is given a bad iterator.
  Point(index);
  // Later points move down one index but keep the X and Y they were added with.
  points_.erase(points_.begin() + index);
}

const TChartValuePoint& TChartSeries::Point(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
  return points_[static_cast<size_t>(index)];
}

int32_t TChartSeries::ValueColor(int index) const {
  const int32_t own = Point(index).Color;
  if (own != clTeeColor) return own;
  return color_each_point_ ? GetDefaultColor(index) : Color();
}

AnsiString TChartSeries::MarkText(int index) const {
  const TChartValuePoint& p = Point(index);
  const double value = MandatoryValue(index);
  // Absolute values are summed, so negative values count by size: 30 and -10 total 40 and show as
  // 75% and 25%.
  double total = 0;
  for (const TChartValuePoint& q : points_)
    if (!q.Null) total += std::fabs(YMandatory() ? q.Y : q.X);
  // A total of 0 gives 0% instead of a division by zero.
  const AnsiString percent = FormatFloat("##0.##", total == 0 ? 0 : std::fabs(value) * 100 / total) + "%";
  const AnsiString shown = FormatFloat(value_format_, value);
  AnsiString text;
  switch (marks_->Style()) {
    case smsValue: text = shown; break;
    case smsPercent: text = percent; break;
    case smsLabel: text = p.Label.empty() ? shown : p.Label; break;
    case smsLabelPercent: text = p.Label + " " + percent; break;
    case smsLabelValue: text = p.Label + " " + shown; break;
    case smsLegend: text = p.Label; break;
    case smsPercentTotal: text = percent + " of " + FormatFloat(value_format_, total); break;
    case smsLabelPercentTotal: text = p.Label + " " + percent + " of " + FormatFloat(value_format_, total); break;
    case smsXValue: text = FormatFloat(value_format_, p.X); break;
  }
  // Runs last and passes text by reference, so a handler sees the finished text and can replace
  // it.
  if (OnGetMarkText) OnGetMarkText(const_cast<TChartSeries*>(this), index, text);
  return text;
}

// Null points are left out because the 0 that AddNull stores as their value would stretch the
// extent.
void TChartSeries::CalcExtent(TSeriesExtent& extent) const {
  for (const TChartValuePoint& p : points_)
    if (!p.Null) extent.Include(p.X, p.Y);
}

void TChartSeries::DrawValues(TChartDrawContext&) {}

TChartSeries* CloneChartSeries(TChartSeries* series) {
  if (!series) throw EChartException("No series to clone");
  // Holds the clone until it is fully set up, so an exception in Assign or SetParentChart frees
  // it.
  TOwnedPtr<TObject> made(series->ClassType()->CreateInstance(series->Owner()));
  auto* clone = dynamic_cast<TChartSeries*>(made.get());
  if (!clone) throw EChartException("Series class %s cannot be cloned", {series->ClassName()});
  clone->Assign(series);
  clone->SetParentChart(series->ParentChart());
  made.release();
  return clone;
}

TMetaClass* FindSeriesClass(const AnsiString& name) {
  RegisterChartClasses();
  TMetaClass* cls = GetClass(name);
  // A class that is no series or cannot be created answers null like an unknown name, so callers
  // need only one test.
  if (!cls || !cls->InheritsFrom(TChartSeries::StaticClass()) || !cls->CanCreate()) return nullptr;
  return cls;
}

TChartSeries* CreateChartSeries(const AnsiString& class_name, TComponent* owner) {
  TMetaClass* cls = FindSeriesClass(class_name);
  if (!cls) throw EClassNotFound(SClassNotFound, {class_name});
  TOwnedPtr<TObject> made(cls->CreateInstance(owner));
  auto* series = dynamic_cast<TChartSeries*>(made.get());
  if (!series) throw EClassNotFound(SClassNotFound, {class_name});
  made.release();
  return series;
}
