// TZervaSlice: places the dimensions of one cube on axes and owns the engine
// slice built over them. Its parent node is the cube, its children the views.
//
// Activating the slice activates the cube and the cube's facts, builds an
// engine fact set and slice with the slice dimensions in axis order and
// applies the value filter; a failure anywhere leaves the slice inactive.
// While active, moving a dimension re-arranges the engine slice in place; a
// move onto or off the invisible axis builds a new one, since a dimension
// there takes no part in the values (its filter goes, the others stay).
// The slice owns its dimensions, its value filter and the engine holder;
// the cube is not owned. Main thread only.
#pragma once

#include <memory>

#include "components/foundation/action_working.h"
#include "components/foundation/loading_data.h"
#include "components/foundation/node_component.h"
#include "components/foundation/weak_reference.h"
#include "components/views/slice_dims.h"
#include "engine/views/slice.h"
#include "support/pvarn/smart_ptr.h"

class TZervaCube;
class TDimsFilter;
class TDimsFilterImpl;
class TMemoryStream;
class TStream;

// What a child view offers its slice: the announcement of a change that is
// about to happen (the code carries 0x20000000).
class TSliceChangeTarget {
 public:
  virtual void on_change(TObject* sender, unsigned code) = 0;

 protected:
  ~TSliceChangeTarget() = default;
};

class TZervaSlice : public TNodeComponent {
  ZERVA_CLASS(TZervaSlice, TNodeComponent)

  // The engine slice of an active slice; data points hold it weakly.
  struct SlicePtr {
    using wref_root = SlicePtr;
    explicit SlicePtr(KVOLAP::Slice* s) : slice(s) {}
    SlicePtr(const SlicePtr&) = delete;
    SlicePtr& operator=(const SlicePtr&) = delete;
    // The main permutation (the deepest of the depth sequence).
    KVOLAP::Permutation& permutation() const { return *slice->depth_sequence().back(); }

    PTDirectSmartPtr<KVOLAP::Slice> slice;
    WRefPassive::TWeakRefHolder<SlicePtr> wref_holder{this};
  };

  explicit TZervaSlice(TComponent* owner);
  // Joins cube exactly as the Cube property does.
  TZervaSlice(TComponent* owner, TZervaCube* cube);
  ~TZervaSlice() override;
  // The slice and its cube.
  void RestsOn(TRestsOn& rests) const override;

  TZervaCube* get_cube() const;
  void set_cube(TZervaCube* cube);
  TSliceDims* get_dims() const { return dims_.get(); }
  void set_dims(TSliceDims* dims) { dims_->Assign(dims); }

  bool get_active() const { return holder_ != nullptr; }
  // A number of the current activation, 0 while inactive.
  unsigned long activation() const { return holder_ ? activations_ : 0; }
  // Nothing while loading or when unchanged.
  void set_active(bool value);
  // True when the activity equals required; else false or, with raise,
  // EOLAPStateError 226 (active required) or 229.
  bool check_active_state(bool required, bool raise) const;
  // The holder while active; else null, or 226 with raise.
  SlicePtr* slice(bool raise) const;
  // EOLAPStateError 221 without a cube.
  TZervaCube* EnsureCube() const;
  void CheckFields() const;

  TDimAxis get_root_axis() const { return root_axis_; }
  // EOLAPValueError 26 for a non-geometric axis, EOLAPStateError 230 against
  // a pinned root.
  void set_root_axis(TDimAxis axis);
  AnsiString get_root_dim() const;
  // EOLAPFieldError 38 for a name the slice does not have.
  void set_root_dim(const AnsiString& name);
  bool store_root_dim() const { return dims_->get_root() != nullptr; }
  bool get_pin_root_axis() const { return pin_root_; }
  void set_pin_root_axis(bool value);
  // Written by a move that carries the root dimension to the other axis.
  void store_root_axis(TDimAxis axis) { root_axis_ = axis; }

