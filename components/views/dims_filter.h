// TDimsFilter: the value filter of a slice. Per cube dimension it decides
// which distinct values pass.
//
// The committed filter lives in the engine (one bit array per dimension on
// the slice's main permutation, a set bit = excluded). Edits go to working
// copies, one per dimension being edited, and reach the engine only at
// Apply(); queries of values and states read the committed engine state.
// Views hear 0x20007000 before an application and 0x1000 (plus 0x7000 when
// the data changed) after it. A dimension on the invisible axis has no
// filter: edits of it raise EOLAPFilterError 234 naming it, and its states
// follow the records that pass the other filters; edits of a cube dimension
// the slice does not hold raise 235 naming it. Edits not yet applied survive
// a rebuild of the engine slice; the edit of a dimension that reaches the
// invisible axis or leaves the slice goes with it, whether the slice is
// active or not. The slice owns the filter; the filter owns its
// implementation, which owns the working copies and any stored filter bytes
// waiting to be replayed. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "components/foundation/notify_chain.h"
#include "components/foundation/wref_objects.h"
#include "components/foundation/zerva_enums.h"
#include "platform/rtl/closure.h"
#include "platform/rtl/set.h"
#include "platform/rtl/variant.h"
#include "support/pvarn/bitarray.h"

class TZervaSlice;
class TDimsFilter;
class TSliceDim;
class TCubeDim;
class TStream;
class TMemoryStream;

using TFilterStates = Set<TFilterState, fs_Visible, fs_Hidden>;
extern const TFilterStates ALLFilterStates;

ZERVA_ENUM(TFilterOperation, uint8_t, fo_Invert, fo_SelectAll, fo_DeselectAll);

using TFetchFilterValue = TClosure<void(TCubeDim* dim, const Variant& value, TFilterState state, bool& stop)>;
using TFilterPredicate = TClosure<bool(TCubeDim* dim, const Variant& value)>;

// The working copy of one cube dimension's filter.
class TDimFilterData {
 public:
  TDimFilterData(TCubeDim* dim, TZervaSlice* slice);
  TDimFilterData(const TDimFilterData&) = delete;
  TDimFilterData& operator=(const TDimFilterData&) = delete;

  // The working copy, loaded from the engine (or all clear) when stale.
  pvarn::bitarray& bits();
  bool stale() const { return stale_; }
  TCubeDim* dim() const { return dim_; }
  // The dimension went (freed while the copy was set aside).
  bool dim_gone() const { return dim_flag_.going(); }
  bool single_value() const { return single_; }
  // EOLAPFilterError 233 for excluding in single-value mode.
  void set_value(int index, bool filter_out);
  void apply_operation(TFilterOperation op);
  void set_single_value(bool value);
  void assign_bits(const pvarn::bitarray& bits);
  // Pushes the working copy to the engine; whether the engine changed. Runs
  // within an application, which serves the slice and its cube; EOLAPStateError
  // 226 when the stopwatch's observer told of the commit frees the dimension.
  bool commit();
  void unload();
  // Drops the lists of values by state (the engine slice changed).
  void forget_lists();
  // The ascending indices of the values in states (sets with one or two states).
  const std::vector<int>& state_indices(TFilterStates states);
  int value_index(int index, TFilterStates states);
  int state_count(TFilterStates states);

 private:
  TCubeDim* dim_;
  TGoingFlag dim_flag_;
  TZervaSlice* slice_;
  pvarn::bitarray bits_;
  bool stale_ = true;
  bool single_ = false;
  std::unique_ptr<std::vector<int>> lists_[6];
};

class TDimsFilterImpl {
 public:
  // Its member functions bound as listeners are the library's own code.
  using TLibraryCode = TDimsFilterImpl;

  TDimsFilterImpl(TDimsFilter* owner, TZervaSlice* slice);
  TDimsFilterImpl(const TDimsFilterImpl&) = delete;
  TDimsFilterImpl& operator=(const TDimsFilterImpl&) = delete;
  ~TDimsFilterImpl();

  TZervaSlice* slice() const { return slice_; }
  // The entry of the dimension, made on demand.
  TDimFilterData* data(const TCubeDim* dim);
  bool has_data(const TCubeDim* dim) const;
  bool has_any_data() const;
  void apply();
  void discard();
  // The round of the edits: a deactivation of the slice cancels them and
  // ends their round, and with it an application under way; a rebuild of the
  // engine slice sets them aside before it deactivates and keeps the round.
  unsigned long round() const { return round_; }

