/*
 * Keeps collections of uniquely named fields and tells their owner before and after each change.
 * An item's rename or move first announces itself through changing(), then passes renaming(),
 * which refuses duplicates and drops the old index entry, and finally renamed(), which enters the
 * new name and restores sorted order. The names_ map and the items' own names must therefore
 * change together, in that order. Update brackets gather change bits in pending_ and report them
 * once when the outermost one closes. Since owner handlers may free the objects involved, the
 * operations guard themselves against continuing on something gone.
 */
#include "components/cube/olap_fields.h"

#include <exception>

#include "components/cube/field_names.h"
#include "components/foundation/served_operation.h"
#include "components/foundation/zerva_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_format.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/strings.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TOLAPFieldItem, Property("FieldName", &TOLAPFieldItem::FieldName, &TOLAPFieldItem::set_name))
ZERVA_PUBLISHED(TOLAPFields)

namespace {

constexpr const char* kDefaultTemplate = "FIELD%.03d";
// Nesting that a dying collection keeps for good.
constexpr int kForever = 1 << 24;

}  // namespace

void RaiseUnboundField() { throw EOLAPFieldError(ERR_FLD_UNBOUND); }

// ---- TOLAPFieldItem ----

TOLAPFieldItem::TOLAPFieldItem(TCollection* collection) : TWRefCollectionItem(nullptr) { join(collection); }

void TOLAPFieldItem::RestsOn(TRestsOn& rests) const {
  rests.serve(this, &RaiseStateError, ERR_FLD_UNBOUND);
  rests.serve(Collection(), &RaiseStateError, ERR_FLD_UNBOUND);
}

void TOLAPFields::RestsOn(TRestsOn& rests) const { rests.serve(this, &RaiseStateError, ERR_FLD_UNBOUND); }

// Null both for an item without a collection and for one whose collection is not a TOLAPFields.
TOLAPFields* TOLAPFieldItem::fields() const { return dynamic_cast<TOLAPFields*>(Collection()); }

void TOLAPFieldItem::set_name(const AnsiString& name) {
  const AnsiString trimmed = Trim(name);
  // The comparison uses the trimmed text, so setting " Sales " on an item named "Sales" announces
  // nothing.
  if (trimmed == name_) return;
  validate_name(trimmed);
  TOLAPFields* owner = fields();
  // The owner's handler may free this item, the collection or what the
  // owner approved the rename on, or change that: the rename then ends
  // there.
  TServedOperation op;
  if (owner) {
    owner->serve_site(op);
    op.serve(owner, ERR_FLD_UNBOUND);
  }
  op.serve(this, ERR_FLD_UNBOUND);
  if (owner) {
    owner->changing(fcc_Rename);
    // Must run while name_ still holds the old name, which is the key it removes from the index. A
    // duplicate throws here, before the item has changed.
    owner->renaming(this, trimmed);
  }
  name_ = trimmed;
  name_changed();
  if (owner) {
    owner->renamed(this);
    op.done();
    owner->on_changed(fcc_Rename);
  }
}

void TOLAPFieldItem::set_collection(TCollection* collection) {
  TCollection* old = Collection();
  if (old == collection) return;
  auto* to = dynamic_cast<TOLAPFields*>(collection);
  if (collection && !to) throw EInvalidOperation("The owner TOLAPFieldItem is not TOLAPFields descendant.");
  if (to && !InheritsFrom(to->ItemClass())) throw EListError(SInvalidPropertyValue);
  auto* from = dynamic_cast<TOLAPFields*>(old);
  // The owners' handlers may free this item or either collection: the move
  // then ends there.
  TServedOperation op;
  op.serve(to, ERR_FLD_UNBOUND);
  op.serve(from, ERR_FLD_UNBOUND);
  op.serve(this, ERR_FLD_UNBOUND);
  // Holds back the old collection's report until this function ends, when the item has already
  // moved. With no old collection the bracket does nothing.
  TOLAPFields::Updating bracket(from);
  AnsiString name = name_;
  if (to) {
    // A nameless item gets its name from the target before the duplicate check, so that renaming()
    // and renamed() work with the same name.
    if (name.empty()) name = to->generate_name();
    to->changing(fcc_Join);
    to->renaming(this, name);
  }
  if (from) {
    announce(from, fcc_Leave);
    // The empty name means leaving: the index entry is removed and fcc_Leave is noted in the open
    // bracket. The target has accepted the name by now, so a duplicate there throws while the item
    // is still registered here.
    from->renaming(this, AnsiString());
  }
  name_ = name;
  TWRefCollectionItem::SetCollection(collection);
  if (to) {
    to->renamed(this);
    op.done();
    to->on_changed(fcc_Join);
  }
}

