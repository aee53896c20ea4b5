/*
 * Keeps the ordered list of series on a chart, along with its axes, frame and 3D settings, and
 * reads them back from a stream. AddSeries and RemoveSeries change series_ and the series' chart_
 * together, and the other ways of attaching or detaching lead through them. The order of series_
 * matters beyond listing, because a series without its own colour takes one by its index.
 */
#include "platform/chart/custom_axis_panel.h"

#include <algorithm>

#include "platform/chart/chart_error.h"
#include "platform/chart/chart_series.h"
#include "platform/classes/reader.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TCustomAxisPanel)

TCustomAxisPanel::TCustomAxisPanel(TComponent* owner)
    : TCustomControl(owner),
      axes_{new TChartAxis(this), new TChartAxis(this, false, false), new TChartAxis(this, true),
            new TChartAxis(this, true), new TChartAxis(this)},
      back_color_(clTeeColor),
      frame_(new TChartPen(this)),
      view3d_options_(new TView3DOptions(this)) {}

TCustomAxisPanel::~TCustomAxisPanel() {
  // Clears chart_ in any series still attached, so none points at a destroyed panel.
  RemoveAllSeries();
  for (TChartAxis* axis : axes_) axis->Free();
  frame_->Free();
  view3d_options_->Free();
}

void TCustomAxisPanel::BeforeDestruction() {
  RemoveAllSeries();
  TCustomControl::BeforeDestruction();
}

void TCustomAxisPanel::RestsOn(TRestsOn& rests) const {
  rests.serve(this);
  // Serves each series directly; calling its RestsOn would come back here and never end.
  for (const TChartSeries* series : series_) rests.serve(series);
}

TChartSeries* TCustomAxisPanel::GetSeries(int index) const {
  if (index < 0 || index >= SeriesCount()) throw EListError(SListIndexError, {index});
  return series_[static_cast<size_t>(index)];
}

int TCustomAxisPanel::SeriesIndex(const TChartSeries* series) const {
  const auto it = std::find(series_.begin(), series_.end(), series);
  return it == series_.end() ? -1 : static_cast<int>(it - series_.begin());
}

void TCustomAxisPanel::AddSeries(TChartSeries* series) {
  if (!series || series->chart_ == this) return;
  // Leaving the old chart first keeps a series in one list at a time.
  if (series->chart_) series->chart_->RemoveSeries(series);
  // What the chart and the series rest on changes.
  TCallOutCheckpoint::NoteChange();
  series_.push_back(series);
  series->chart_ = this;
}

void TCustomAxisPanel::RemoveSeries(TChartSeries* series) {
  if (!series || series->chart_ != this) return;
  TCallOutCheckpoint::NoteChange();
  std::erase(series_, series);
  series->detach();
}

void TCustomAxisPanel::RemoveAllSeries() {
  while (!series_.empty()) RemoveSeries(series_.back());
}

// Freeing a series detaches it, which shortens series_ and lets the loop end.
void TCustomAxisPanel::FreeAllSeries() {
  while (!series_.empty()) series_.back()->Free();
}

void TCustomAxisPanel::GetChildren(const TGetChildProc& proc, TComponent* root) {
  TCustomControl::GetChildren(proc, root);
  // A copy: a callback may attach or detach series.
  const std::vector<TChartSeries*> series = series_;
  for (TChartSeries* s : series)
    if (s->Owner() == root) proc(s);
}

// The stream holds the properties first and then the child components, each list closed by its own
// end mark, so the two loops must stay in this order.
void TCustomAxisPanel::ReadState(TReader* reader) {
  while (!reader->EndOfList()) reader->ReadProperty(this);
  reader->ReadListEnd();
  TComponent* const saved_owner = reader->Owner();
  TComponent* const saved_parent = reader->Parent();
  TComponent* owner = GetChildOwner();
  // Children need an owner: the reader's root stands in when GetChildOwner gives none, and the
  // panel itself when there is no root.
  if (!owner) owner = reader->Root() ? reader->Root() : this;
  reader->SetOwner(owner);
  reader->SetParent(GetChildParent());
  try {
    while (!reader->EndOfList()) {
      const int64_t at = reader->Position();
      TFilerFlags flags;
      int child_pos = -1;
      reader->ReadPrefix(flags, child_pos);
      const AnsiString class_name = reader->ReadStr();
      // The prefix and class name were only read ahead. Going back lets ReadComponent read the
      // child from its start, after the class test below has refused anything that is not a
      // series.
      reader->SetPosition(at);
      if (!FindSeriesClass(class_name)) throw EClassNotFound(SClassNotFound, {class_name});
      reader->ReadComponent(nullptr);
    }
    reader->ReadListEnd();
  } catch (...) {
    // The reader goes on being used by its caller, so its owner and parent are put back on failure
    // as well as on success.
    reader->SetOwner(saved_owner);
    reader->SetParent(saved_parent);
    throw;
  }
  reader->SetOwner(saved_owner);
  reader->SetParent(saved_parent);
}

void TCustomAxisPanel::SetChildOrder(TComponent* child, int order) {
  auto* series = dynamic_cast<TChartSeries*>(child);
  const int at = SeriesIndex(series);
  if (at < 0) return;
  // A place outside the list moves to the nearest end: with three series, 9 becomes 2.
  order = std::clamp(order, 0, SeriesCount() - 1);
  // Erasing first makes order the final index: moving A to 2 in A, B, C leaves B, C and then gives
  // B, C, A.
  series_.erase(series_.begin() + at);
  series_.insert(series_.begin() + order, series);
}

void TCustomAxisPanel::SetChart3DPercent(int percent) {
  // As in the two setters below, the check comes first, so a refused value changes nothing.
  chart_detail::CheckRange("3D percent", percent, 0, 100);
  chart3d_percent_ = percent;
}

void TCustomAxisPanel::SetMaxPointsPerPage(int count) {
  chart_detail::CheckRange("Points per page", count, 0, 1000000);
  max_points_per_page_ = count;
}

void TCustomAxisPanel::SetPage(int page) {
  chart_detail::CheckRange("Page", page, 1, 1000000);
  page_ = page;
}
