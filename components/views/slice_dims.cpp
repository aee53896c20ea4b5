/*
 * Keeps a slice's dimensions in one collection sorted by axis and translates axis and position
 * into a collection index. A position counts from the start of its axis; the starts are found by
 * scanning the sorted items and cached in starts_, so code that changes an axis or the order has
 * to reset them. Ordinary moves go through MoveTo, which validates, announces the change, updates
 * axis and index, and reports it afterwards. Loading and silent updates take a shorter path
 * without the range checks.
 */
#include "components/views/slice_dims.h"

#include "components/cube/cube_dim.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/dims_filter.h"
#include "components/views/zerva_slice.h"
#include "platform/rtl/format.h"

// Position is not stored, because the order of the items together with their axes already gives
// it.
ZERVA_PUBLISHED(TSliceDim,
                Property("Axis", &TSliceDim::get_axis, &TSliceDim::set_axis).Default(da_outside),
                Property("Position", &TSliceDim::get_position, &TSliceDim::set_position).Stored(false),
                Property("Options", &TSliceDim::get_options, &TSliceDim::set_options)
                    .Stored(&TSliceDim::store_options),
                Property("DisallowMultipleValues", &TSliceDim::get_disallow_multiple_values,
                         &TSliceDim::set_disallow_multiple_values))
ZERVA_PUBLISHED(TSliceDims)

namespace {

bool geometric(TDimAxis axis) { return axis == da_vertical || axis == da_horizontal; }

}  // namespace

// Switches on the int value so that a number outside the enumeration still gets a text.
const char* GetAxisName(TDimAxis axis) {
  switch (static_cast<int>(axis)) {
    case da_vertical: return "vertical";
    case da_horizontal: return "horizontal";
    case da_outside: return "outside";
    case da_invisible: return "invisible";
    default: return "<INVALID>";
  }
}

// ---- TSliceDim ----

TSliceDim::TSliceDim(TCollection* collection) : TDimField(nullptr) { join(collection); }

void TSliceDim::SetCollection(TCollection* value) {
  TDimField::SetCollection(value);
  // Only the first entry into a TSliceDims puts the item on the outside axis; joined_ keeps a
  // later change of collection from doing so again.
  if (joined_ || !dims()) return;
  joined_ = true;
  set_axis(da_outside);
}

TSliceDim::~TSliceDim() {
  // The items behind this one move up when it goes, so cached starts would no longer hold.
  if (TSliceDims* d = dims()) d->reset_axis_sizes();
}

TSliceDims* TSliceDim::dims() const { return dynamic_cast<TSliceDims*>(Collection()); }

bool TSliceDim::is_root() const {
  TSliceDims* d = dims();
  return d && d->get_root() == this;
}

// Entering or leaving the invisible axis sends 1032, which is 8 with bit 1024 added; other moves,
// including those within one axis, send 8.
unsigned TSliceDim::move_code(TDimAxis from, TDimAxis to) {
  return ((from == da_invisible) != (to == da_invisible)) ? 1032u : 8u;
}

void TSliceDim::set_axis(TDimAxis axis) {
  if (axis == axis_) return;
  TSliceDims* d = dims();
  if (!d || d->silent() || IsComponentLoading(d->get_owner_component())) {
    axis_ = axis;
    if (!d) return;
    d->reset_axis_sizes();
    // A loader restores the order itself; otherwise the item goes behind
    // the others of its axis, so the collection stays sorted.
    if (IsComponentLoading(d->get_owner_component())) return;
    int target = 0;
    // Counts the others on this axis or a lower one, which is the index after this item is taken
    // out. With others on axes numbered 0, 1, 1, 2, a move to axis 1 gives 3.
    for (int i = 0; i < d->Count(); ++i)
      if (d->Items(i) != this && d->Items(i)->axis_ <= axis) ++target;
    set_index(target);
    return;
  }
  // Position -1 means the last place on the axis.
  MoveTo(axis, -1);
}

int TSliceDim::get_position() const {
  TSliceDims* d = dims();
  if (!d) return -1;
  return Index() - d->GetAxisStart(axis_);
}

