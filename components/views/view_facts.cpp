/*
 * Keeps the facts a view shows: which are visible and in what order, how each is scaled and
 * styled, and which cube fact stands behind it. Links to cube facts are renewed lazily, by a
 * search by name once the stamp of the cube facts' generation has changed. The collection holds a
 * visibility order that sync_counts builds and reset_visibility drops, so positions must be read
 * after a sync. Showing or hiding a fact also updates the fact set and the sorts of an active
 * view. Style changes reach each fact's listener, which invalidates its styler and reports to the
 * collection.
 */
#include "components/views/view_facts.h"

#include "components/cube/cube_fact.h"
#include "components/cube/field_names.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "components/views/fact_styler.h"
#include "components/views/view_cell.h"
#include "components/views/view_styling.h"
#include "components/views/zerva_view.h"
#include "engine/facts/fact_set.h"

ZERVA_PUBLISHED(TViewFact,
                Property("ScaleFactor", &TViewFact::get_scalefactor, &TViewFact::set_scalefactor)
                    .Stored(&TViewFact::store_scalefactor),
                Property("Visible", &TViewFact::get_visible, &TViewFact::set_visible),
                Property("OwnsStylesheet", &TViewFact::get_owns_stylesheet, &TViewFact::set_owns_stylesheet)
                    .Default(false),
                Property("Appearance", &TViewFact::get_appearance, &TViewFact::set_appearance)
                    .Stored(&TViewFact::store_appearance),
                Property("Stylesheet", &TViewFact::get_stylesheet, &TViewFact::set_stylesheet)
                    .Stored(&TViewFact::store_stylesheet))
ZERVA_PUBLISHED(TViewFacts)

namespace {

// The stamp a link records: the cube facts' generation, never 0.
int stamp_of(const TCubeFacts* facts) { return facts ? static_cast<int>(facts->generation()) + 1 : 0; }

}  // namespace

// ---- TViewFact ----

TViewFact::TViewFact(TCollection* collection)
    : TFactField(nullptr),
      styler_(std::make_unique<TFactStyler>()),
      sheet_listener_(notify_listener_t::TChangeEvent(this, &TViewFact::on_change),
                      notify_client_t::TDestroyEvent([this](TObject* sender) {
                        if (sender == sheet_) sheet_ = nullptr;
                      })) {
  styler_->appearance().chain().add(sheet_listener_);
  join(collection);
  TViewFacts* f = facts();
  TZervaView* v = f ? f->view() : nullptr;
  // In a view being designed, a fact added while the view is active starts hidden, and one added
  // to an inactive view starts visible.
  if (v && v->designing()) visible_ = !v->get_active();
}

// A sort by the fact goes with it, whether it was shown or hidden, while the
// fact still knows its view.
void TViewFact::BeforeDestruction() {
  try {
    TViewFacts* f = facts();
    if (TZervaView* v = f ? f->view() : nullptr; v && v->get_active()) v->CancelSortsBy(no());
  } catch (...) {
  }
  TFactField::BeforeDestruction();
}

TViewFact::~TViewFact() {
  try {
    change_visible(false);
  } catch (...) {
  }
  // The order holds plain pointers to facts. It is dropped here as well because change_visible
  // returns early for a fact that is already hidden.
  if (TViewFacts* f = facts()) f->reset_visibility();
  styler_->appearance().chain().remove(sheet_listener_);
  // An owned sheet dies with the fact; a referenced one lives on and only loses the listener,
  // which would otherwise point into freed memory.
  if (owns_) free_private();
  else if (sheet_) sheet_->chain().remove(sheet_listener_);
}

TViewFacts* TViewFact::facts() const { return dynamic_cast<TViewFacts*>(Collection()); }

TZervaView* TViewFact::view() const { return GetSafeSite<TViewFacts>(); }

void TViewFact::set_parent_item(TCubeField* item) {
  TCubeField::set_parent_item(item);
  // The typed copy lets get_parent_item skip a cast, and the stamp records the generation this
  // link, even a null one, was made against.
  typed_parent_ = dynamic_cast<TCubeFact*>(item);
  TViewFacts* f = facts();
  stamp_ = f ? stamp_of(f->get_parent()) : 0;
}

