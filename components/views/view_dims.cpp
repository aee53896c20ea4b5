/*
 * Links a view's dimensions to those of its slice and answers questions about axes in the view's
 * own orientation. Resync adds what the slice has and the view lacks, links the items by setting
 * the parent and prunes an active view. Axis, type and mapped texts are asked through the linked
 * slice dimension, with a search by name as fallback. While the view's design flag 0 is set, axes
 * are swapped on the way to and from the slice. Flag changes are reported to the collection, while
 * collapsing works on the engine axis and notifies the view's chain.
 */
#include "components/views/view_dims.h"

#include "components/cube/cube_dim.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/chain_bracket.h"
#include "components/views/zerva_view.h"

ZERVA_PUBLISHED(TViewDim,
                Property("Descending", &TViewDim::get_descending, &TViewDim::set_descending).Default(false),
                Property("NoTotals", &TViewDim::get_no_totals, &TViewDim::set_no_totals).Default(false))
ZERVA_PUBLISHED(TViewDims)

namespace {

bool geometric(TDimAxis axis) { return axis == da_vertical || axis == da_horizontal; }

}  // namespace

// ---- TViewDim ----

TViewDims* TViewDim::dims() const { return dynamic_cast<TViewDims*>(Collection()); }

TZervaView* TViewDim::view() const { return GetSafeSite<TViewDims>(); }

void TViewDim::set_descending(bool value) {
  if (value == descending_) return;
  descending_ = value;
  // A dimension outside a TViewDims collection just keeps the value and tells nobody.
  if (TViewDims* d = dims()) d->on_changed(256);
}

void TViewDim::set_no_totals(bool value) {
  if (value == no_totals_) return;
  no_totals_ = value;
  if (TViewDims* d = dims()) d->on_changed(256);
}

void TViewDim::SetDimFlags(unsigned long flags) {
  FieldsUpdate(dims(), [&] {
    set_no_totals((flags & 2) != 0);
    set_descending((flags & 1) != 0);
  });
}

// Reads only the stored link, without the search by name in get_parent_item, so an unlinked
// dimension gives -1 even if the slice has one of its name. Resync deletes by this number, which
// is why it links first.
int TViewDim::no() const {
  auto* linked = dynamic_cast<TSliceDim*>(TCubeField::get_parent_item());
  return linked ? linked->no() : -1;
}

TSliceDim* TViewDim::get_parent_item() const {
  // A slice dimension being freed leaves its slice, and the view hears of it,
  // before it dies: one without a collection is no parent.
  if (auto* linked = dynamic_cast<TSliceDim*>(TCubeField::get_parent_item()); linked && linked->Collection())
    return linked;
  TZervaView* v = GetUnsafeSite<TViewDims>();
  TZervaSlice* slice = v ? v->get_slice() : nullptr;
  return slice ? slice->get_dims()->Find(FieldName()) : nullptr;
}

TDimAxis TViewDim::get_axis() const {
  TSliceDim* dim = get_parent_item();
  const TDimAxis axis = dim ? dim->get_axis() : da_invisible;
  TZervaView* v = GetUnsafeSite<TViewDims>();
  return v && v->get_design_flag(0) ? GetOppositeAxis(axis) : axis;
}

// A slice dimension whose cube lacks the dimension has no parent either.
TDimField* TViewDim::cube_dim() const {
  TSliceDim* dim = get_parent_item();
  TCubeDim* cube = dim ? dim->cube_dim() : nullptr;
  if (!cube) bad_parent();
  return cube;
}

TFieldType TViewDim::get_db_field_type() const { return cube_dim()->get_db_field_type(); }

AnsiString TViewDim::GetMapped(const Variant& value) const { return cube_dim()->GetMapped(value); }

AnsiString TViewDim::GetDisplayText(const Variant& value) const {
  if (value.IsNull()) {
    TZervaView* v = GetUnsafeSite<TViewDims>();
    return v ? v->get_null_value_string() : AnsiString();
  }
  return TDimField::GetDisplayText(value);
}

void TViewDim::Collapse(bool collapse, bool whole) {
  TZervaView* v = view();
  // An inactive view refuses first, whatever its dimensions' parents.
  v->check_active_state(true, true);
  TSliceDim* dim = get_parent_item();
  if (!dim) bad_parent();
  const TDimAxis axis_code = get_axis();
  if (!geometric(axis_code)) return;
  // The wait handler may free or close the view (or what it rests on): the
  // collapse ends there.
  TServedOperation op;
  op.serve_active(v, ERR_V_INACTIVE);
  ActionWorking working(v, v->OnActionWait, wat_Collapse);
  ChainBracket bracket(v->chain());
  TViewAxis* axis = v->get_axis(axis_code);
  KVOLAP::ViewAxis& engine = axis->engine();
  // The counters tell afterwards whether any level really changed; without a change no listener is
  // notified.
  const int before = v->change_counters();
  const int level_before = axis->get_drill_down_level();
  // The innermost level is left out, as it has no level below it to collapse. On an axis of width
  // 4, a dimension at position 1 handles level 1 alone, or levels 1 and 2 with whole; one at
  // position 3 handles none.
  const int last = axis->get_width() - 1;
  const int first = dim->get_position();
  const int end = whole ? last : first + 1;
  engine_call([&] {
    for (int level = first; level < end && level < last; ++level) engine.collapse_level(level, collapse);
  });
  // What is told of the collapse from here on (the view's listeners, the
  // wait's end) lets it stand.
  op.done();
  if (v->change_counters() == before) return;
  // A moved drill level is told as 0x6000, which is 0x2000 and 0x4000 together, so the bits of
  // both axes are set; otherwise only the bit of the collapsed axis goes out.
  if (axis->get_drill_down_level() != level_before)
    v->chain().notify(0x6000);
  else
    v->chain().notify(axis_code == da_horizontal ? 0x2000 : 0x4000);
}