  // The working copies, the request of an Apply and the update bracket,
  // taken out while the slice rebuilds its engine slice (which discards the
  // copies) or activates inside a bracket, so that the activation applies
  // its single-value modes at once, and put back after it, less the copies
  // of dimensions that can no longer be filtered.
  struct Pending {
    std::vector<std::unique_ptr<TDimFilterData>> data;
    bool apply_requested = false;
    int update_count = 0;
  };
  // Taking them marks the next deactivation as the rebuild's.
  Pending take_pending();
  void restore_pending(Pending pending);
  // Drops the working copies of dimensions that can no longer be filtered
  // (on the invisible axis, or not in the slice): an edit goes with its
  // dimension, as a rebuild of an active slice drops it.
  void drop_unfilterable();

  // Stored filter bytes ("OldFilterData").
  // Keeps a copy of the whole source (none when empty); EReadError for a
  // payload that does not decode.
  void set_stored_data(TStream* source);
  // EReadError unless data holds one whole payload.
  static void check_stored_data(const void* data, int64_t size);
  bool has_stored_data() const { return stored_ != nullptr; }
  void write_stored_data(TStream* target);
  void apply_stored_data();

  int update_count = 0;
  bool apply_requested = false;

 private:
  void on_cube_change(TObject* sender, unsigned code);
  void on_cube_destroy(TObject* sender);

  TDimsFilter* owner_;
  TZervaSlice* slice_;
  std::vector<std::unique_ptr<TDimFilterData>> data_;
  std::unique_ptr<TMemoryStream> stored_;
  notify_client_t cube_listener_;
  unsigned long round_ = 1;
  bool set_aside_ = false;
};

class TDimsFilter : public TWRefObject {
  ZERVA_CLASS(TDimsFilter, TWRefObject)

  // EOLAPValueError 21 for a null slice.
  explicit TDimsFilter(TZervaSlice* slice);
  ~TDimsFilter() override;

  TZervaSlice* slice() const { return impl_->slice(); }
  TDimsFilterImpl* impl() const { return impl_.get(); }
  // A number of the slice's activation that the edits belong to, 0 while
  // the slice is inactive: a rebuild of the engine slice keeps it.
  unsigned long activation() const;
  static TDimsFilter* safe_filter(const TSliceDim* dim);
  // EOLAPValueError 21 for null, 25 for a dimension of another cube,
  // EOLAPStateError 64 for an inactive cube.
  const TCubeDim* safe_cubedim(const TCubeDim* dim) const;

  void BeginUpdate() { ++impl_->update_count; }
  void EndUpdate();
  bool Updating() const { return impl_->update_count != 0; }
  void Apply();
  void Cancel() { impl_->discard(); }

  bool HasFilter(const TCubeDim* dim) const;
  bool HasFilter() const;
  // EOLAPValueError 231 for a value the dimension does not have.
  TFilterState ValueState(const TCubeDim* dim, const Variant& value) const;
  TFilterState ValueStateByNdx(const TCubeDim* dim, int index) const;
  int GetValuesCount(const TCubeDim* dim, TFilterStates states);
  void GetValue(const TCubeDim* dim, int index, TFilterStates states, Variant& value);
  Variant GetValue(const TCubeDim* dim, int index, TFilterStates states);
  Variant GetValue(const TCubeDim* dim, int index, TFilterState state);
  static Variant GetValue(const TSliceDim* dim, int index, TFilterStates states);
  static Variant GetValue(const TSliceDim* dim, int index, TFilterState state);
  void FetchValues(const TCubeDim* dim, const TFetchFilterValue& callback, TFilterStates states);

  void Reset();
  // An edit like the others, switching on or off: it waits for Apply.
  void DisallowMultipleValues(const TCubeDim* dim, bool value);
  void FilterValue(const TCubeDim* dim, const Variant& value, bool filter_out);
  void FilterValueByNdx(const TCubeDim* dim, int index, bool filter_out);
  void Filter(const TCubeDim* dim, TFilterOperation op);
  void Filter(const TCubeDim* dim, const TFilterPredicate& predicate);

 private:
  TFilterState value_state(const TCubeDim* dim, int index) const;
  std::unique_ptr<TDimsFilterImpl> impl_;
};
