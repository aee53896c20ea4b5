// TZervaView: the table a slice's axes span. It owns the engine view built
// over its slice's engine slice, its view dimensions and facts and its two
// view axes; its parent node is a slice and listeners on its chain (grid,
// chart link) redraw on its change bits.
//
// Every group of changes is bracketed so listeners receive one combined
// notification. Design flags (transposed, descending, no totals, no grand
// totals) set while inactive reach the engine view at activation. The view
// owns its axes, dimensions, facts and engine holder, not its slice. Main
// thread only.
#pragma once

#include <climits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "components/foundation/action_working.h"
#include "components/foundation/loading_data.h"
#include "components/foundation/node_component.h"
#include "components/views/view_axis.h"
#include "components/views/view_dims.h"
#include "components/views/view_facts.h"
#include "platform/classes/held.h"
#include "components/views/zerva_slice.h"
#include "engine/views/view.h"
#include "support/pvarn/smart_ptr.h"

class TZervaStylesheet;

class TLoadingViewData;

class TZervaView : public TNodeComponent, public TSliceChangeTarget {
  ZERVA_CLASS(TZervaView, TNodeComponent)
  friend std::vector<bool> used_facts(TZervaSlice* slice, const KVOLAP::FactsRegistry& registry, int* views);

  // The engine view of an active view.
  struct ViewPtr {
    explicit ViewPtr(KVOLAP::View* v) : view(v) {}
    PTDirectSmartPtr<KVOLAP::View> view;
  };

  explicit TZervaView(TComponent* owner);
  ~TZervaView() override;
  // The view, its slice and its cube.
  void RestsOn(TRestsOn& rests) const override;

  TZervaSlice* get_slice() const;
  void set_slice(TZervaSlice* slice) { set_parent_node(slice); }
  // EOLAPStateError 241 without a slice.
  TZervaSlice* EnsureSlice() const;

  bool get_active() const { return holder_ != nullptr; }
  // A number of the current activation, 0 while inactive.
  unsigned long activation() const { return holder_ ? activations_ : 0; }
  void set_active(bool value);
  // Activates the view again over its rebuilt slice, as it was before the
  // rebuild deactivated it.
  virtual void reactivate() { set_active(true); }
  // 245 (active required) or 247 with raise.
  bool check_active_state(bool required, bool raise) const;
  ViewPtr* view(bool raise) const;
  KVOLAP::View& engine() const { return *view(true)->view; }

  TViewDims* get_dims() const;
  void set_dims(TViewDims* dims) { get_dims()->Assign(dims); }
  TViewFacts* get_facts() const;
  void set_facts(TViewFacts* facts) { get_facts()->Assign(facts); }
  TViewDims* dims_if_any() const { return dims_.get(); }
  TViewFacts* facts_if_any() const { return facts_.get(); }
  // EOLAPValueError 26 for an axis other than vertical and horizontal.
  TViewAxis* get_axis(TDimAxis axis) const;
  void set_axis(TDimAxis axis, TViewAxis* value) { get_axis(axis)->Assign(value); }
  TViewAxis* get_vertical_axis() const { return axes_[0].get(); }
  void set_vertical_axis(TViewAxis* value) { set_axis(da_vertical, value); }
  TViewAxis* get_horizontal_axis() const { return axes_[1].get(); }
  void set_horizontal_axis(TViewAxis* value) { set_axis(da_horizontal, value); }
  void SetDrillDownLevels(int horizontal, int vertical);

  // 0 transposed, 1 descending, 2 no totals, 3 no grand totals.
  bool get_design_flag(int index) const;
  void set_design_flag(int index, bool value);
  bool get_transposed() const { return get_design_flag(0); }
  void set_transposed(bool v) { set_design_flag(0, v); }
  bool get_descending() const { return get_design_flag(1); }
  void set_descending(bool v) { set_design_flag(1, v); }
  bool get_no_totals() const { return get_design_flag(2); }
  void set_no_totals(bool v) { set_design_flag(2, v); }
  bool get_no_grand_totals() const { return get_design_flag(3); }
  void set_no_grand_totals(bool v) { set_design_flag(3, v); }

