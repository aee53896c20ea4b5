// TChartView: the view of a chart component. It turns the view's axes and
// facts into series and points of its owner chart and rebuilds them whenever
// the view changes.
//
// Three roles say what the chart shows: X what runs along its horizontal
// axis, Y what runs along its vertical axis, Z what splits the data into
// series (ca_vertical / ca_horizontal: an axis of the view, ca_fact: the
// facts). Exactly one of X and Y holds ca_fact and the other an axis; no two
// roles hold the same axis. Each axis of the view shows one dimension and
// no totals.
//
// The view owns the template series it made itself, the copies of the
// template it makes for one picture (freed at every rebuild) and its fact
// collection; it references the template series it was given and the
// series of its facts. It is a sub-component of its chart, which owns it.
// Main thread only.
#pragma once

#include <vector>

#include "chart/chart_fact.h"
#include "components/foundation/weak_reference.h"
#include "components/foundation/zerva_enums.h"
#include "components/views/zerva_view.h"

class TChartSeries;
class TCustomChart;
class TChartView;

// Keeps what older streams stored for a chart view until its loading ends:
// the facts with their series ("DepthFacts") and the source fact's name.
class TLoadingChartData : public TLoadingViewData {
 public:
  explicit TLoadingChartData(TChartView* view);
  ~TLoadingChartData() override;

  void read_depth_facts(TReader* reader);
  void set_source_fact_name(const AnsiString& name) { source_fact_name_ = name; }
  // The view's own fixes, then the depth facts' series go to the view's
  // facts of the same names (made when missing) and the source fact is set
  // by name (EOLAPFieldError 38 for an unknown one).
  void FixComponent() override;

 private:
  TChartView* chart_view_;
  TChartFacts* depth_facts_ = nullptr;
  AnsiString source_fact_name_;
};

class TChartView : public TZervaView {
  ZERVA_CLASS(TChartView, TZervaView)

  // owner: the chart (a TCustomChart) the view fills.
  explicit TChartView(TComponent* owner);
  ~TChartView() override;
  void BeforeDestruction() override;

  // Role 0 X, 1 Y, 2 Z; another index reads ca_none and writes nothing.
  TChartAxisSource get_axis(int index) const;
  void set_axis(int index, TChartAxisSource source);
  using TZervaView::get_axis;
  using TZervaView::set_axis;
  TChartAxisSource get_x_source() const { return roles_[0]; }
  void set_x_source(TChartAxisSource s) { set_axis(0, s); }
  TChartAxisSource get_y_source() const { return roles_[1]; }
  void set_y_source(TChartAxisSource s) { set_axis(1, s); }
  TChartAxisSource get_z_source() const { return roles_[2]; }
  void set_z_source(TChartAxisSource s) { set_axis(2, s); }

  TChartFacts* get_facts() const { return static_cast<TChartFacts*>(TZervaView::get_facts()); }
  void set_facts(TChartFacts* facts) { get_facts()->Assign(facts); }
  // The view dimension at index on the horizontal axis for ca_horizontal,
  // otherwise on the vertical one.
  TViewDim* get_dim(TChartAxisSource source, int index);

  // The fact whose values the chart shows when the facts form no series;
  // null once it is no longer one of the view's facts.
  TChartFact* get_source_fact() const;
  // EOLAPComponentError 1346 for a fact of another view (EOLAPFieldError 40
  // for an unbound one); rebuilds.
  void set_source_fact(TChartFact* fact);
  // The source fact, else the first visible fact, which becomes the source.
  TChartFact* source_fact();

  TChartSeries* get_src_series() const { return src_series_; }
  // A former template the view made is freed; rebuilds.
  void set_src_series(TChartSeries* series);

  // The chart that shows the view: its owner.
  TComponent* get_client() override { return Owner(); }
  TCustomChart* chart() const;

  // Rebuilds series and points, unless a rebuild is running, the view or a
  // parent is loading, or the view has no owner.
  void rebuild_chart();
  void BeginUpdate() { ++updating_; }
  // Ends a batch: at zero, rebuilds; below zero, stays at zero.
  void EndUpdate();
  // Each used axis shows one dimension; unused ones none; no totals.
  void update_axis_size();
  // Whether every fact series is on the chart (when the template is unset or
  // on it); with raise EOLAPStateError 1343 naming the first that is not.
  bool check_series_chart(bool raise);

  TChartSeries* create_default_series();
  TChartSeries* get_series_copy(TChartSeries* series);
  void drop_created_series();
  // Frees the copies, then every series left on the chart.
  void delete_all_series();

 protected:
  void DefineProperties(TFiler* filer) override;
  // The view's resets, and the default roles: a stream holds only roles
  // that differ from them.
  void InitBeforeReading() override;
  // Series that go away leave the view, also while it is being destroyed.
  void Notification(TComponent* component, TOperation operation) override;
  void loaded() override;
  TLoadingData* CreateLoadingData() override;
  TViewFacts* CreateFacts() override;
  void activate() override;

 private:
  friend class TLoadingChartData;
  // The listener on the view's own chain.
  void on_view_change(TObject* sender, unsigned flags);
  // One build; false when the application's code it called closed or
  // reopened the view meanwhile (the view stands).
  bool build_chart();
  // The series and their points, over the view active as it is now.
  void build_series(TViewDim* category_dim, const int (&widths)[2]);
  void init_axis_caption(TViewDim* dim);
  void build_dim_series(TViewDim* dim, std::vector<TChartSeries*>& list);
  void build_facts_series();
  void init_facts_series(std::vector<TChartFact*>& list);
  void fill_series(TViewDim* dim, const std::vector<TChartSeries*>& series,
                   const std::vector<TChartFact*>& facts);
  int series_count();

  WRefPassive::TWeakRefBase<TChartFact> source_fact_;
  TChartSeries* src_series_ = nullptr;
  std::vector<TChartSeries*> copies_;
  int updating_ = 0;
  TChartAxisSource roles_[3] = {ca_horizontal, ca_fact, ca_vertical};
  notify_listener_t listener_;
};