void TViewDim::assign(TPersistent* source) {
  // A slice dimension is assigned in two passes, its cube dimension first, so that what the slice
  // dimension itself sets wins.
  if (auto* slice_dim = dynamic_cast<TSliceDim*>(source))
    if (TCubeDim* cube = slice_dim->cube_dim()) TDimField::assign(cube);
  TDimField::assign(source);
  if (auto* other = dynamic_cast<TViewDim*>(source)) {
    set_descending(other->descending_);
    set_no_totals(other->no_totals_);
  }
}

void TViewDim::SetIndex(int value) {
  FieldsUpdate(dims(), [&] { TDimField::SetIndex(value); }, true);
}

// ---- TViewDims ----

TViewDims::TViewDims(TZervaView* view)
    : Base(view, "DIM%.03d", view ? TFieldsChangeEvent(view, &TZervaView::on_dims_change) : TFieldsChangeEvent()) {}

TViewDims::TViewDims(TZervaView* view, TMetaClass* item_class)
    : Base(view, item_class, "DIM%.03d",
           view ? TFieldsChangeEvent(view, &TZervaView::on_dims_change) : TFieldsChangeEvent()) {}

TZervaView* TViewDims::view() const { return dynamic_cast<TZervaView*>(const_cast<TViewDims*>(this)->GetOwner()); }

TViewDim* TViewDims::Add(const AnsiString& name) {
  if (TViewDim* existing = Find(name)) return existing;
  return Base::add(&name);
}

TViewDim* TViewDims::add(TDimField* field) {
  return FieldsUpdate(this, [&] {
    TViewDim* dim = Add(field->FieldName());
    // The format is taken over even when Add returned a dimension that was already there.
    dim->set_format(field->Format());
    return dim;
  });
}

void TViewDims::Resync() {
  TZervaView* v = view();
  TZervaSlice* slice = v ? v->get_slice() : nullptr;
  if (!slice) return;
  FieldsUpdate(
      this,
      [&] {
        TSliceDims* slice_dims = slice->get_dims();
        for (int i = 0; i < slice_dims->Count(); ++i)
          if (!Find(slice_dims->Items(i)->FieldName())) add(slice_dims->Items(i));
        // Linking comes after the adding, so new items are covered too, and before the pruning,
        // which deletes by the engine number a link supplies.
        set_parent(slice_dims);
        if (!v->get_active()) return;
        // Runs backwards because Delete shifts the items behind the deleted one.
        for (int i = Count() - 1; i >= 0; --i)
          if (Items(i)->no() < 0) Delete(i);
      },
      true);
}

int TViewDims::GetAxisWidth(TDimAxis axis) const {
  TZervaView* v = view();
  TZervaSlice* slice = v ? v->get_slice() : nullptr;
  if (!slice) return axis == da_invisible ? Count() : 0;
  if (v->get_design_flag(0)) axis = GetOppositeAxis(axis);
  // The slice's own count serves except for the invisible dimensions of an inactive view: there
  // the view's items are counted, which may differ from the slice's until the next Resync.
  if (axis != da_invisible || v->get_active()) return slice->get_dims()->GetAxisWidth(axis);
  int count = 0;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->get_axis() == da_invisible) ++count;
  return count;
}

int TViewDims::get_axis_current_width(TDimAxis axis) const {
  if (!geometric(axis)) return GetAxisWidth(axis);
  // The drill level counts from 0, so level 2 means 3 levels shown.
  return view()->get_axis(axis)->get_drill_down_level() + 1;
}

TViewDim* TViewDims::GetDim(TDimAxis axis, int index) {
  TZervaView* v = view();
  if (!v) bad_owner();
  TZervaSlice* slice = v->get_slice();
  if (axis == da_invisible && !v->get_active()) {
    if (!slice) {
      CheckRange(index, 0, Count() - 1, ERR_V_DIM_POS);
      return Items(index);
    }
    std::vector<TViewDim*> invisible;
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->get_axis() == da_invisible) invisible.push_back(Items(i));
    const int width = static_cast<int>(invisible.size());
    if (width == 0) {
      const TVarRec args[] = {index, GetAxisName(axis)};
      throw EOLAPOutOfRange(ERR_V_DIM_POS, args, 1);
    }
    CheckRange(index, -width, width - 1, ERR_V_DIM_POS);
    // A negative index counts from the end: with width 3, -1 gives item 2 and -3 gives item 0.
    return invisible[static_cast<size_t>(index < 0 ? width + index : index)];
  }
  if (!slice) {
    const TVarRec args[] = {index, GetAxisName(axis)};
    throw EOLAPOutOfRange(ERR_V_DIM_POS, args, 1);
  }
  TSliceDim* slice_dim = slice->get_dims()->GetDim(v->get_design_flag(0) ? GetOppositeAxis(axis) : axis, index);
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->get_parent_item() == slice_dim) return Items(i);
  // A slice dimension without a view dimension gets one now, so the caller need not wait for the
  // next Resync.
  return add(slice_dim);
}
