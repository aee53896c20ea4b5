// TZervaChart: the chart component that shows a cube view. It is a chart
// that owns exactly one TChartView, published as View, which fills the
// chart's series. The view is prepared before and finished after the chart's
// properties are read, and properties that older versions stored on the
// chart itself are read into the view.
//
// The chart owns its view; between set_view(nullptr) and the next access it
// has none, and the next access makes a new one. Main thread only.
#pragma once

#include "platform/chart/custom_chart.h"

class TChartView;

class TZervaChart : public TChart {
  ZERVA_CLASS(TZervaChart, TChart)

  explicit TZervaChart(TComponent* owner);
  ~TZervaChart() override;
  void BeforeDestruction() override;
  // The chart's code works through its series and what fills them: its
  // view, slice and cube, in their activation.
  void RestsOn(TRestsOn& rests) const override;

  // A new view owned by this chart.
  TChartView* CreateView() const;
  // The view, made first when there is none.
  TChartView* get_view() const;
  // Only null: frees the view. Anything else raises EOLAPValueError 1344
  // and keeps the view.
  void set_view(TChartView* view);
  // Whether the view is active; both make the view first when missing.
  bool get_active() const;
  void set_active(bool value);

  // The metadata reader's state flags; the effective state is their union
  // with the component state.
  TComponentState object_state() const { return object_state_; }
  void set_object_state(TComponentState state) { object_state_ = state; }
  TComponentState effective_state() const { return object_state_ + ComponentState(); }

  void ReadState(TReader* reader) override;
  void Loaded() override;
  // The view's destructor tells its chart.
  void view_destroyed(TChartView* view);

 protected:
  void DefineProperties(TFiler* filer) override;
  // A view destroyed with delete leaves the chart as one freed does.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  static void serve_activation(TServedSet& set, const TObject* chart);
  mutable TChartView* view_ = nullptr;
  TComponentState object_state_;
};

// The class of the chart component.
TMetaClass* ZChartClass();