bool TSliceDim::MoveTo(TDimAxis axis, int position) {
  TSliceDims* d = dims();
  if (!d) return false;
  // Code told of the move before it is made may free this dimension.
  TServedOperation op;
  op.serve(this, ERR_FLD_UNBOUND);
  // The width as it will be with this item on the axis. Coming from elsewhere to an axis holding 2
  // gives 3, so positions -3 to 2 are allowed and -1 becomes 2.
  int width = d->GetAxisWidth(axis);
  if (axis_ != axis || (width == 0 && (position == 0 || position == -1))) ++width;
  CheckRange(position, -width, width - 1, ERR_S_DIMPOS_RANGE);
  if (position < 0) position += width;
  if (axis_ == axis && position == get_position()) return false;
  // The root dimension has to stay first on the vertical or horizontal axis.
  if (is_root()) {
    if (!geometric(axis)) RaiseNonGeometricalAxis(axis);
    if (position != 0) CheckRange(position, 0, 0, ERR_S_DIMPOS_RANGE);
  }
  // The index is meant for the collection with this item already taken out. Coming from a lower
  // axis, its removal shifts the target axis down by one: from index 0 to position 0 of an axis
  // that starts at 2, the target is 1.
  const int target = d->GetAxisStart(axis) + position - (axis_ < axis ? 1 : 0);
  const unsigned code = move_code(axis_, axis);
  // Announced while axis and order are still the old ones; on_changed follows once both are
  // updated.
  d->changing(code);
  axis_ = axis;
  if (is_root())
    if (TZervaSlice* s = d->slice()) s->store_root_axis(axis);
  set_index(target);
  op.done();
  d->on_changed(code);
  return true;
}

void TSliceDim::set_index(int index) {
  TSliceDims* d = dims();
  if (!d) return;
  FieldsUpdate(
      d,
      [&] {
        // Reset before the move because the caller may just have changed axis_, and again after it
        // because the order is new. The base SetIndex is named explicitly, as the override below
        // would lead back here.
        d->reset_axis_sizes();
        TCollectionItem::SetIndex(index);
        d->reset_axis_sizes();
      },
      true);
}

void TSliceDim::SetIndex(int value) {
  TSliceDims* d = dims();
  if (!d) return;
  TComponent* owner = d->get_owner_component();
  if (d->silent() || IsComponentLoading(owner)) {
    set_index(value);
    return;
  }
  // Outside loading and silent updates an index can be set only at design time; an index that is
  // out of range or unchanged is ignored.
  if (!owner || !owner->ComponentState().Contains(csDesigning)) return;
  if (value < 0 || value >= d->Count() || value == Index()) return;
  // The item takes over the axis of the one whose place it gets, which keeps the collection sorted
  // by axis.
  const TDimAxis axis = d->Items(value)->get_axis();
  const unsigned code = move_code(axis_, axis);
  d->changing(code);
  axis_ = axis;
  set_index(value);
  d->on_changed(code);
}

bool TSliceDim::CanMoveTo(TDimAxis axis, int position, bool after, move_pos_t& result) {
  return GetSafeSite<TSliceDims>()->CanMoveDim(this, axis, position, after, result);
}

bool TSliceDim::CanMoveTo(TSliceDim* other, bool after, move_pos_t& result) {
  if (!other) RaiseNullArgument();
  return CanMoveTo(other->get_axis(), other->get_position(), after, result);
}

TCubeDim* TSliceDim::cube_dim() const {
  // The linked parent item comes first; without one the cube is searched by field name. No slice
  // or no cube gives null.
  if (auto* linked = dynamic_cast<TCubeDim*>(get_parent_item())) return linked;
  TSliceDims* d = dims();
  TZervaSlice* s = d ? d->slice() : nullptr;
  TZervaCube* cube = s ? s->get_cube() : nullptr;
  return cube ? cube->get_dims()->Find(FieldName()) : nullptr;
}

TFieldType TSliceDim::get_db_field_type() const {
  TCubeDim* dim = cube_dim();
  return dim ? dim->get_db_field_type() : ftUnknown;
}

bool TSliceDim::HasFilter() const {
  TCubeDim* dim = cube_dim();
  if (!dim) return false;
  return TDimsFilter::safe_filter(this)->HasFilter(dim);
}

Variant TSliceDim::get_visible_values(int index) const { return TDimsFilter::GetValue(this, index, fs_Visible); }

int TSliceDim::get_visible_count() const {
  TCubeDim* dim = cube_dim();
  if (!dim) RaiseNullArgument();
  return TDimsFilter::safe_filter(this)->GetValuesCount(dim, TFilterStates{fs_Visible});
}

void TSliceDim::set_disallow_multiple_values(bool value) {
  TSliceDims* d = dims();
  TZervaSlice* s = d ? d->slice() : nullptr;
  // The filter is told before single_ changes, so if it raises, the flag keeps its old value.
  // Without a slice the flag is simply stored.
  if (s) {
    s->check_active_state(false, true);
    TZervaCube* cube = s->get_cube();
    // On the invisible axis the flag waits, as activation leaves it, until
    // the dimension takes part in the values again.
    if (value != single_ && axis_ != da_invisible && cube && cube->get_active() && !IsComponentLoading(s))
      if (TCubeDim* dim = cube_dim()) s->GetDimensionsFilter()->DisallowMultipleValues(dim, value);
  }
  single_ = value;
}

AnsiString TSliceDim::GetDisplayName() {
  return ::Format("%s - %s [%d]", {TDimField::GetDisplayName(), AnsiString(GetAxisName(axis_)), get_position()});
}