TCubeFact* TViewFact::do_resync() {
  TViewFacts* f = facts();
  TCubeFacts* parent = f ? f->get_parent() : nullptr;
  if (!parent) {
    set_parent_item(nullptr);
    return nullptr;
  }
  // An unchanged stamp means the last search still holds, also when it found nothing: a missing
  // name is not searched again until the cube facts change.
  if (stamp_ != 0 && stamp_ == stamp_of(parent)) return dynamic_cast<TCubeFact*>(TCubeField::get_parent_item());
  TCubeFact* fact = parent->Find(FieldName());
  set_parent_item(fact);
  TZervaView* v = f->view();
  // A shown fact without a usable cube fact hides itself on an active view. Link and stamp are set
  // before this, so the get_visible inside set_visible comes back here, finds the stamp current
  // and does not search again.
  if (visible_ && (!fact || fact->no() < 0) && v && v->get_active()) set_visible(false);
  return fact;
}

TCubeFact* TViewFact::get_parent_item() {
  // Cells ask for the number over and over: the typed parent spares a cast.
  TCubeField* parent = TCubeField::get_parent_item();
  TCubeFact* linked = parent == typed_parent_ ? typed_parent_ : dynamic_cast<TCubeFact*>(parent);
  if (linked && linked->no() >= 0) return linked;
  return do_resync();
}

int TViewFact::no() {
  TCubeFact* fact = get_parent_item();
  return fact ? fact->no() : -1;
}

bool TViewFact::get_visible() {
  auto* linked = dynamic_cast<TCubeFact*>(TCubeField::get_parent_item());
  // Asking for visibility may renew the link and thereby hide the fact, so visible_ is read last.
  if (!linked || linked->no() < 0) do_resync();
  return visible_;
}

void TViewFact::set_visible(bool value) {
  // Code told of the change may free this fact.
  const TGoingFlag self(this);
  change_visible(value);
  if (value || self.going()) return;
  // Streams of older releases store only the hidden facts; the view shows
  // the others once it is read.
  TViewFacts* f = facts();
  TZervaView* v = f ? f->view() : nullptr;
  if (v && IsComponentLoading(v)) v->loading_view_data()->Add(this);
}

void TViewFact::change_visible(bool value) {
  if (value == get_visible()) return;
  TViewFacts* f = facts();
  TZervaView* v = f ? f->view() : nullptr;
  // The facts' callback told of the change may free this fact or the view.
  TServedOperation op;
  op.serve(this, ERR_V_INACTIVE);
  op.serve(v, ERR_V_INACTIVE);
  const bool active = v && v->get_active();
  const int number = no();
  // The refusal comes before the change is announced, so a failed call leaves the flag as it was.
  // Hiding needs no engine number.
  if (value && number < 0 && active) {
    const TVarRec args[] = {FieldName()};
    throw EOLAPStateError(ERR_V_FACT_INACTIVE, args, 0);
  }
  if (f) f->changing(1024);
  visible_ = value;
  if (number >= 0 && active) {
    TZervaSlice* slice = v->get_slice();
    if (value) {
      slice->slice(true)->slice->factset()->use_fact(static_cast<unsigned>(number), true);
    } else {
      v->CancelSortsBy(number);
      update_used_facts(slice);
    }
  }
  op.done();
  if (f) f->on_changed(1024);
}

int TViewFact::get_position() {
  TViewFacts* f = facts();
  if (!f || !get_visible()) return -1;
  f->sync_counts();
  for (int i = 0; i < f->visible_; ++i)
    if (f->order_[static_cast<size_t>(i)] == this) return i;
  return -1;
}

void TViewFact::set_position(int index) {
  TViewFacts* f = facts();
  if (!f) return;
  if (get_visible()) {
    f->MoveVisible(get_position(), index);
    return;
  }
  // Showing the fact adds one to the visible ones, so the count itself is a valid index: with 3
  // visible facts, 0 .. 3 are accepted.
  CheckRange(index, 0, f->visible_count(), ERR_V_VISIBLE_RANGE);
  FieldsUpdate(f, [&] {
    set_visible(true);
    f->MoveVisible(get_position(), index);
  });
}

