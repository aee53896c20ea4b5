#include "components/views/dims_filter.h"

#include "components/cube/cube_dim.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/action_working.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/chain_bracket.h"
#include "components/views/zerva_slice.h"
#include "engine/views/permutation.h"
#include "platform/classes/memory_stream.h"

ZERVA_PUBLISHED(TDimsFilter)

const TFilterStates ALLFilterStates{fs_Visible, fs_FilteredOut, fs_Hidden};

namespace {

KVOLAP::Permutation& main_permutation(TZervaSlice* slice) { return slice->slice(true)->permutation(); }

unsigned engine_no(const TCubeDim* dim) { return static_cast<unsigned>(dim->no()); }

// A dimension on the invisible axis takes no part in the values, and one
// the slice does not hold takes none either, so neither has a filter.
bool on_invisible_axis(TZervaSlice* slice, const TCubeDim* dim) {
  const TSliceDim* own = slice->get_dims()->Find(dim->FieldName());
  return own && own->get_axis() == da_invisible;
}

bool filterable(TZervaSlice* slice, const TCubeDim* dim) {
  const TSliceDim* own = slice->get_dims()->Find(dim->FieldName());
  return own && own->get_axis() != da_invisible;
}

// EOLAPFilterError 234 for a dimension on the invisible axis, 235 for one the
// slice does not hold.
void refuse_unfilterable(TZervaSlice* slice, const TCubeDim* dim) {
  if (filterable(slice, dim)) return;
  const TVarRec args[] = {dim->FieldName()};
  throw EOLAPFilterError(on_invisible_axis(slice, dim) ? ERR_S_FILTER_INVISIBLE : ERR_S_FILTER_NOT_IN_SLICE, args, 0);
}

}  // namespace

// ---- TDimFilterData ----

TDimFilterData::TDimFilterData(TCubeDim* dim, TZervaSlice* slice) : dim_(dim), dim_flag_(dim), slice_(slice) {
  if (TSliceDim* own = slice->get_dims()->Find(dim->FieldName())) set_single_value(own->get_disallow_multiple_values());
}

pvarn::bitarray& TDimFilterData::bits() {
  if (stale_) {
    bits_ = pvarn::bitarray();
    if (slice_->get_active())
      bits_ = engine_call([&] { return main_permutation(slice_).filter(engine_no(dim_)); });
    if (bits_.size() == 0) bits_ = pvarn::bitarray(static_cast<size_t>(dim_->get_values_count()));
    stale_ = false;
  }
  return bits_;
}

void TDimFilterData::set_value(int index, bool filter_out) {
  if (filter_out && single_) throw EOLAPFilterError(ERR_S_FILTER_MULTIPLE);
  pvarn::bitarray& b = bits();
  if (static_cast<size_t>(index) >= b.size()) CheckRange(index, 0, static_cast<int>(b.size()) - 1, ERR_C_DIMVAL_NDX_RANGE);
  if (!filter_out && single_) b = pvarn::bitarray(b.size(), true);
  b.set(static_cast<size_t>(index), filter_out);
}

void TDimFilterData::apply_operation(TFilterOperation op) {
  if (single_) throw EOLAPFilterError(ERR_S_FILTER_MULTIPLE);
  pvarn::bitarray& b = bits();
  switch (op) {
    case fo_Invert: b.flip(); break;
    case fo_SelectAll: b = pvarn::bitarray(b.size()); break;
    case fo_DeselectAll: b = pvarn::bitarray(b.size(), true); break;
    default: break;
  }
}

void TDimFilterData::set_single_value(bool value) {
  if (value == single_) return;
  if (value) {
    pvarn::bitarray& b = bits();
    if (b.count(false) != 1 && b.size() > 0) {
      b = pvarn::bitarray(b.size(), true);
      b.set(0, false);
    }
  }
  single_ = value;
}

void TDimFilterData::assign_bits(const pvarn::bitarray& bits) {
  bits_ = bits;
  stale_ = false;
}

