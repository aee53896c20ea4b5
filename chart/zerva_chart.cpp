/*
 * Ties a chart to the one view that fills its series and keeps the view's life inside the chart's.
 * Activation and loading reach the view through get_view, which makes one when there is none;
 * teardown and the code that lists what the chart rests on read view_ directly and so create
 * nothing. When a view goes away, set_view, view_destroyed or Notification clears the pointer. In
 * streaming, ReadState prepares the view before the properties arrive and Loaded finishes it
 * afterwards.
 */
#include "chart/zerva_chart.h"

#include "chart/chart_view.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/zerva_slice.h"

// Active only passes through to the view, so it is not stored with the chart.
ZERVA_PUBLISHED(TZervaChart,
                Property("Active", &TZervaChart::get_active, &TZervaChart::set_active).Stored(false),
                Property("View", &TZervaChart::get_view, &TZervaChart::set_view))

TMetaClass* ZChartClass() { return TZervaChart::StaticClass(); }

TZervaChart::TZervaChart(TComponent* owner) : TChart(owner) {
  if (!view_) view_ = CreateView();
}

// BeforeDestruction has already freed the view; one is left here only if get_view made another
// since, or if that step did not run.
TZervaChart::~TZervaChart() {
  if (view_) view_->Free();
}

void TZervaChart::BeforeDestruction() {
  // The view goes first, while the chart it fills is whole.
  set_view(nullptr);
  TChart::BeforeDestruction();
}

void TZervaChart::RestsOn(TRestsOn& rests) const {
  TChart::RestsOn(rests);
  if (!view_) return;
  RestsOnComponent(rests, static_cast<const TZervaView*>(view_), ERR_V_INACTIVE);
  // view_ is read directly, as get_view would create a view merely to answer the question. The
  // cube is reached only through a slice.
  const TZervaSlice* slice = view_->get_slice();
  RestsOnComponent(rests, slice, ERR_S_INACTIVE);
  if (slice) RestsOnComponent(rests, slice->get_cube(), ERR_C_INACTIVE);
}

// The activation's code rests on the chart and on what its view shows, in
// whatever activation it brings them, not on the series it replaces.
void TZervaChart::serve_activation(TServedSet& set, const TObject* object) {
  // A chart already being destroyed adds nothing to the set.
  if (TGoingFlag(object).going()) return;
  const auto* chart = static_cast<const TZervaChart*>(object);
  TRestsOn rests(set);
  rests.serve(chart);
  if (!chart->view_) return;
  rests.serve(chart->view_, &RaiseStateError, ERR_V_INACTIVE);
  const TZervaSlice* slice = chart->view_->get_slice();
  rests.serve(slice, &RaiseStateError, ERR_S_INACTIVE);
  if (slice) rests.serve(slice->get_cube(), &RaiseStateError, ERR_C_INACTIVE);
}

TChartView* TZervaChart::CreateView() const { return new TChartView(const_cast<TZervaChart*>(this)); }

TChartView* TZervaChart::get_view() const {
  if (!view_) {
    // What the chart rests on changes.
    TCallOutCheckpoint::NoteChange();
    // view_ is mutable, so even a const getter such as get_active can create the view.
    view_ = CreateView();
  }
  return view_;
}

void TZervaChart::set_view(TChartView* view) {
  if (view) throw EOLAPValueError(ERR_CHART_INT_VIEW);
  if (TChartView* doomed = view_) {
    // Cleared before Free, so that view_destroyed or Notification, called while the view dies, no
    // longer finds it here.
    view_ = nullptr;
    doomed->Free();
  }
}

void TZervaChart::view_destroyed(TChartView* view) {
  // The comparison protects a newer view: a detached one may report its end after get_view has
  // made its successor.
  if (view == view_) view_ = nullptr;
}

void TZervaChart::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && view_ && component == view_) view_ = nullptr;
  TChart::Notification(component, operation);
}

bool TZervaChart::get_active() const { return get_view()->get_active(); }

// The application's call: what naming the series and points calls out to
// may free this chart, which then goes no further.
void TZervaChart::set_active(bool value) {
  // The frame must be declared before the call, so that it covers all of the activation.
  const TServedFrame served(this, &serve_activation);
  get_view()->set_active(value);
}

void TZervaChart::ReadState(TReader* reader) {
  // Called through the base class because TChartView declares the method protected; the view's
  // override still runs. Skipped when the metadata reader has set csReading.
  if (!object_state_.Contains(csReading)) static_cast<TZervaComponent*>(get_view())->InitBeforeReading();
  TChart::ReadState(reader);
}

void TZervaChart::DefineProperties(TFiler* filer) {
  TChart::DefineProperties(filer);
  // A stored HorizontalAxis, for example, is read as View.XAxisSource.
  static const TRenamePropMap renames[] = {{"SrcSeries", "View.SrcSeries"},
                                           {"SingleFact", "View.SourceFactName"},
                                           {"HorizontalAxis", "View.XAxisSource"},
                                           {"VerticalAxis", "View.YAxisSource"},
                                           {"Bad__Prop", nullptr},
                                           {nullptr, nullptr}};
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, renames);
}

void TZervaChart::Loaded() {
  TChart::Loaded();
  TChartView* view = get_view();
  // This tests the union of both states, so a csLoading set only by the metadata reader also takes
  // this branch.
  if (effective_state().Contains(csLoading)) {
    view->rebuild_chart();
    // The metadata reader's loading ends with this call.
    object_state_ >> csLoading;
  } else {
    view->Loaded();
  }
}