void TViewFact::set_scalefactor(double value) {
  if (value == scale_) return;
  scale_ = value;
  if (TViewFacts* f = facts()) f->on_changed(256);
}

double TViewFact::GetValue(int col, int row) { return TViewCell(view(), col, row).get_value(this).value; }

AnsiString TViewFact::GetDisplayText(int col, int row) {
  return TViewCell(view(), col, row).get_display_text(this);
}

void TViewFact::SortView(TDimAxis axis, unsigned section) { view()->SortByFact(this, axis, section); }

void TViewFact::assign(TPersistent* source) {
  TFactField::assign(source);
  if (auto* other = dynamic_cast<TViewFact*>(source)) {
    set_scalefactor(other->scale_);
    set_appearance(other->get_appearance());
    set_visible(other->get_visible());
    // Ownership is dropped first so that the next call references the source's sheet; if the
    // source owns its sheet, the last call then turns that reference into a private copy.
    set_owns_stylesheet(false);
    set_stylesheet(other->get_stylesheet());
    set_owns_stylesheet(other->get_owns_stylesheet());
  }
}

void TViewFact::DefineProperties(TFiler* filer) {
  TFactField::DefineProperties(filer);
  // Values stored under Scale and Format are read into ScaleFactor and the appearance's format;
  // the null pair ends the table.
  static const TRenamePropMap renames[] = {
      {"Scale", "ScaleFactor"}, {"Format", "Appearance.Format.Value"}, {nullptr, nullptr}};
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, this, renames);
}

TZervaStyle* TViewFact::get_appearance() { return &styler_->appearance(); }

void TViewFact::set_appearance(const TZervaStyle* source) { styler_->appearance().Assign(source); }

bool TViewFact::store_appearance() const { return !styler_->appearance().get_enabled_properties().Empty(); }

int TViewFact::style_fills() const { return styler_->fills(); }

void TViewFact::reference(TZervaStylesheet* sheet) {
  if (sheet_) sheet_->chain().remove(sheet_listener_);
  sheet_ = sheet;
  if (sheet) sheet->chain().add(sheet_listener_);
}

TZervaStylesheet* TViewFact::make_private(TZervaStylesheet* base) const {
  TZervaView* v = view();
  auto* sheet = new TZervaStylesheet(v, base ? base : TZervaBuiltinStyles::Self()->stylesheet(), true);
  sheet_ = sheet;
  sheet->chain().add(const_cast<notify_client_t&>(sheet_listener_));
  return sheet;
}

void TViewFact::free_private() {
  TZervaStylesheet* sheet = sheet_;
  if (!sheet) return;
  // Listener and pointer go first, so freeing the sheet does not call back into this fact.
  sheet->chain().remove(sheet_listener_);
  sheet_ = nullptr;
  sheet->Free();
}

TZervaStylesheet* TViewFact::get_stylesheet() const {
  // An owned sheet is made at the first request, based on the view's sheet, so a fact that is
  // never asked has none.
  if (owns_ && !sheet_) {
    TZervaView* v = view();
    make_private(v ? v->get_stylesheet() : nullptr);
  }
  return sheet_;
}

void TViewFact::set_stylesheet(TZervaStylesheet* sheet) {
  if (sheet == sheet_) return;
  if (owns_) {
    // An owning fact copies the content and keeps its own object; null drops that object, and the
    // next get_stylesheet makes a new one.
    if (sheet) get_stylesheet()->Assign(sheet);
    else free_private();
  } else {
    reference(sheet);
  }
  on_change(sheet, 0);
}

void TViewFact::set_owns_stylesheet(bool owns) {
  if (owns == owns_) return;
  if (sheet_) {
    if (owns) {
      // The pointer is saved because reference(nullptr) clears sheet_; the private sheet then gets
      // the same base as the referenced one and a copy of its content.
      TZervaStylesheet* referenced = sheet_;
      reference(nullptr);
      make_private(referenced->get_base_stylesheet())->Assign(referenced);
    } else {
      free_private();
    }
    on_change(this, 0);
  }
  owns_ = owns;
}

bool TViewFact::store_stylesheet() const {
  if (!owns_) return sheet_ != nullptr;
  return sheet_ && (sheet_->get_rules().Count() > 0 || !sheet_->get_status_texts().get_use_parent());
}