bool TDimFilterData::commit() {
  if (stale_) return false;
  // An array that excludes nothing is no filter.
  const pvarn::bitarray pushed = bits_.any() ? bits_ : pvarn::bitarray();
  TServedOperation op;
  op.serve(dim_, ERR_S_INACTIVE);
  bool changed = false;
  {
    TStopwatchGuard stopwatch(swe_FilterSlice, nullptr);
    // The observer told of the start may have moved the dimension out of
    // the values.
    if (!filterable(slice_, dim_)) return false;
    changed = engine_call([&] { return slice_->slice(true)->slice->set_filter(dim_->no(), pushed); });
    stopwatch.stop();
  }
  if (TSliceDim* own = slice_->get_dims()->Find(dim_->FieldName())) own->store_single(single_);
  unload();
  return changed;
}

void TDimFilterData::unload() {
  if (stale_) return;
  stale_ = true;
  for (auto& list : lists_) list.reset();
  bits_ = pvarn::bitarray();
}

void TDimFilterData::forget_lists() {
  for (auto& list : lists_) list.reset();
}

const std::vector<int>& TDimFilterData::state_indices(TFilterStates states) {
  const int slot = static_cast<int>(states.Bits()) - 1;
  std::unique_ptr<std::vector<int>>& list = lists_[slot];
  if (!list) {
    const pvarn::bitarray present = engine_call([&] {
      return main_permutation(slice_).present_values(engine_no(dim_), static_cast<unsigned char>(states.Bits()));
    });
    auto built = std::make_unique<std::vector<int>>();
    built->reserve(present.count());
    for (size_t i = 0; i < present.size(); ++i)
      if (present.test(i)) built->push_back(static_cast<int>(i));
    list = std::move(built);
  }
  return *list;
}

int TDimFilterData::value_index(int index, TFilterStates states) {
  if (states.Empty()) return -1;
  if (states == ALLFilterStates) return index;
  const std::vector<int>& list = state_indices(states);
  CheckRange(index, 0, static_cast<int>(list.size()) - 1, ERR_S_DIMVALUE_RANGE);
  return list[static_cast<size_t>(index)];
}

int TDimFilterData::state_count(TFilterStates states) {
  if (states.Empty()) return 0;
  if (states == ALLFilterStates) return dim_->get_values_count();
  return static_cast<int>(state_indices(states).size());
}

// ---- TDimsFilterImpl ----

TDimsFilterImpl::TDimsFilterImpl(TDimsFilter* owner, TZervaSlice* slice)
    : owner_(owner),
      slice_(slice),
      cube_listener_(notify_listener_t::TChangeEvent(this, &TDimsFilterImpl::on_cube_change),
                     notify_client_t::TDestroyEvent(this, &TDimsFilterImpl::on_cube_destroy)) {
  if (TZervaCube* cube = slice->get_cube()) cube->chain().add(cube_listener_);
}

TDimsFilterImpl::~TDimsFilterImpl() = default;

TDimFilterData* TDimsFilterImpl::data(const TCubeDim* dim) {
  const int n = dim->no();
  if (n < 0) RaiseUnboundField();
  if (static_cast<size_t>(n) >= data_.size()) data_.resize(static_cast<size_t>(n) + 1);
  auto& entry = data_[static_cast<size_t>(n)];
  if (!entry) entry = std::make_unique<TDimFilterData>(const_cast<TCubeDim*>(dim), slice_);
  return entry.get();
}

bool TDimsFilterImpl::has_data(const TCubeDim* dim) const {
  const int n = dim->no();
  return n >= 0 && static_cast<size_t>(n) < data_.size() && data_[static_cast<size_t>(n)] != nullptr;
}

bool TDimsFilterImpl::has_any_data() const {
  for (const auto& entry : data_)
    if (entry && !entry->stale()) return true;
  return false;
}

