#include "components/views/zerva_slice.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "components/cube/cube_dim.h"
#include "components/cube/field_names.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/stopwatch.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/chain_bracket.h"
#include "components/views/dims_filter.h"
#include "components/views/zerva_view.h"
#include "engine/facts/fact_set.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/rtl/ansi_string.h"

ZERVA_PUBLISHED(TZervaSlice,
                Property("Cube", &TZervaSlice::get_cube, &TZervaSlice::set_cube),
                Property("Dims", &TZervaSlice::get_dims, &TZervaSlice::set_dims),
                Property("Active", &TZervaSlice::get_active, &TZervaSlice::set_active).Stored(false),
                Property("RootAxis", &TZervaSlice::get_root_axis, &TZervaSlice::set_root_axis)
                    .Default(da_horizontal),
                Property("RootDim", &TZervaSlice::get_root_dim, &TZervaSlice::set_root_dim)
                    .Stored(&TZervaSlice::store_root_dim),
                Property("PinRootAxis", &TZervaSlice::get_pin_root_axis, &TZervaSlice::set_pin_root_axis)
                    .Default(false),
                Property("OnRotated", &TZervaSlice::OnRotated), Property("OnFiltered", &TZervaSlice::OnFiltered),
                Property("OnActionWait", &TZervaSlice::OnActionWait))

namespace {

bool geometric(TDimAxis axis) { return axis == da_vertical || axis == da_horizontal; }

// Takes a view off a slice being rebuilt. The view has left once its engine
// view is gone, so whatever a listener raises when told cannot stop the
// rebuild halfway.
void take_off(TZervaView* view) {
  try {
    view->set_active(false);
  } catch (...) {
  }
}

}  // namespace

TZervaSlice::TZervaSlice(TComponent* owner)
    : TNodeComponent(owner),
      dims_(std::make_unique<TSliceDims>(this)),
      cube_listener_(notify_listener_t::TChangeEvent(this, &TZervaSlice::on_change),
                     notify_client_t::TDestroyEvent(this, &TZervaSlice::on_destroy)) {}

// Registers with the cube as the Cube property does, so the slice never
// keeps a parent that could die unnoticed.
TZervaSlice::TZervaSlice(TComponent* owner, TZervaCube* cube) : TZervaSlice(owner) { set_cube(cube); }

TZervaSlice::~TZervaSlice() {
  try {
    set_active(false);
  } catch (...) {
  }
  set_parent_node(nullptr);
  filter_.reset();
  dims_->set_callback(TFieldsChangeEvent());
  dims_.reset();
}

TZervaCube* TZervaSlice::get_cube() const { return dynamic_cast<TZervaCube*>(parent_node()); }

void TZervaSlice::RestsOn(TRestsOn& rests) const {
  rests.serve(this, &RaiseStateError, ERR_S_INACTIVE);
  rests.serve(get_cube(), &RaiseStateError, ERR_C_INACTIVE);
}

void TZervaSlice::set_cube(TZervaCube* cube) { set_parent_node(cube); }

TMetaClass* TZervaSlice::get_parent_class() const { return TZervaCube::StaticClass(); }

bool TZervaSlice::check_active_state(bool required, bool raise) const {
  if (get_active() == required) return true;
  if (raise) throw EOLAPStateError(required ? ERR_S_INACTIVE : ERR_S_ACTIVE);
  return false;
}

TZervaSlice::SlicePtr* TZervaSlice::slice(bool raise) const {
  if (!holder_ && raise) throw EOLAPStateError(ERR_S_INACTIVE);
  return holder_.get();
}

TZervaCube* TZervaSlice::EnsureCube() const {
  TZervaCube* cube = get_cube();
  if (!cube) throw EOLAPStateError(ERR_S_NO_CUBE);
  return cube;
}

