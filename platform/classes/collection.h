// TCollection and TCollectionItem: an ordered, owning list of items of one
// class, with update brackets and change notification.
//
// The collection owns its items: freeing an item takes it out; clearing or
// freeing the collection frees them, last first. Items are best made with
// Add/Insert, which build the item completely before it joins the
// collection, so that Notify(cnAdded) and Added see the item's real class.
// Changes reach Update (null item: "everything changed") only outside
// BeginUpdate/EndUpdate; EndUpdate reports once more when the count falls.
//
// An item destroyed with delete (or by a std::unique_ptr) goes as one freed
// with Free(): BeforeDestruction runs first, while the item has its full
// type, so it leaves its collection with the same notifications. Unlike
// Free(), delete cannot be refused: an item whose leaving raises (an owner
// that refuses to let it go) leaves all the same, and delete raises nothing.
#pragma once

#include <vector>

#include "platform/classes/persistent.h"

ZERVA_ENUM(TCollectionNotification, uint8_t, cnAdded, cnExtracting, cnDeleting);

class TCollection;

class TCollectionItem : public TPersistent {
  ZERVA_CLASS(TCollectionItem, TPersistent)

  using TCreateArg = TCollection*;
  // Joins collection (if not null) at once; see the note above.
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  // Leaves the collection while the item still has its full type.
  void BeforeDestruction() override;
  TCollection* Collection() const { return collection_; }
  // Leaves the current collection, then joins value at its end.
  virtual void SetCollection(TCollection* value);
  // Unique within the collection, never reused.
  int ID() const { return id_; }
  // Position in the collection, -1 outside one.
  int Index() const;
  // Moves the item; EListError for a position outside the collection.
  virtual void SetIndex(int value);
  virtual AnsiString GetDisplayName() { return ClassName(); }
  // "<collection path>[<index>]", or the class name outside a collection.
  AnsiString GetNamePath() override;
  TPersistent* GetOwner() override;

 protected:
  // Reports a change of this item (or of all items) to the collection.
  void Changed(bool all_items);
  // True while delete takes the item down: a refusal of its leaving cannot
  // keep it then, so the refusals of announcements go unheeded.
  bool deleting() const { return deleting_; }

 private:
  friend class TCollection;
  // BeforeDestruction for delete: errors are not passed on; an item still
  // in its collection afterwards leaves by SetCollection, else without a word.
  void BeforeDelete() noexcept override;
  TCollection* collection_ = nullptr;
  int id_ = 0;
  bool deleting_ = false;
};

class TCollection : public TPersistent {
  ZERVA_CLASS(TCollection, TPersistent)

  // REQUIRES: item_class derives from TCollectionItem.
  explicit TCollection(TMetaClass* item_class);
  ~TCollection() override;
  void BeforeDestruction() override;

  TMetaClass* ItemClass() const { return item_class_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError outside 0..Count()-1.
  TCollectionItem* Items(int index) const;
  // Items(index)->Assign(value).
  void SetItem(int index, TCollectionItem* value);
  TCollectionItem* FindItemID(int id) const;

  // A new item of ItemClass at the end.
  TCollectionItem* Add();
  // A new item at index.
  TCollectionItem* Insert(int index);
  // Notifies cnDeleting, then frees the item.
  void Delete(int index);
  // Frees every item, last first, inside one update bracket.
  void Clear();

  virtual void BeginUpdate() { ++update_count_; }
  virtual void EndUpdate();
  int UpdateCount() const { return update_count_; }

  // From another collection: clears, then adds one item per source item and
  // assigns it, inside one update bracket.
  void Assign(TPersistent* source) override;
  // "<owner path>.<property>", or the class name without an owner.
  AnsiString GetNamePath() override;
  // The owner's published property that holds this collection, or "".
  AnsiString PropName();

 protected:
  virtual void Added(TCollectionItem*) {}
  virtual void Deleting(TCollectionItem*) {}
  // Base: cnAdded calls Added, cnDeleting calls Deleting.
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  // item is null when every item may have changed.
  virtual void Update(TCollectionItem*) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void insert_item(TCollectionItem* item);
  void remove_item(TCollectionItem* item);
  // remove_item for an item that cannot stay: when a notification raises,
  // the item is taken out all the same.
  void let_go(TCollectionItem* item) noexcept;
  // Out of the list, without a word.
  void take_out(TCollectionItem* item);
  void free_items();

  TMetaClass* item_class_;
  std::vector<TCollectionItem*> items_;
  int update_count_ = 0;
  int next_id_ = 0;
};

class TOwnedCollection : public TCollection {
  ZERVA_CLASS(TOwnedCollection, TCollection)

  TOwnedCollection(TPersistent* owner, TMetaClass* item_class) : TCollection(item_class), owner_(owner) {}
  TPersistent* GetOwner() override { return owner_; }

 private:
  TPersistent* owner_;
};
