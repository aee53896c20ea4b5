/*
 * Implements the ordered list that owns its items and the two-way link between item and
 * collection. Joining runs through insert_item and leaving through remove_item, which notify
 * around the change of list and then report it by Changed. Update is called only while
 * update_count_ is zero. Notifications can run code that frees the item or the collection, so the
 * steps after them check what is left.
 */
#include "platform/classes/collection.h"

#include <algorithm>
#include <iterator>

#include "platform/classes/held.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TCollectionItem)
ZERVA_PUBLISHED(TCollection)
ZERVA_PUBLISHED(TOwnedCollection)

// ---- TCollectionItem ----

TCollectionItem::TCollectionItem(TCollection* collection) {
  DeleteRunsBeforeDelete();
  if (collection) collection->insert_item(this);
}

TCollectionItem::~TCollectionItem() {
  // Reached with collection_ still set only if the item has not left before. let_go is used
  // because a destructor must not raise.
  if (collection_) collection_->let_go(this);
}

void TCollectionItem::BeforeDestruction() { SetCollection(nullptr); }

void TCollectionItem::BeforeDelete() noexcept {
  deleting_ = true;
  try {
    BeforeDestruction();
  } catch (...) {
    // Nothing can keep the item: it leaves below, however far this went.
  }
  try {
    // A second attempt, for when BeforeDestruction raised or an override did not leave the
    // collection.
    SetCollection(nullptr);
  } catch (...) {
  }
  if (collection_) collection_->let_go(this);
}

void TCollectionItem::SetCollection(TCollection* value) {
  if (collection_ == value) return;
  // Leaving comes first: if it raises, the item stays where it was; if joining then fails on the
  // item's class, it belongs to no collection.
  if (collection_) collection_->remove_item(this);
  if (value) value->insert_item(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int value) {
  const int current = Index();
  if (current < 0 || current == value) return;
  auto& items = collection_->items_;
  if (value < 0 || value >= static_cast<int>(items.size())) throw EListError(SListIndexError, {value});
  // value is the position in the final list, since the item is erased first: moving A to 2 in A B
  // C D gives B C D, then B C A D.
  items.erase(items.begin() + current);
  items.insert(items.begin() + value, this);
  Changed(true);
}

AnsiString TCollectionItem::GetNamePath() {
  if (!collection_) return ClassName();
  return Format("%s[%d]", {collection_->GetNamePath(), Index()});
}

TPersistent* TCollectionItem::GetOwner() { return collection_; }

void TCollectionItem::Changed(bool all_items) {
  if (collection_ && collection_->update_count_ == 0) collection_->Update(all_items ? nullptr : this);
}

// ---- TCollection ----

TCollection::TCollection(TMetaClass* item_class) : item_class_(item_class) {}

TCollection::~TCollection() { free_items(); }

void TCollection::BeforeDestruction() { free_items(); }

void TCollection::free_items() {
  update_count_ = 1;  // no change reports while going away
  while (!items_.empty()) {
    TCollectionItem* item = items_.back();
    item->Free();
    // An item going already (code its leaving ran frees the collection)
    // stays where it is: it leaves the list here.
    if (!items_.empty() && items_.back() == item) take_out(item);
  }
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
  return items_[static_cast<size_t>(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value) { Items(index)->Assign(value); }

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

TCollectionItem* TCollection::Add() {
  // The holder frees the new object if it turns out not to be a collection item.
  TOwnedPtr<TObject> made(item_class_->CreateInstance(nullptr));
  auto* item = dynamic_cast<TCollectionItem*>(made.get());
  if (!item) throw EListError(SInvalidPropertyValue);
  // Given up before joining, because from then on the collection owns the item and would free it
  // too.
  made.release();
  item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count()) throw EListError(SListIndexError, {index});
  // The item joins at the end, so cnAdded is heard before it moves to index.
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  TCollectionItem* item = Items(index);
  // Freeing the item then also sends cnExtracting as it leaves. Clear frees items without
  // cnDeleting.
  Notify(item, cnDeleting);
  item->Free();
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  try {
    while (!items_.empty()) items_.back()->Free();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  // Brackets nest: going from 2 to 1 reports nothing, from 1 to 0 calls Update(nullptr).
  --update_count_;
  Changed();
}

void TCollection::Changed() {
  if (update_count_ == 0) Update(nullptr);
}

void TCollection::insert_item(TCollectionItem* item) {
  if (!item->InheritsFrom(item_class_)) throw EListError(SInvalidPropertyValue);
  // What the item rests on changes.
  TCallOutCheckpoint::NoteChange();
  items_.push_back(item);
  item->collection_ = this;
  // The counter never goes back: after ids 0, 1, 2, deleting the last item and adding another
  // gives 3.
  item->id_ = next_id_++;
  const THeld<TCollection> self(this);
  Notify(item, cnAdded);
  // Code told of it may have freed the collection (and the item with it).
  if (self) Changed();
}

void TCollection::remove_item(TCollectionItem* item) {
  // Sent while the item is still listed, so an override that raises here keeps it in the
  // collection.
  Notify(item, cnExtracting);
  // Code told of it may have freed the collection, which took the item out
  // first.
  if (item->collection_ != this) return;
  take_out(item);
  Changed();
}

void TCollection::let_go(TCollectionItem* item) noexcept {
  try {
    remove_item(item);
  } catch (...) {
    // The item may have been taken out before the error, for example when Update raised.
    if (item->collection_ == this) take_out(item);
  }
}

void TCollection::take_out(TCollectionItem* item) {
  TCallOutCheckpoint::NoteChange();
  // Searched from the end: Clear removes the last item each time.
  const auto found = std::find(items_.rbegin(), items_.rend(), item);
  // A reverse iterator's base() is one place past its element, so it is advanced first: for the
  // last of three items, base() moves from 3 to 2, the index to erase.
  if (found != items_.rend()) items_.erase(std::next(found).base());
  item->collection_ = nullptr;
}

void TCollection::Notify(TCollectionItem* item, TCollectionNotification action) {
  // cnExtracting has no hook of its own; only an override of Notify hears it.
  if (action == cnAdded) Added(item);
  if (action == cnDeleting) Deleting(item);
}

void TCollection::Assign(TPersistent* source) {
  auto* from = dynamic_cast<TCollection*>(source);
  if (!from) return TPersistent::Assign(source);
  BeginUpdate();
  try {
    Clear();
    // What hears of an item added may free items of from.
    for (TCollectionItem* item : Living(from->items_)) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TCollection::PropName() {
  TPersistent* owner = GetOwner();
  if (!owner) return AnsiString();
  // Finds the property by identity, comparing each class-typed property's object with this
  // collection.
  for (const TPropInfo* p : GetPropList(owner->ClassType()))
    if (p->PropType->Kind == tkClass && GetObjectProp(owner, p) == this) return p->Name;
  return AnsiString();
}

AnsiString TCollection::GetNamePath() {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const AnsiString path = owner->GetNamePath();
  const AnsiString prop = PropName();
  // A path with a missing part would be misleading, so the class name stands in for the whole.
  if (path.empty() || prop.empty()) return ClassName();
  return path + "." + prop;
}