void TZervaSlice::CheckFields() const {
  TZervaCube* cube = EnsureCube();
  if (dims_->Count() == 0) throw EOLAPStateError(ERR_S_NO_DIMS);
  for (int i = 0; i < dims_->Count(); ++i) {
    const AnsiString name = dims_->Items(i)->FieldName();
    if (!cube->get_dims()->Find(name)) {
      const TVarRec args[] = {name};
      throw EOLAPFieldError(ERR_S_DIM_NOT_FOUND, args, 0);
    }
  }
  if (dims_->GetActiveDimsCount() == 0) throw EOLAPStateError(ERR_S_NO_ACTIVE_DIMS);
}

void TZervaSlice::set_active(bool value) {
  if (value == get_active() || IsComponentLoading(this)) return;
  if (value)
    activate();
  else
    deactivate();
}

// A linked dimension carries the engine number of its cube dimension.
void TZervaSlice::link_dims() {
  TZervaCube* cube = get_cube();
  dims_->set_parent(cube ? cube->get_dims() : nullptr);
  for (int i = 0; i < dims_->Count(); ++i) {
    TSliceDim* dim = dims_->Items(i);
    TCubeField* parent = dim->get_parent_item();
    dim->set_no(parent ? parent->no() : -1);
  }
}

void TZervaSlice::unlink_dims() {
  dims_->set_parent(nullptr);
  for (int i = 0; i < dims_->Count(); ++i) dims_->Items(i)->set_no(-1);
}

void TZervaSlice::dim_numbers(simple_vector<int>& arrangement, simple_vector<int>* all) const {
  const int geometric_count = dims_->GetAxisStart(da_outside);
  const int all_count = dims_->GetAxisStart(da_invisible);
  arrangement = simple_vector<int>(static_cast<size_t>(geometric_count));
  for (int i = 0; i < geometric_count; ++i) arrangement[static_cast<size_t>(i)] = dims_->Items(i)->no();
  if (!all) return;
  *all = simple_vector<int>(static_cast<size_t>(all_count));
  for (int i = 0; i < all_count; ++i) (*all)[static_cast<size_t>(i)] = dims_->Items(i)->no();
}

bool TZervaSlice::arranged_otherwise(const simple_vector<int>& arrangement, const simple_vector<int>& all) const {
  simple_vector<int> now_arranged;
  simple_vector<int> now_all;
  dim_numbers(now_arranged, &now_all);
  return !std::equal(arrangement.begin(), arrangement.end(), now_arranged.begin(), now_arranged.end()) ||
         !std::equal(all.begin(), all.end(), now_all.begin(), now_all.end());
}

KVOLAP::Slice::axis_t TZervaSlice::root_code() const {
  return root_axis_ == da_horizontal ? KVOLAP::Slice::HOR : KVOLAP::Slice::VER;
}

void TZervaSlice::activate() {
  TZervaCube* cube = EnsureCube();
  // Listeners, the wait handler and the stopwatch's observer may free or
  // close this slice or its cube: the activation then ends there.
  TServedOperation op;
  op.serve(this, ERR_S_INACTIVE);
  op.serve(cube, ERR_C_INACTIVE);
  const TGoingFlag self(this);
  ChainBracket bracket(chain());
  ActionWorking working(this, OnActionWait, wat_Open);
  CheckFields();
  cube->set_active(true);
  op.serve_active(cube, ERR_C_INACTIVE);
  try {
    link_dims();
    cube->get_facts()->activate(nullptr);
    PTDirectSmartPtr<KVOLAP::FactSet> facts(new KVOLAP::FactSet(cube->engine_holder().registry));
    // Activated for a view: the set starts with the facts it will read, so
    // sorting the records gathers the statistics of their columns on the way.
    int views = 0;
    const std::vector<bool> used = used_facts(this, *facts->registry(), &views);
    for (size_t k = 0; k < used.size() && views > 0; ++k)
      if (used[k]) facts->use_fact(static_cast<unsigned>(k), true);
    TStopwatchGuard stopwatch(swe_ActivateSlice, this);
    // Built over the dimensions as they are once the stopwatch's observer
    // returned: it may free or move one.
    simple_vector<int> arrangement;
    simple_vector<int> all;
    const auto build = [&] {
      dim_numbers(arrangement, &all);
      return new KVOLAP::Slice(facts, arrangement, static_cast<unsigned>(dims_->GetAxisWidth(da_horizontal)), all,
                               root_code());
    };
    PTDirectSmartPtr<KVOLAP::Slice> engine(build());
    stopwatch.stop();
    // The slice stands only over the facts it was built on.
    if (cube->engine_holder().registry.get() != facts->registry().get()) throw EOLAPStateError(ERR_C_INACTIVE);
    if (arranged_otherwise(arrangement, all)) engine = build();
    TCallOutCheckpoint::NoteChange();
    holder_ = std::make_unique<SlicePtr>(engine.get());
    ++activations_;
    activate_filters();
    // Told only once the slice is whole: a failed activation announces
    // nothing, and what the listeners do then no longer undoes it.
    op.done();
    chain().notify(0x10000);
  } catch (const Exception&) {
    if (self.going()) throw;
    TCallOutCheckpoint::NoteChange();
    holder_.reset();
    unlink_dims();
    throw;
  } catch (const std::exception& e) {
    if (self.going()) throw;
    TCallOutCheckpoint::NoteChange();
    holder_.reset();
    unlink_dims();
    RaiseEngineException(e);
  }
}