TZervaStylesheet* TViewFact::get_effective_stylesheet() const {
  // Tests sheet_ directly instead of calling get_stylesheet, so that styling cells does not create
  // private sheets.
  if (sheet_) return sheet_;
  TZervaView* v = view();
  if (TZervaStylesheet* shared = v ? v->get_stylesheet() : nullptr) return shared;
  return TZervaBuiltinStyles::Self()->stylesheet();
}

const TZervaStyle& TViewFact::get_style(const TZervaDatapoint& point) {
  // The key packs 24 bits of stamp, 8 bits of level + 1 and 32 bits of group; adding 1 makes level
  // -1 a 0. Stamp 1, level 0 and group 5 give (1 << 40) | (1 << 32) | 5.
  const TZervaDatapoint::Datapoint* data = point.data();
  // The datapoint's identity: its level, its group and the slice state it
  // was made in; the permutation is the slice's and changes with the stamp.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(data->stamp) & 0xFFFFFF) << 40) |
                       (static_cast<uint64_t>(static_cast<uint8_t>(data->point.level + 1)) << 32) |
                       static_cast<uint32_t>(data->point.group);
  TZervaView* v = view();
  TZervaSlice* slice = v ? v->get_slice() : nullptr;
  const TViewFactStyling fact(this, slice ? slice->get_cube() : nullptr);
  return styler_->get_style(get_effective_stylesheet(), TDatapointStyling(point), &fact, key);
}

void TViewFact::on_change(TObject*, unsigned) {
  // Cached styles are dropped before the report, so a listener that redraws at once gets the new
  // ones.
  styler_->invalidate();
  if (TViewFacts* f = facts()) f->on_changed(256);
}

void TViewFact::SetIndex(int value) {
  if (value == Index()) return;
  TViewFacts* f = facts();
  const bool visible = f && get_visible();
  const int before = visible ? get_position() : -1;
  if (visible) f->changing(8);
  TFactField::SetIndex(value);
  // Only a new place among the visible facts is reported. In A, B, C with B hidden, moving A from
  // index 0 to 1 passes B alone; A stays at position 0 and on_changed is not called.
  if (visible && get_position() != before) f->on_changed(8);
}

// ---- TViewFacts ----

TViewFacts::TViewFacts(TZervaView* view)
    : Base(view, "FACT%.03d",
           view ? TFieldsChangeEvent(view, &TZervaView::on_facts_change) : TFieldsChangeEvent()) {}

TViewFacts::TViewFacts(TZervaView* view, TMetaClass* item_class)
    : Base(view, item_class, "FACT%.03d",
           view ? TFieldsChangeEvent(view, &TZervaView::on_facts_change) : TFieldsChangeEvent()) {}

TZervaView* TViewFacts::view() const {
  return dynamic_cast<TZervaView*>(const_cast<TViewFacts*>(this)->GetOwner());
}

TViewFact* TViewFacts::Add(const AnsiString& name, const AnsiString& caption) {
  return FieldsUpdate(this, [&] {
    TViewFact* fact = Base::add(&name);
    fact->set_caption(caption);
    return fact;
  });
}

TViewFact* TViewFacts::Add(TCubeFact* fact) { return Add(fact->FieldName(), fact->get_caption()); }

TCubeFacts* TViewFacts::get_parent() const {
  TZervaView* v = view();
  if (!v) return nullptr;
  // An active view keeps the cube facts taken by reset_parent; an inactive one looks them up
  // through its slice on each call.
  if (v->get_active()) return parent_;
  TZervaSlice* slice = v->get_slice();
  TZervaCube* cube = slice ? slice->get_cube() : nullptr;
  return cube ? cube->get_facts() : nullptr;
}

void TViewFacts::set_parent(TOLAPFields* parent) {
  Base::set_parent(parent);
  if (parent) return;
  // Stamp 0 never counts as current, so each fact searches for its cube fact anew.
  for (int i = 0; i < Count(); ++i) Items(i)->stamp_ = 0;
}

void TViewFacts::reset_parent() {
  parent_ = nullptr;
  set_parent(nullptr);
  TZervaView* v = view();
  if (v && v->get_active()) parent_ = v->get_slice()->get_cube()->get_facts();
  seen_stamp_ = 0;
  resync();
}