void TOLAPFieldItem::announce(TOLAPFields* fields, unsigned code) {
  // The handler can stop a live item's move by throwing, but not the removal of an item that is
  // being deleted.
  if (!deleting()) return fields->changing(code);
  try {
    fields->changing(code);
  } catch (...) {
    // Going anyway: the owner hears the report that follows.
  }
}

void TOLAPFieldItem::Assign(TPersistent* source) {
  if (source == this) return;
  TOLAPFields* owner = fields();
  if (owner) owner->changing(fcc_Rename);
  FieldsUpdate(owner, [&] { assign(source); });
}

void TOLAPFieldItem::assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TOLAPFieldItem*>(source)) {
    set_name(item->FieldName());
    return;
  }
  TPersistent::Assign(source);
}

void TOLAPFieldItem::validate_name(const AnsiString& name) const {
  // set_name passes trimmed text, so a name of blanks alone arrives empty and is refused too.
  if (name.empty()) throw EOLAPFieldError(ERR_FLD_EMPTYNAME);
}

// ---- TOLAPFields ----

TOLAPFields::TOLAPFields(TPersistent* owner, TMetaClass* item_class, const AnsiString& name_template,
                         const TFieldsChangeEvent& callback)
    : TWRefOwnedCollection(owner, item_class), callback_(callback) {
  if (!item_class || !item_class->InheritsFrom(TOLAPFieldItem::StaticClass()))
    throw EInvalidOperation("The collection cannot contain items of this type");
  name_template_ = Trim(name_template);
  // A blank template falls back to the default without a check; one supplied by the caller must
  // pass CheckNameTemplate, since generate_name relies on different numbers giving different
  // names.
  if (name_template_.empty()) name_template_ = kDefaultTemplate;
  else CheckNameTemplate(name_template_);
}

TOLAPFields::~TOLAPFields() {
  // With both counters raised, changing() returns at once and on_changed() only collects bits, so
  // the owner hears nothing of the teardown. The items are freed here because names_ still exists;
  // it is gone by the time the base destructor runs.
  nesting_ = silent_ = kForever;
  while (Count() > 0) Items(Count() - 1)->Free();
}

void TOLAPFields::BeforeDestruction() {
  nesting_ = silent_ = kForever;
  TWRefOwnedCollection::BeforeDestruction();
}

// names_ does not exist until a first name is entered, so an absent map means not found. An empty
// name is never looked up.
TOLAPFieldItem* TOLAPFields::Find(const AnsiString& name, bool raise) const {
  if (!name.empty() && names_) {
    auto it = names_->find(name);
    if (it != names_->end()) return it->second;
  }
  if (raise) {
    const TVarRec args[] = {name};
    throw EOLAPFieldError(ERR_FLD_NOT_FOUND, args, 0);
  }
  return nullptr;
}