void TDimsFilterImpl::apply() {
  if (update_count != 0 || !apply_requested) return;
  apply_requested = false;
  if (!has_any_data()) return;
  // The views, the wait handler and the stopwatch's observer told of a
  // commit may free the slice (this filter goes with it), close or reopen it
  // or its cube, or free a dimension being committed: the application then
  // ends there.
  TZervaSlice* const slice = slice_;
  TServedOperation op;
  op.serve(slice, ERR_S_INACTIVE);
  slice->changing_notify(0x7000);
  ActionWorking working(slice, slice->OnActionWait, wat_Filter);
  ChainBracket bracket(slice->chain());
  slice->chain().notify(0x1000);
  // Nothing to apply to (EOLAPStateError 226): the edits wait.
  slice->slice(true);
  op.serve_active(owner_, ERR_S_INACTIVE);
  op.serve_active(slice->get_cube(), ERR_S_INACTIVE);
  // The copies leave the filter while they commit: the observer may edit,
  // apply or cancel the filter. Each dimension is asked before its commit
  // whether an earlier commit's observer freed it.
  std::vector<std::unique_ptr<TDimFilterData>> entries = std::move(data_);
  data_.clear();
  std::vector<TGoingFlag> dims;
  dims.reserve(entries.size());
  for (const auto& entry : entries) dims.emplace_back(entry ? entry->dim() : nullptr);
  bool changed = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i]) continue;
    if (dims[i].going()) throw EOLAPStateError(ERR_S_INACTIVE);
    if (filterable(slice, entries[i]->dim()) && entries[i]->commit()) changed = true;
  }
  if (changed) slice->chain().notify(0x7000);
  discard();
  // What the listeners and the event do when told no longer undoes it.
  op.done();
  if (slice->OnFiltered) slice->OnFiltered(slice);
}

TDimsFilterImpl::Pending TDimsFilterImpl::take_pending() {
  Pending pending;
  pending.data = std::move(data_);
  pending.apply_requested = apply_requested;
  pending.update_count = update_count;
  set_aside_ = true;
  data_.clear();
  apply_requested = false;
  update_count = 0;
  return pending;
}

void TDimsFilterImpl::restore_pending(Pending pending) {
  for (auto& entry : pending.data) {
    if (!entry || entry->dim_gone() || entry->dim()->no() < 0 || !filterable(slice_, entry->dim())) continue;
    entry->forget_lists();
    const size_t n = static_cast<size_t>(entry->dim()->no());
    if (n >= data_.size()) data_.resize(n + 1);
    data_[n] = std::move(entry);
  }
  apply_requested = pending.apply_requested;
  update_count = pending.update_count;
  set_aside_ = false;
}

void TDimsFilterImpl::drop_unfilterable() {
  for (auto& entry : data_)
    if (entry && !filterable(slice_, entry->dim())) entry.reset();
}

void TDimsFilterImpl::discard() {
  // Cancelled on an inactive slice: by a deactivation, which ends the round
  // unless a rebuild set the edits aside.
  if (!slice_->get_active()) {
    if (set_aside_) {
      set_aside_ = false;
    } else {
      TCallOutCheckpoint::NoteChange();
      ++round_;
    }
  }
  stored_.reset();
  apply_requested = false;
  data_.clear();
}

void TDimsFilterImpl::on_cube_change(TObject*, unsigned code) {
  if (!(code & 0x10000)) return;
  TZervaCube* cube = slice_->get_cube();
  if (stored_ && cube && cube->get_active())
    apply_stored_data();
  else
    discard();
}

void TDimsFilterImpl::on_cube_destroy(TObject*) { discard(); }

// ---- TDimsFilter ----

TDimsFilter::TDimsFilter(TZervaSlice* slice) {
  if (!slice) RaiseNullArgument();
  impl_ = std::make_unique<TDimsFilterImpl>(this, slice);
}

TDimsFilter::~TDimsFilter() = default;

unsigned long TDimsFilter::activation() const { return slice()->get_active() ? impl_->round() : 0; }

TDimsFilter* TDimsFilter::safe_filter(const TSliceDim* dim) {
  if (!dim) RaiseNullArgument();
  return dim->GetSafeSite<TSliceDims>()->GetDimensionsFilter();
}

const TCubeDim* TDimsFilter::safe_cubedim(const TCubeDim* dim) const {
  if (!dim) RaiseNullArgument();
  TZervaCube* cube = slice()->get_cube();
  if (!cube || dim->GetUnsafeSite<TCubeDims>() != cube) {
    const TVarRec args[] = {"Cube", "TCubeDim", dim->FieldName(), "TDimsFilter"};
    throw EOLAPValueError(ERR_ARG_FLDOWNER, args, 3);
  }
  cube->check_active_state(true, true);
  return dim;
}