void TViewFacts::resync() {
  const int stamp = stamp_of(get_parent());
  if (stamp == seen_stamp_) return;
  reset_visibility();
  seen_stamp_ = stamp;
}

void TViewFacts::reset_visibility() {
  order_.clear();
  ordered_ = false;
  visible_ = 0;
  // -1 marks the counts as not taken, apart from a true count of 0.
  bound_ = active_ = -1;
}

void TViewFacts::sync_counts() {
  if (Count() == 0) {
    if (bound_ < 0) bound_ = active_ = 0;
    visible_ = 0;
    return;
  }
  resync();
  if (ordered_) return;
  const int n = Count();
  // Re-link first: a fact whose cube fact went away may hide itself, which
  // drops the order being built.
  for (int i = 0; i < n; ++i) Items(i)->get_visible();
  std::vector<TViewFact*> order(static_cast<size_t>(n), nullptr);
  int front = 0;
  int back = n - 1;
  int bound = 0;
  int active = 0;
  // Visible facts fill the array from the front in collection order, hidden ones from the back. A,
  // b, C, d with b and d hidden gives A, C, d, b and a visible_ of 2; get_invisible_item counts
  // from the end and so returns b, then d.
  for (int i = 0; i < n; ++i) {
    TViewFact* fact = Items(i);
    if (fact->visible_)
      order[static_cast<size_t>(front++)] = fact;
    else
      order[static_cast<size_t>(back--)] = fact;
    if (auto* cube_fact = dynamic_cast<TCubeFact*>(fact->TCubeField::get_parent_item())) {
      ++bound;
      if (cube_fact->no() >= 0) ++active;
    }
  }
  order_ = std::move(order);
  visible_ = front;
  bound_ = bound;
  active_ = active;
  ordered_ = true;
}

TViewFact* TViewFacts::get_visible_item(int index) {
  sync_counts();
  CheckRange(index, 0, visible_ - 1, ERR_V_VISIBLE_RANGE);
  return order_[static_cast<size_t>(index)];
}

TViewFact* TViewFacts::get_invisible_item(int index) {
  sync_counts();
  const int hidden = Count() - visible_;
  CheckRange(index, 0, hidden - 1, ERR_V_INVISIBLE_RANGE);
  return order_[static_cast<size_t>(Count() - 1 - index)];
}

void TViewFacts::MoveVisible(int from, int to) {
  TViewFact* moving = get_visible_item(from);
  TViewFact* target = get_visible_item(to);
  if (moving == target) return;
  moving->SetIndex(to == 0 ? target->Index() : get_visible_item(to - 1)->Index() + 1);
}

void TViewFacts::on_changing(unsigned code) {
  // 0x4C8 contains 1024 and 8, the codes used for visibility and index changes, but not 256, so
  // scale and style changes keep the order.
  if (code & 0x4C8) reset_visibility();
  Base::on_changing(code);
}

void TViewFacts::Notify(TCollectionItem* item, TCollectionNotification action) {
  reset_visibility();
  Base::Notify(item, action);
}

bool CreateFactsFromCube(TZervaView* view, unsigned long flags, bool visible) {
  if (!view) RaiseNullArgument();
  TZervaCube* cube = view->EnsureSlice()->EnsureCube();
  TCubeFacts* cube_facts = cube->get_facts();
  // Without cube facts nothing is asked and the existing view facts stay, whatever the flags say.
  if (cube_facts->Count() == 0) return false;
  TViewFacts* facts = view->get_facts();
  const int answer = AskRecreateFields(facts, static_cast<unsigned>(flags), TXT_V_RECREATE_FACTS);
  if (answer == idCancelRecreate) return false;
  return FieldsUpdate(facts, [&] {
    if (answer == idRecreate) facts->Clear();
    bool added = false;
    for (int i = 0; i < cube_facts->Count(); ++i) {
      TCubeFact* fact = cube_facts->Items(i);
      // Keeping means that a fact already present by name is skipped with its settings untouched,
      // so visible applies to the added ones only.
      if (answer == idKeepAndAdd && facts->Find(fact->FieldName())) continue;
      facts->Add(fact)->set_visible(visible);
      added = true;
    }
    return added;
  });
}