  // The filter, made on first use.
  TDimsFilter* GetDimensionsFilter();
  TDimsFilterImpl* get_filter_impl();
  bool has_filter_object() const { return filter_ != nullptr; }

  // The placement rules of a dimension move.
  bool CanMoveDim(TSliceDim* dim, TDimAxis axis, int position, bool after, move_pos_t& result);
  // Re-arranges an active engine slice after a move; whether it changed.
  bool update_permutation();
  // Tells the views, before a change, of code | 0x20000000.
  virtual void changing_notify(unsigned code);

  void set_parent_node(TNodeComponent* parent) override;
  TMetaClass* get_child_class() const override { return TNodeComponent::StaticClass(); }
  TMetaClass* get_parent_class() const override;

  TNotifyEvent OnRotated;
  TNotifyEvent OnFiltered;
  TActionWaitEvent OnActionWait;

 protected:
  void DefineProperties(TFiler* filer) override;
  void InitBeforeReading() override;
  TLoadingData* CreateLoadingData() override;
  void loaded() override;
  void ParentNodeChanged() override;
  const std::type_info* InsertionBlindClass() const override { return &typeid(TZervaSlice); }

 private:
  friend class TLoadingSliceData;
  friend class TSliceDims;
  void activate();
  // The views hear of the deactivation on the chain; those still active
  // after it (the chain was delivering, as when one of its own listeners
  // deactivates the slice, or a listener raised) are closed directly, as
  // the cube closes its slices.
  void deactivate();
  void close_views();
  void activate_filters();
  // Whether the engine slice groups by other dimensions than those off the
  // invisible axis. REQUIRES: active.
  bool grouping_differs() const;
  // A new engine slice over the dimensions as they stand, keeping the
  // committed filters of the dimensions both slices hold; the active views
  // come back over it, each as it was, and one that cannot stays inactive
  // alone. Whether a filter was dropped. REQUIRES: active.
  bool rebuild();
  void unlink_dims();
  void link_dims();
  void delete_filter();
  void join_cube(TZervaCube* cube);
  void do_on_loaded();
  // The arrangement (vertical, then horizontal) and all dimension numbers.
  void dim_numbers(simple_vector<int>& arrangement, simple_vector<int>* all) const;
  // Whether the dimensions are no longer as dim_numbers read them.
  bool arranged_otherwise(const simple_vector<int>& arrangement, const simple_vector<int>& all) const;
  KVOLAP::Slice::axis_t root_code() const;
  bool root_pinned() const { return pin_root_ || dims_->get_root() != nullptr; }
  void on_change(TObject* sender, unsigned code);
  void on_destroy(TObject* sender);
  void on_dims_change(TObject* sender, unsigned code, bool before);
  void take_dims_change(TObject* sender, unsigned code, bool before);
  void read_main_axis(TReader* reader);
  void read_filter_data(TStream* stream);
  void write_filter_data(TStream* stream);
  bool filter_data_wanted();

  std::unique_ptr<SlicePtr> holder_;
  unsigned long activations_ = 0;
  TDimAxis root_axis_ = da_horizontal;
  bool pin_root_ = false;
  std::unique_ptr<TSliceDims> dims_;
  notify_client_t cube_listener_;
  std::unique_ptr<TDimsFilter> filter_;
};

// Keeps what a slice read of older properties until its loading ends.
class TLoadingSliceData : public TLoadingData {
 public:
  explicit TLoadingSliceData(TZervaSlice* slice);
  ~TLoadingSliceData() override;
  // Keeps a copy of the whole "OldFilterData" payload.
  void SetOldFilterData(TStream* stream);
  // Hands the kept payload to the slice's filter.
  void FixComponent() override;

 private:
  TZervaSlice* slice_;
  std::unique_ptr<TMemoryStream> filter_data_;
};

// Fills slice's dimensions from its cube (flag 2 keeps existing ones);
// whether anything changed. EOLAPValueError 21 for a null slice.
bool CreateDimsFromCube(TZervaSlice* slice, unsigned long flags, TDimAxis axis);