void TDimsFilter::EndUpdate() {
  if (impl_->update_count <= 0) {
    impl_->update_count = 0;
    return;
  }
  if (--impl_->update_count == 0) {
    if (impl_->apply_requested)
      impl_->apply();
    else
      impl_->discard();
  }
}

void TDimsFilter::Apply() {
  impl_->apply_requested = true;
  impl_->apply();
}

bool TDimsFilter::HasFilter(const TCubeDim* dim) const {
  if (!dim) RaiseNullArgument();
  if (!slice()->get_active() || dim->no() < 0) return false;
  return engine_call([&] { return main_permutation(slice()).is_filtered(engine_no(dim)); });
}

bool TDimsFilter::HasFilter() const {
  return slice()->get_active() && main_permutation(slice()).has_filters();
}

TFilterState TDimsFilter::value_state(const TCubeDim* dim, int index) const {
  KVOLAP::Permutation& p = main_permutation(slice());
  return engine_call([&] {
    const pvarn::bitarray filter = p.filter(engine_no(dim));
    const size_t i = static_cast<size_t>(index);
    if (i < filter.size() && filter.test(i)) return fs_FilteredOut;
    const pvarn::bitarray present = p.present_values(engine_no(dim), KVOLAP::Permutation::kPresent);
    return i < present.size() && present.test(i) ? fs_Visible : fs_Hidden;
  });
}

// A value the dimension lacks is refused as FilterValue refuses it, never
// looked up at index -1.
TFilterState TDimsFilter::ValueState(const TCubeDim* dim, const Variant& value) const {
  safe_cubedim(dim);
  const int index = dim->GetValueNdx(value);
  if (index < 0) {
    const TVarRec args[] = {value.AsString(), dim->FieldName()};
    throw EOLAPValueError(ERR_S_VAL_NOT_FOUND, args, 1);
  }
  return value_state(dim, index);
}

TFilterState TDimsFilter::ValueStateByNdx(const TCubeDim* dim, int index) const {
  safe_cubedim(dim);
  CheckRange(index, 0, dim->get_values_count() - 1, ERR_C_DIMVAL_NDX_RANGE);
  return value_state(dim, index);
}

int TDimsFilter::GetValuesCount(const TCubeDim* dim, TFilterStates states) {
  return impl_->data(safe_cubedim(dim))->state_count(states);
}

void TDimsFilter::GetValue(const TCubeDim* dim, int index, TFilterStates states, Variant& value) {
  const int n = impl_->data(safe_cubedim(dim))->value_index(index, states);
  dim->GetValue(n, value);
}

Variant TDimsFilter::GetValue(const TCubeDim* dim, int index, TFilterStates states) {
  Variant value;
  GetValue(dim, index, states, value);
  return value;
}

Variant TDimsFilter::GetValue(const TCubeDim* dim, int index, TFilterState state) {
  return GetValue(dim, index, TFilterStates{state});
}

Variant TDimsFilter::GetValue(const TSliceDim* dim, int index, TFilterStates states) {
  TDimsFilter* filter = safe_filter(dim);
  TCubeDim* cube_dim = dim->cube_dim();
  return filter->GetValue(cube_dim, index, states);
}

Variant TDimsFilter::GetValue(const TSliceDim* dim, int index, TFilterState state) {
  return GetValue(dim, index, TFilterStates{state});
}

void TDimsFilter::FetchValues(const TCubeDim* dim, const TFetchFilterValue& callback, TFilterStates states) {
  if (!callback) return;
  const int count = GetValuesCount(dim, states);
  if (count == 0) return;
  // The callback may free the slice (this filter goes with it) or the
  // dimension, or free, close or reopen the cube: the fetch then ends there.
  // The values are the cube's; their states, the slice's as it is when each
  // value is told: a slice closed meanwhile ends the fetch, as the
  // library's own ending (a rebuild, which reopens it, does not).
  TZervaSlice* const slice = this->slice();
  if (!slice->get_active()) throw EOLAPStateError(ERR_S_INACTIVE);
  TServedOperation op;
  op.serve_open(slice, ERR_S_INACTIVE);
  op.serve_active(slice->get_cube(), ERR_C_INACTIVE);
  op.serve(dim, ERR_FLD_UNBOUND);
  // The callback may also edit, apply or cancel the filter, or move
  // dimensions, which frees working copies: the values to fetch are listed
  // first.
  const bool all = states == ALLFilterStates;
  const std::vector<int> indices = all ? std::vector<int>() : impl_->data(dim)->state_indices(states);
  const bool single = states == TFilterStates{fs_Visible} || states == TFilterStates{fs_FilteredOut} ||
                      states == TFilterStates{fs_Hidden};
  const TFilterState only = states.Contains(fs_Visible) ? fs_Visible
                            : states.Contains(fs_FilteredOut) ? fs_FilteredOut
                                                              : fs_Hidden;
  bool stop = false;
  for (int i = 0; i < count && !stop; ++i) {
    const int n = all ? i : indices[static_cast<size_t>(i)];
    const TFilterState state = single ? only : value_state(dim, n);
    Variant value;
    dim->GetValue(n, value);
    callback(const_cast<TCubeDim*>(dim), value, state, stop);
  }
}