void TZervaSlice::deactivate() {
  // A listener told of the deactivation may free the slice: its views then
  // left with it.
  const TGoingFlag self(this);
  TCallOutCheckpoint::NoteChange();
  std::unique_ptr<SlicePtr> holder = std::move(holder_);
  holder.reset();
  if (filter_) filter_->Cancel();
  unlink_dims();
  try {
    StateChanged(0x0FFFFFFF);
  } catch (...) {
    if (!self.going()) close_views();
    throw;
  }
  if (!self.going()) close_views();
}

void TZervaSlice::close_views() {
  std::vector<WRefPassive::TWeakRefBase<TWRefComponent>> open;
  TZervaList<TNodeComponent>* children = get_children();
  for (int i = children->Count() - 1; i >= 0; --i)
    if (auto* view = dynamic_cast<TZervaView*>(children->Items(i)); view && view->get_active()) open.emplace_back(view);
  // Each view leaves, whatever the listeners of another raise; the first
  // error goes on to the caller.
  std::exception_ptr error;
  for (const auto& view : open) {
    auto* v = dynamic_cast<TZervaView*>(view.peek());
    if (!v) continue;
    try {
      v->set_active(false);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void TZervaSlice::activate_filters() {
  // An update bracket the user holds open is set aside with the edits made
  // in it: the activation's single values stand at once, and the user's
  // edits wait for the user's Apply.
  const bool bracketed = filter_ && filter_->Updating();
  // The stopwatch's observer of the filter's application may free the slice.
  const TGoingFlag self(this);
  TDimsFilterImpl::Pending pending;
  if (bracketed) pending = filter_->impl()->take_pending();
  try {
    for (int i = dims_->Count() - 1; i >= 0; --i) {
      TSliceDim* dim = dims_->Items(i);
      if (!dim->get_disallow_multiple_values() || dim->get_axis() == da_invisible) continue;
      TCubeDim* cube_dim = dim->cube_dim();
      if (!cube_dim) continue;
      // A switch-off made while the slice was inactive waits in its entry
      // (a new entry takes the slice dimension's mode): the Apply below
      // carries it, the activation does not undo it.
      if (filter_ && filter_->impl()->has_data(cube_dim) && !filter_->impl()->data(cube_dim)->single_value())
        continue;
      GetDimensionsFilter()->DisallowMultipleValues(cube_dim, true);
    }
    if (filter_) {
      // Stored bytes still waiting (the cube was active before they arrived).
      TDimsFilterImpl* impl = filter_->impl();
      if (impl->has_stored_data()) impl->apply_stored_data();
      filter_->Apply();
    }
  } catch (...) {
    if (bracketed && !self.going()) filter_->impl()->restore_pending(std::move(pending));
    throw;
  }
  if (bracketed) filter_->impl()->restore_pending(std::move(pending));
}

bool TZervaSlice::grouping_differs() const {
  std::vector<int> grouping = holder_->permutation().grouping_dimensions();
  simple_vector<int> arrangement;
  simple_vector<int> all;
  dim_numbers(arrangement, &all);
  std::vector<int> wanted(all.begin(), all.end());
  std::sort(grouping.begin(), grouping.end());
  std::sort(wanted.begin(), wanted.end());
  return grouping != wanted;
}

bool TZervaSlice::rebuild() {
  TServedOperation op;
  op.serve(this, ERR_S_INACTIVE);
  KVOLAP::Permutation& old = holder_->permutation();
  std::vector<std::pair<int, pvarn::bitarray>> kept;
  const std::vector<int>& grouping = old.grouping_dimensions();
  for (int i = dims_->GetAxisStart(da_invisible) - 1; i >= 0; --i) {
    const int n = dims_->Items(i)->no();
    if (n < 0 || std::find(grouping.begin(), grouping.end(), n) == grouping.end()) continue;
    if (old.is_filtered(static_cast<unsigned>(n))) kept.emplace_back(n, old.filter(static_cast<unsigned>(n)));
  }
  const bool dropped = kept.size() != static_cast<size_t>(std::count_if(
                                          grouping.begin(), grouping.end(),
                                          [&](int n) { return old.is_filtered(static_cast<unsigned>(n)); }));
  // The views leave the old engine slice before it goes and come back over
  // the new one.
  std::vector<WRefPassive::TWeakRefBase<TWRefComponent>> views;
  TZervaList<TNodeComponent>* children = get_children();
  for (int i = children->Count() - 1; i >= 0; --i)
    if (auto* view = dynamic_cast<TZervaView*>(children->Items(i)); view && view->get_active()) {
      views.emplace_back(view);
      take_off(view);
      // What a view's listeners raised is theirs; a slice they freed is not.
      op.check();
    }
  // Edits not yet applied stay pending over the new engine slice.
  TDimsFilterImpl::Pending pending;
  if (filter_) pending = filter_->impl()->take_pending();
  deactivate();
  activate();
  // A listener told of the activation may have deactivated the slice again:
  // it stays so, with its views off as they were told, and the pending
  // edits go as any deactivation cancels them.
  if (!holder_) return dropped;
  for (const auto& filter : kept)
    engine_call([&] { return holder_->slice->set_filter(filter.first, filter.second); });
  if (filter_) filter_->impl()->restore_pending(std::move(pending));
  // A view that cannot come back, whatever its listeners raised, stays
  // inactive alone, as its listeners were told; the others come back and the
  // rebuild stands.
  for (auto& view : views) {
    auto* v = dynamic_cast<TZervaView*>(view.peek());
    if (!v) continue;
    try {
      v->reactivate();
    } catch (...) {
      // A listener that refused the view's return may have left it active.
      if (view.peek() && v->get_active()) take_off(v);
    }
    op.check();
  }
  return dropped;
}

bool TZervaSlice::update_permutation() {
  // Listeners, the wait handler and the stopwatch's observer may free or
  // close the slice: the permutation then ends there.
  TServedOperation op;
  op.serve(this, ERR_S_INACTIVE);
  const TGoingFlag self(this);
  // A dimension that joins or leaves the invisible axis joins or leaves the
  // values: the engine slice groups by the others alone.
  if (get_active() && dims_->GetActiveDimsCount() != 0 && grouping_differs()) {
    {
      // The rebuild needs the engine slice: a wait handler or a view's
      // listener that closes the slice (or its cube) ends the permutation.
      TServedOperation active;
      active.serve_active(this, ERR_S_INACTIVE);
      ChainBracket bracket(chain());
      ActionWorking working(this, OnActionWait, wat_Permute);
      changing_notify(8);
    }
    const std::vector<int> order = holder_->slice->order();
    const int horizontal = holder_->slice->horizontal_count();
    const bool dropped = rebuild();
    // A rotation only when the arrangement itself changed; a slice that a
    // listener deactivated meanwhile counts as changed, as an inactive one does.
    const bool rotated =
        !holder_ || order != holder_->slice->order() || horizontal != holder_->slice->horizontal_count();
    op.done();
    ChainBracket bracket(chain());
    if (dropped) chain().notify(0x7000);
    chain().notify(0x100);
    return rotated;
  }
  bool result = true;
  {
    ChainBracket bracket(chain());
    if (get_active()) {
      ActionWorking working(this, OnActionWait, wat_Permute);
      if (dims_->GetActiveDimsCount() == 0) {
        op.done();
        set_active(false);
        result = false;
      } else {
        changing_notify(8);
        TStopwatchGuard stopwatch(swe_PermuteSlice, this);
        // A slice closed meanwhile has nothing to permute; one opened again
        // was built on the arrangement as it is.
        if (holder_) {
          simple_vector<int> arrangement;
          dim_numbers(arrangement, nullptr);
          result = engine_call([&] {
            return holder_->slice->set_permutation(
                arrangement, static_cast<unsigned>(dims_->GetAxisWidth(da_horizontal)), root_code());
          });
          op.done();
          stopwatch.stop();
        }
        op.done();
      }
    }
  }
  TInDestructor::TakeEnding();
  if (result && !self.going()) chain().notify(0x100);
  return result;
}

void TZervaSlice::changing_notify(unsigned code) {
  TZervaList<TNodeComponent>* children = get_children();
  for (int i = children->Count() - 1; i >= 0; --i)
    if (auto* view = dynamic_cast<TSliceChangeTarget*>(children->Items(i))) view->on_change(this, code | 0x20000000);
}

void TZervaSlice::on_dims_change(TObject* sender, unsigned code, bool before) {
  // Listeners told of a rotation, and the OnRotated handler, may free the
  // slice: the handling then stops.
  HandleFor(this, [&] { take_dims_change(sender, code, before); });
}

void TZervaSlice::take_dims_change(TObject*, unsigned code, bool before) {
  if (before) {
    if ((code & 0xE0) == 0) return;
    if ((code & 0xE0) == 0x80)
      set_active(false);
    else
      check_active_state(false, true);
    return;
  }
  // An edit waiting for a dimension that left the values goes with it, on an
  // inactive slice too.
  if (filter_) filter_->impl()->drop_unfilterable();
  if ((code & 0x8) && update_permutation() && OnRotated) {
    // The rotation is whole: nothing is read once its handler returns.
    const TFinalCalls rotation_is_whole;
    OnRotated(this);
    return;
  }
  StateChanged(code);
}

// ---- root axis and root dimension ----

void TZervaSlice::set_root_axis(TDimAxis axis) {
  if (axis == root_axis_) return;
  if (!geometric(axis)) RaiseNonGeometricalAxis(axis);
  if (root_pinned()) {
    TSliceDim* root = dims_->get_root();
    if (!root || root->get_axis() != axis) throw EOLAPStateError(ERR_S_ROOT_PINNED);
  }
  if (get_active()) {
    KVOLAP::Slice& engine = *holder_->slice;
    const std::vector<int>& order = engine.order();
    simple_vector<int> arrangement(order.size());
    for (size_t i = 0; i < order.size(); ++i) arrangement[i] = order[i];
    try {
      engine.set_permutation(arrangement, static_cast<unsigned>(engine.horizontal_count()),
                             axis == da_horizontal ? KVOLAP::Slice::HOR : KVOLAP::Slice::VER);
    } catch (const Exception&) {
      throw;
    } catch (const std::exception& e) {
      RaiseEngineException(e);
    }
  }
  root_axis_ = axis;
  StateChanged(0x6000);
}

AnsiString TZervaSlice::get_root_dim() const {
  TSliceDim* root = dims_->get_root();
  return root ? root->FieldName() : AnsiString();
}

void TZervaSlice::set_root_dim(const AnsiString& value) {
  const AnsiString name = Trim(value);
  if (name == get_root_dim()) return;
  // The move's wait handler, OnRotated and the listeners may free this
  // slice: the change then ends there.
  TServedOperation op;
  op.serve(this, ERR_S_INACTIVE);
  const TGoingFlag self(this);
  ChainBracket bracket(chain());
  if (name.empty()) {
    dims_->set_root(nullptr);
  } else {
    TSliceDim* dim = dims_->Find(name, true);
    if (!geometric(dim->get_axis())) RaiseNonGeometricalAxis(dim->get_axis());
    dims_->set_root(dim);
    try {
      set_root_axis(dim->get_axis());
      dim->MoveTo(dim->get_axis(), 0);
    } catch (...) {
      if (!self.going()) dims_->set_root(nullptr);
      throw;
    }
  }
  StateChanged(0x6000);
}

void TZervaSlice::set_pin_root_axis(bool value) {
  if (value == root_pinned()) return;
  pin_root_ = value;
  if (root_pinned() == value) StateChanged(0x6000);
}

bool TZervaSlice::CanMoveDim(TSliceDim* dim, TDimAxis axis, int position, bool after, move_pos_t& result) {
  if (!dim) RaiseNullArgument();
  result = move_pos_t{};
  if (position == -1) {
    position = dims_->GetAxisWidth(axis);
    after = false;
  }
  const int slot = position + (after ? 1 : 0);
  TSliceDim* root = dims_->get_root();
  if ((slot > 0 || !geometric(axis)) && dim == root) return false;
  if (slot == 0 && geometric(axis) && axis == root_axis_ && root) return false;
  result = move_pos_t{axis, position, after, true};
  if (dim->get_axis() == da_invisible || axis == da_invisible) return true;
  const TDimOptions options = dim->get_options();
  if ((axis == da_vertical && options.Contains(do_ban_vertical_pos)) ||
      (axis == da_horizontal && options.Contains(do_ban_horizontal_pos)) ||
      (axis == da_outside && options.Contains(do_ban_outside_pos)))
    result.allowed = false;
  if (geometric(dim->get_axis()) && axis == da_outside && dims_->GetActiveDimsCount() <= 1) result.allowed = false;
  return result.allowed;
}

// ---- the filter ----

TDimsFilter* TZervaSlice::GetDimensionsFilter() {
  if (!filter_) filter_ = std::make_unique<TDimsFilter>(this);
  return filter_.get();
}

TDimsFilterImpl* TZervaSlice::get_filter_impl() { return GetDimensionsFilter()->impl(); }

void TZervaSlice::delete_filter() { filter_.reset(); }

// ---- the cube ----

void TZervaSlice::set_parent_node(TNodeComponent* parent) {
  if (parent == parent_node()) return;
  // Listeners told of the deactivation may free this slice or the new cube.
  TServedOperation op;
  op.serve(this, ERR_S_INACTIVE);
  op.serve(parent, ERR_S_NO_CUBE);
  set_active(false);
  delete_filter();
  if (TNodeComponent* former = parent_node()) former->chain().remove(cube_listener_);
  TNodeComponent::set_parent_node(parent);
  op.done();
  if (TNodeComponent* cube = parent_node()) {
    cube->chain().add(cube_listener_);
    on_change(cube, 0x0FFFFFFF);
  }
}

void TZervaSlice::ParentNodeChanged() {
  if (!parent_node()) on_change(nullptr, 0x0FFFFFFF);
}

void TZervaSlice::on_destroy(TObject* sender) {
  if (auto* component = dynamic_cast<TComponent*>(sender)) notification(component, opRemove);
}

void TZervaSlice::on_change(TObject* sender, unsigned code) {
  if (IsComponentLoading(this)) return;
  TZervaCube* cube = get_cube();
  if (cube && !cube->is_loaded()) return;
  if (sender != static_cast<TObject*>(parent_node()) && code != 0x40000) return;
  if ((code & 0x60002) && get_active()) link_dims();
  if (code == 0x80000000) {
    set_parent_node(nullptr);
    return;
  }
  if (code == 0x20000) {
    do_on_loaded();
    return;
  }
  if (code == 0x40000) {
    set_active(true);
    return;
  }
  if (get_active() && (!cube || !cube->get_facts()->get_active())) {
    set_active(false);
    return;
  }
  if (code & 0x901) StateChanged(code);
}

// ---- streaming ----

void TZervaSlice::InitBeforeReading() {
  TNodeComponent::InitBeforeReading();
  delete_filter();
  dims_->Clear();
}

void TZervaSlice::DefineProperties(TFiler* filer) {
  TNodeComponent::DefineProperties(filer);
  TStorageHelper helper;
  helper.IgnoreProperty(filer, "DimGroups");
  helper.IgnoreProperty(filer, "MainAxisDim");
  filer->DefineProperty(
      "MainAxis", [this](TReader* reader) { read_main_axis(reader); }, nullptr, false);
  filer->DefineBinaryProperty(
      "OldFilterData", [this](TStream* stream) { read_filter_data(stream); },
      [this](TStream* stream) { write_filter_data(stream); }, filter_data_wanted());
}

void TZervaSlice::read_main_axis(TReader* reader) {
  int value = 0;
  if (reader->NextValue() == vaIdent) {
    const AnsiString ident = reader->ReadIdent();
    if (ident == "da_vertical")
      value = da_vertical;
    else if (ident == "da_horizontal")
      value = da_horizontal;
    else
      value = -1;
  } else {
    value = reader->ReadInteger();
  }
  if (value != da_vertical && value != da_horizontal) RaiseNonGeometricalAxis(value);
  root_axis_ = GetOppositeAxis(static_cast<TDimAxis>(value));
}

// Stored bytes that wait for the cube, and edits not yet applied, are kept
// as well as an engine filter: saving before activation loses nothing.
bool TZervaSlice::filter_data_wanted() {
  if (!filter_) return false;
  TDimsFilterImpl* impl = filter_->impl();
  return filter_->HasFilter() || impl->has_stored_data() || impl->has_any_data();
}

void TZervaSlice::read_filter_data(TStream* stream) {
  if (auto* data = dynamic_cast<TLoadingSliceData*>(get_loading_data())) data->SetOldFilterData(stream);
}

void TZervaSlice::write_filter_data(TStream* stream) { get_filter_impl()->write_stored_data(stream); }

TLoadingData* TZervaSlice::CreateLoadingData() { return new TLoadingSliceData(this); }

void TZervaSlice::loaded() {
  TNodeComponent::loaded();
  do_on_loaded();
}

void TZervaSlice::do_on_loaded() {
  on_change(get_cube(), 0x0FFFFFFF);
  {
    TOLAPFields::Updating bracket(dims_.get());
    dims_->on_changed(0x20000);
  }
  TInDestructor::TakeEnding();
  chain().notify(0x20000);
}

// ---- loading data ----

TLoadingSliceData::TLoadingSliceData(TZervaSlice* slice) : slice_(slice) {}

TLoadingSliceData::~TLoadingSliceData() = default;

void TLoadingSliceData::SetOldFilterData(TStream* stream) {
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(stream, 0);
  TDimsFilterImpl::check_stored_data(copy->Memory(), copy->Size());
  filter_data_ = std::move(copy);
}

void TLoadingSliceData::FixComponent() {
  if (!filter_data_) return;
  filter_data_->SetPosition(0);
  slice_->get_filter_impl()->set_stored_data(filter_data_.get());
  filter_data_.reset();
}

// ---- filling from the cube ----

bool CreateDimsFromCube(TZervaSlice* slice, unsigned long flags, TDimAxis axis) {
  if (!slice) RaiseNullArgument();
  TZervaCube* cube = slice->EnsureCube();
  TSliceDims* dims = slice->get_dims();
  if (cube->get_dims()->Count() == 0 && dims->Count() == 0) return false;
  const int answer = AskRecreateFields(dims, static_cast<unsigned>(flags), TXT_S_RECREATE_DIMS);
  if (answer == idCancelRecreate) return false;
  const bool recreate = answer == idRecreate;
  unsigned changes = 0;
  {
    TOLAPFields::Updating bracket(dims);
    if (recreate) dims->Clear();
    for (int i = 0; i < cube->get_dims()->Count(); ++i) {
      TCubeDim* dim = cube->get_dims()->Items(i);
      if (!recreate && dims->Find(dim->FieldName())) continue;
      dims->Add(dim, axis, -1);
    }
    changes = dims->pending_bits() & ~0x40000000u;
  }
  TInDestructor::TakeEnding();
  return changes != 0;
}