TOLAPFieldItem* TOLAPFields::add(const AnsiString* name) {
  changing(fcc_Join);
  const bool outer = in_bracket();
  // Saved before the new bracket opens, so a failed add can put back exactly what an enclosing
  // bracket had gathered. Without an enclosing one, pending_ returns to bare fcc_Bracket, which
  // on_changed masks out, and no callback follows.
  const unsigned outer_bits = pending_;
  return FieldsUpdate(
      this,
      [&] {
        auto* item = static_cast<TOLAPFieldItem*>(TCollection::Add());
        if (!name) return item;
        // The callback told of the name may free the item, or these fields.
        const TGoingFlag fields_going(this);
        const TGoingFlag item_going(item);
        try {
          item->set_name(*name);
        } catch (...) {
          if (!item_going.going()) item->Free();
          // Nothing changed: the bracket reports nothing of this attempt.
          if (!fields_going.going()) pending_ = outer ? outer_bits : fcc_Bracket;
          throw;
        }
        return item;
      },
      true);
}

int TOLAPFields::IndexOf(const TOLAPFieldItem* item) const {
  return item && item->Collection() == this ? item->Index() : -1;
}

void TOLAPFields::Clear() {
  changing(fcc_Clear);
  FieldsUpdate(this, [this] { do_clear(); }, true);
}

void TOLAPFields::do_clear() { TCollection::Clear(); }

void TOLAPFields::Assign(TPersistent* source) {
  // Without this test, assign() would clear the collection and then find no items left to copy.
  if (source == this) return;
  changing(fcc_All);
  FieldsUpdate(this, [&] { assign(source); });
}

void TOLAPFields::assign(TPersistent* source) {
  auto* from = dynamic_cast<TCollection*>(source);
  if (!from) return TPersistent::Assign(source);
  Clear();
  // Each new item copies its counterpart through its own Assign, so the source may be any
  // TCollection whose items the new ones accept.
  for (int i = 0; i < from->Count(); ++i) TCollection::Add()->Assign(from->Items(i));
}

void TOLAPFields::set_item(int index, TOLAPFieldItem* item) {
  FieldsUpdate(this, [&] { Items(index)->Assign(item); });
}

void TOLAPFields::GetFieldNames(TStrings* list) const {
  for (int i = 0; i < Count(); ++i) list->Add(static_cast<TOLAPFieldItem*>(Items(i))->FieldName());
}

void TOLAPFields::set_sorted(bool sorted) {
  sorted_ = sorted;
  if (!sorted_ || !names_) return;
  int index = 0;
  // The map runs in name order, so handing out 0, 1, 2 settles one position after another: B, C, A
  // becomes A, B, C once A moves to 0. Turning sorting off leaves the present order alone.
  for (auto& entry : *names_) entry.second->TCollectionItem::SetIndex(index++);
}

void TOLAPFields::BeginUpdate() {
  // Only the outermost bracket starts afresh; an inner one must not wipe bits already gathered.
  if (nesting_ == 0) pending_ = fcc_Bracket;
  ++nesting_;
  TWRefOwnedCollection::BeginUpdate();
}

void TOLAPFields::EndUpdate() {
  TWRefOwnedCollection::EndUpdate();
  // A surplus call is ignored, so the counter cannot fall below zero and keep later brackets from
  // reporting.
  if (nesting_ <= 0) return;
  if (--nesting_ == 0) on_changed(pending_);
}

void TOLAPFields::changing(unsigned code) {
  // Silence stops only announcements in advance; on_changed does not look at silent_, so the
  // closing report still goes out.
  if (silent_ > 0 || owner_loading()) return;
  // The change comes after the announcement: a collection that the owner's
  // handler freed ends it here.
  TServedOperation op;
  op.serve(this, ERR_FLD_UNBOUND);
  on_changing(code);
}

void TOLAPFields::on_changing(unsigned code) {
  // fcc_Bracket by itself is no change and is masked out. The last argument is true before a
  // change and false after it.
  if ((code & ~fcc_Bracket) && callback_) callback_(this, code, true);
}

void TOLAPFields::on_changed(unsigned code) {
  if (in_bracket()) {
    pending_ |= code;
    return;
  }
  if (code == 0) code = pending_;
  // Cleared before the callback, and also while the owner is loading, so bits gathered during
  // loading are dropped rather than reported later.
  pending_ = 0;
  if (owner_loading()) return;
  // Told once the change is whole: what the owner's handler frees ends
  // nothing (the callers read nothing of what went).
  const TFinalCalls change_is_whole;
  if ((code & ~fcc_Bracket) && callback_) callback_(this, code, false);
}