void TDimsFilter::Reset() {
  TZervaCube* cube = slice()->get_cube();
  if (!cube) return;
  TCubeDims* dims = cube->get_dims();
  for (int i = dims->Count() - 1; i >= 0; --i)
    if (filterable(slice(), dims->Items(i))) Filter(dims->Items(i), fo_SelectAll);
}

void TDimsFilter::DisallowMultipleValues(const TCubeDim* dim, bool value) {
  safe_cubedim(dim);
  refuse_unfilterable(slice(), dim);
  const bool made = impl_->has_data(dim);
  TDimFilterData* entry = impl_->data(dim);
  // Switched off before anything read the dimension: the working copy is
  // what passes now (a new entry in the slice dimension's mode would pass the
  // first value alone on an inactive slice), and its commit carries the mode.
  if (!value && !made) {
    entry->unload();
    entry->bits();
  }
  entry->set_single_value(value);
  impl_->apply();
}

void TDimsFilter::FilterValue(const TCubeDim* dim, const Variant& value, bool filter_out) {
  safe_cubedim(dim);
  refuse_unfilterable(slice(), dim);
  const int index = dim->GetValueNdx(value);
  if (index < 0) {
    const TVarRec args[] = {value.AsString(), dim->FieldName()};
    throw EOLAPValueError(ERR_S_VAL_NOT_FOUND, args, 1);
  }
  impl_->data(dim)->set_value(index, filter_out);
  impl_->apply();
}

void TDimsFilter::FilterValueByNdx(const TCubeDim* dim, int index, bool filter_out) {
  safe_cubedim(dim);
  refuse_unfilterable(slice(), dim);
  CheckRange(index, 0, dim->get_values_count() - 1, ERR_C_DIMVAL_NDX_RANGE);
  impl_->data(dim)->set_value(index, filter_out);
  impl_->apply();
}

void TDimsFilter::Filter(const TCubeDim* dim, TFilterOperation op) {
  safe_cubedim(dim);
  refuse_unfilterable(slice(), dim);
  impl_->data(dim)->apply_operation(op);
  impl_->apply();
}

void TDimsFilter::Filter(const TCubeDim* dim, const TFilterPredicate& predicate) {
  if (!predicate) {
    Filter(dim, fo_SelectAll);
    return;
  }
  safe_cubedim(dim);
  refuse_unfilterable(slice(), dim);
  // The predicate may free the slice (this filter goes with it) or the
  // dimension, or free, close or reopen the cube, whose values it answers
  // for: the filter then ends there. It may also change the filter or the
  // slice, which frees working copies: it answers into a copy, the edit once
  // it has answered for every value, if the dimension can still be filtered
  // then. The edit waits for an active slice, as any edit does.
  TServedOperation op;
  op.serve(slice(), ERR_S_INACTIVE);
  op.serve_active(slice()->get_cube(), ERR_C_INACTIVE);
  op.serve(dim, ERR_FLD_UNBOUND);
  pvarn::bitarray bits = impl_->data(dim)->bits();
  for (size_t i = 0; i < bits.size(); ++i) {
    Variant value;
    dim->GetValue(static_cast<int>(i), value);
    bits.set(i, predicate(const_cast<TCubeDim*>(dim), value));
  }
  op.done();
  refuse_unfilterable(slice(), dim);
  impl_->data(dim)->assign_bits(bits);
  impl_->apply();
}