void TSliceDim::assign(TPersistent* source) {
  TDimField::assign(source);
  auto* other = dynamic_cast<TSliceDim*>(source);
  if (!other) return;
  TSliceDims* d = dims();
  // Outside a collection there is no place to take over, so the axis stays as it is.
  if (d && (other->axis_ != axis_ || other->get_position() != get_position())) {
    if (other->dims() != d) {
      const bool changes_axis = other->axis_ != axis_;
      const int width = d->GetAxisWidth(other->axis_) + (changes_axis ? 1 : 0);
      int position = other->get_position();
      // A position from another collection may not exist here and is clamped instead of raising:
      // position 5 on an axis that will hold 3 becomes 2.
      if (position > width - 1) position = width - 1;
      if (position < 0) position = 0;
      const unsigned code = move_code(axis_, other->axis_);
      axis_ = other->axis_;
      d->reset_axis_sizes();
      int index = d->GetAxisStart(axis_) + position;
      if (index > d->Count() - 1) index = d->Count() - 1;
      set_index(index);
      d->on_changed(code);
    } else {
      // Within the same collection the position is known to exist, so the normal move with its
      // checks and notifications does the work.
      MoveTo(other->axis_, other->get_position());
    }
  }
  options_ = other->options_;
}

void TSliceDim::DefineProperties(TFiler* filer) {
  TDimField::DefineProperties(filer);
  TStorageHelper helper;
  // Lets streams that still hold DimAxis or GroupNo load: the first is read as Axis, the second is
  // skipped.
  helper.ReadRenamedProperty(filer, this, "DimAxis", "Axis");
  helper.IgnoreProperty(filer, "GroupNo");
}

// ---- TSliceDims ----

TSliceDims::TSliceDims(TZervaSlice* slice)
    : TSliceDimsBase(
          slice, "DIM%.03d",
          slice ? TFieldsChangeEvent(slice, &TZervaSlice::on_dims_change) : TFieldsChangeEvent()) {
  reset_axis_sizes();
}

TZervaSlice* TSliceDims::slice() const { return dynamic_cast<TZervaSlice*>(const_cast<TSliceDims*>(this)->GetOwner()); }

bool TSliceDims::is_slice_active() const {
  TZervaSlice* s = slice();
  return s && s->get_active();
}

// Slot a + 1 holds the start of axis a, and -1 marks it as not computed. Slot 0 is fixed at 0,
// which ends the recursion in GetAxisStart.
void TSliceDims::reset_axis_sizes() const {
  for (int& s : starts_) s = -1;
  starts_[0] = 0;
}

// Continues from the start of the axis below and steps over items of lower axes, so it depends on
// the sorted order. With items on axes 0, 0, 1, 3 the starts of axes 1 to 4 are 2, 3, 3, 4; an
// empty axis shares the start of the next.
int TSliceDims::GetAxisStart(int a) const {
  if (a < -1) a = -1;
  if (a > 4) a = 4;
  if (starts_[a + 1] >= 0) return starts_[a + 1];
  int start = GetAxisStart(a - 1);
  while (start < Count() && static_cast<int>(Items(start)->get_axis()) < a) ++start;
  starts_[a + 1] = start;
  return start;
}

TSliceDim* TSliceDims::GetDim(TDimAxis axis, int position) const {
  const int width = GetAxisWidth(axis);
  // Negative positions count from the end, -1 being the last. For an empty axis the range is 0 to
  // -1, which no position meets.
  CheckRange(position, -width, width - 1, ERR_S_DIMPOS_RANGE);
  if (position < 0) position += width;
  return Items(GetAxisStart(axis) + position);
}

TSliceDim* TSliceDims::Add(const AnsiString& name, TDimAxis axis, int position) {
  // The item is created first and then moved, so MoveTo's range rules apply to position. Both
  // steps share one update.
  return FieldsUpdate(this, [&] {
    TSliceDim* dim = add(&name);
    dim->MoveTo(axis, position);
    return dim;
  });
}

TSliceDim* TSliceDims::Add(TCubeDim* dim, TDimAxis axis, int position) {
  if (!dim) RaiseNullArgument();
  return FieldsUpdate(this, [&] {
    TSliceDim* added = Add(dim->FieldName(), axis, position);
    added->set_caption(dim->get_caption());
    return added;
  });
}

void TSliceDims::on_changing(unsigned code) {
  TSliceDimsBase::on_changing(code);
  // The move codes 8 and 1032 both meet this mask through bit 8, so a move drops the cached starts
  // before it is made.
  if (code & 0xDB) reset_axis_sizes();
}

void TSliceDims::on_changed(unsigned code) {
  // Reset before the base class passes the change on, so that code told of it computes positions
  // afresh.
  if (code & 0x20000) reset_axis_sizes();
  TSliceDimsBase::on_changed(code);
}

void TSliceDims::do_clear() {
  TSliceDimsBase::do_clear();
  // Starts cached for the old items would point past the end of the emptied collection.
  reset_axis_sizes();
}