TComponent* TOLAPFields::get_owner_component() const {
  TPersistent* owner = const_cast<TOLAPFields*>(this)->GetOwner();
  if (auto* component = dynamic_cast<TComponent*>(owner)) return component;
  // Climbs through collections owned by other collections until a component is found; an owner of
  // any other type ends the search with null.
  if (auto* fields = dynamic_cast<TOLAPFields*>(owner)) return fields->get_owner_component();
  return nullptr;
}

bool TOLAPFields::owner_loading() const { return IsComponentLoading(get_owner_component()); }

void TOLAPFields::renaming(TOLAPFieldItem* item, const AnsiString& new_name) {
  if (names_) {
    if (!new_name.empty()) {
      auto taken = names_->find(new_name);
      // An entry that already points to this item is no conflict. The test comes before the erase
      // below, so a throw leaves the index as it was.
      if (taken != names_->end() && taken->second != item) {
        const TVarRec args[] = {new_name};
        throw EOLAPFieldError(ERR_FLD_DUPLICATE, args, 0);
      }
    }
    auto own = names_->find(item->name_);
    // The pointer is compared as well as the name, so another item's entry under that name is not
    // removed.
    if (own != names_->end() && own->second == item) names_->erase(own);
  }
  if (new_name.empty()) on_changed(fcc_Leave);
}

void TOLAPFields::renamed(TOLAPFieldItem* item) {
  if (!names_) names_ = std::make_unique<std::map<AnsiString, TOLAPFieldItem*>>();
  // emplace keeps an entry that already exists; then inserted is false and the item stays where it
  // is.
  auto [entry, inserted] = names_->emplace(item->name_, item);
  if (!sorted_ || !inserted) return;
  // Before its successor in name order (a later item moves down first, so
  // it lands one place lower), else last.
  auto next = std::next(entry);
  const int current = item->Index();
  int target = Count() - 1;
  // Adding B at index 3 after A, C, D finds C at 1 and moves B there. Renaming A to C in A, B, D
  // finds D at 2; as the item sits below it, the target drops to 1 and the result is B, C, D.
  if (next != names_->end()) {
    target = next->second->Index();
    if (current < target) --target;
  }
  item->TCollectionItem::SetIndex(target);
}

AnsiString TOLAPFields::generate_name() const {
  // A template that passed its check names different numbers differently;
  // the bound only stops one that repeats itself.
  const int limit = 2 * Count() + 1000;
  // Counting starts at the number of items, so with 3 items it tries 3 first, then 4 if that name
  // is taken, for at most 1006 tries.
  for (int n = Count(), tries = 0; tries < limit; ++n, ++tries) {
    const TVarRec args[] = {n};
    AnsiString name = ZervaFormat(name_template_, args, 0);
    if (!Find(name)) return name;
  }
  const TVarRec args[] = {name_template_};
  throw EOLAPFieldError(ERR_FLD_BADNAMEFMT, args, 0);
}

// ---- TOLAPFields::Updating ----

TOLAPFields::Updating::Updating(TOLAPFields* fields, bool silent)
    : fields_(fields),
      going_(fields),
      was_going_(going_.going()),
      silent_(silent),
      in_flight_(std::uncaught_exceptions()) {
  if (!fields_) return;
  fields_->BeginUpdate();
  if (silent_) ++fields_->silent_;
}

TOLAPFields::Updating::~Updating() noexcept(false) {
  // Fields that began to go inside the bracket are not touched again. If they were already going
  // when it opened, it is still closed, to balance its BeginUpdate.
  if (!fields_ || (going_.going() && !was_going_)) return;
  // Silence is lifted before EndUpdate, so changes made by the handler of the closing report are
  // announced again.
  if (silent_) --fields_->silent_;
  // The exception count taken at construction lets the close tell a normal end from unwinding.
  CloseInDestructor(in_flight_, [this] { fields_->EndUpdate(); });
}