  AnsiString get_null_value_string() const { return null_text_; }
  void set_null_value_string(const AnsiString& value);
  bool get_activate_on_start() const { return activate_on_start_; }
  void set_activate_on_start(bool value) { activate_on_start_ = value; }

  // Dimension flags: 1 descending, 2 no totals.
  unsigned GetDimFlags(TViewDim* dim) const;
  unsigned SetDimFlags(TViewDim* dim, unsigned flags);
  unsigned SetDimFlags(TViewDim* dim, unsigned flags, bool on);
  void update_dim_flags(bool notify);
  void update_view_flags();
  void update_maxlevel();

  // The stylesheet of facts without their own; null: the built-in one. The
  // view references it and hears its changes and its destruction.
  TZervaStylesheet* get_stylesheet() const { return stylesheet_; }
  void set_stylesheet(TZervaStylesheet* sheet);
  // Every view fact drops its cached style (inside one bracket), then 0x100.
  void invalidate_stylecaches();

  // Orders the members of `axis` (da_vertical: the rows, da_horizontal: the
  // columns) by the fact's values in one section of the other axis:
  // `section` is a position along that axis (a column when rows are sorted,
  // a row when columns are). Members are sorted level by level among their
  // siblings, ascending, values that are not finite last; a rank fact sorts
  // by its ranks in its own direction. Sorting again by the same fact and
  // section does nothing; CancelFactSorting restores the members' order.
  // EOLAPValueError 21 for a null fact, 26 for a non-geometric axis;
  // EOLAPStateError 245 for an inactive view; EOLAPOutOfRange 250 naming
  // a section the other axis does not have; a section with no records, or
  // a fact the slice does not serve, raises the engine's translated error. A
  // hidden fact is put into the slice's fact set for the sort, and stays
  // there while the sort stands; hiding or removing it cancels the sort.
  void SortByFact(TViewFact* fact, TDimAxis axis, unsigned section);
  void CancelFactSorting(TDimAxis axis);
  // Cancels the sorts by the fact of that engine number, as CancelFactSorting
  // does, when the fact leaves the view or is hidden.
  void CancelSortsBy(int number);
  // Sorts each sorted axis again by its fact's values at its sort point,
  // after the cube's facts changed (a fact redefined); a sort
  // that no longer applies is cancelled. The change bits of the axes. The
  // stopwatch observer told of a sort may free the view: then it returns at once.
  unsigned resort_axes();

  // The sum of the engine view's change counters (its own, both axes').
  int change_counters() const;
  // The control that shows the view; none here.
  virtual TComponent* get_client() { return nullptr; }
  // Whether the view or its owner is being designed.
  bool designing() const;

  void on_change(TObject* sender, unsigned code) override;
  void take_change(TObject* sender, unsigned code);
  void set_parent_node(TNodeComponent* parent) override;
  TMetaClass* get_child_class() const override { return TNodeComponent::StaticClass(); }
  TMetaClass* get_parent_class() const override { return TZervaSlice::StaticClass(); }
  // The loading data while the view is read; EOLAPStateError 170 otherwise.
  TLoadingViewData* loading_view_data();

  TNotifyEvent OnFactStateChanged;
  TActionWaitEvent OnActionWait;

 protected:
  virtual TViewFacts* CreateFacts();
  virtual TViewDims* CreateDims();
  virtual void activate();
  virtual void deactivate();
  void DefineProperties(TFiler* filer) override;
  void InitBeforeReading() override;
  TLoadingData* CreateLoadingData() override;
  void loaded() override;
  void ParentNodeChanged() override;
  const std::type_info* InsertionBlindClass() const override { return &typeid(TZervaView); }

 private:
  friend class TViewAxis;
  friend class TViewDims;
  friend class TViewFacts;
  friend class TLoadingViewData;
  struct AxisSettings {
    int max_width = -1;
    int roll_up = -1;
  };
  bool push_flag(int index, bool value);
  void do_on_loaded();
  // The rolled-up tail of a view axis is remembered before a slice change
  // and restored after it (also over the new engine slice of a rebuild,
  // which re-activates the view): kept where the axis still ends with the
  // same dimensions, else -1; restore_tails applies it to the layout at
  // once. Whether anything was remembered.
  void remember_tail(int axis);
  void restore_tail(int axis);
  bool restore_tails();
  void on_destroy(TObject* sender);
  // Stops hearing the stylesheet and forgets it, quietly.
  void leave_stylesheet();
  bool is_stylesheet(const TObject* sender) const;
  void on_dims_change(TObject* sender, unsigned code, bool before);
  void on_facts_change(TObject* sender, unsigned code, bool before);

  std::unique_ptr<ViewPtr> holder_;
  unsigned long activations_ = 0;
  // The fact a sort that runs now orders by, -1 without one.
  int sorting_fact_ = -1;
  // Set while activate() runs: the slice it activates starts with its facts.
  bool activating_ = false;
  mutable std::unique_ptr<TViewDims> dims_;
  mutable std::unique_ptr<TViewFacts> facts_;
  std::unique_ptr<TViewAxis> axes_[2];
  notify_client_t listener_;
  // Cleared by listener_ when the stylesheet is destroyed; held, because a
  // stylesheet freed while its own chain delivers tells no listener.
  THeld<TZervaStylesheet> stylesheet_;
  AnsiString null_text_;
  mutable unsigned char flags_ = 0;
  bool activate_on_start_ = false;
  // Indexed by slice axis: 0 vertical, 1 horizontal.
  AxisSettings settings_[2];
  // Indexed by view axis: the remembered tail and roll-up level.
  std::vector<int> tail_[2];
  int tail_roll_up_[2] = {-1, -1};
  bool tail_remembered_ = false;
};

// The external view: a view that only publishes its properties.
class TExternalView : public TZervaView {
  ZERVA_CLASS(TExternalView, TZervaView)
  using TZervaView::TZervaView;

 protected:
  const std::type_info* InsertionBlindClass() const override { return &typeid(TExternalView); }
};

// What a view read from a stream of an older release keeps until its
// loading ends: the drill-down levels it stored ("HDrillDownLevel",
// "VDrillDownLevel", read only) and the facts made invisible while it was
// read. For such a view FixComponent drills each axis to the stored level
// (a level above 0 that the axis is wide enough for shows level - 1; any
// other level the deepest; a vertical level never stored counts 1) and
// shows every fact not recorded as hidden. Views of this release keep what
// they read.
class TLoadingViewData : public TLoadingData {
 public:
  explicit TLoadingViewData(TZervaView* view) : view_(view) {}
  TZervaView* get_loading_object() const { return view_; }
  void DefineProperties(TFiler* filer);
  // Records fact when it is not visible; a visible fact is ignored.
  void Add(TViewFact* fact);
  void FixComponent() override;

 private:
  void apply_level(TViewAxis* axis, int level);

  TZervaView* view_;
  int hlevel_ = INT_MAX;  // INT_MAX: not read
  int vlevel_ = INT_MAX;
  // A fact that goes (facts read again) leaves the set, so that a fact
  // made later at its address is not taken for it.
  std::unordered_set<const TPersistent*> hidden_;
  TFreeWatch watch_{[this](const TPersistent* object) { hidden_.erase(object); }};
};

// Which of the registry's facts (by engine number) the slice's active views,
// a view being activated and the cube's formulas use; `views` (when given)
// receives the number of those views.
std::vector<bool> used_facts(TZervaSlice* slice, const KVOLAP::FactsRegistry& registry, int* views = nullptr);
// Hands the slice's fact set which facts its active views and the cube's
// formulas use. Nothing for a null or inactive slice.
void update_used_facts(TZervaSlice* slice);
