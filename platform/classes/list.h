// Pointer lists: TList (untyped, borrowed pointers), TObjectList (objects,
// freed on removal when it owns them) and TClassList (class references).
//
// An index outside 0..Count()-1 raises EListError "List index out of bounds
// (%d)". Notify tells subclasses of every non-null pointer added, extracted
// (removed without being deleted) or deleted.
#pragma once

#include <vector>

#include "platform/classes/tobject.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
  ZERVA_CLASS(TList, TObject)

  TList() = default;
  ~TList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  void* Items(int index) const;
  void SetItem(int index, void* item);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  int IndexOf(const void* item) const;

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Deletes the first occurrence; its former index, or -1.
  int Remove(void* item);
  enum TDirection { FromBeginning, FromEnd };
  // Removes the first occurrence met from the given end without deleting
  // it; item, or null.
  void* ExtractItem(void* item, TDirection direction);
  void* Extract(void* item) { return ExtractItem(item, FromBeginning); }
  void Exchange(int index1, int index2);
  void Move(int from, int to);
  // Deletes every item, last first.
  virtual void Clear();

 protected:
  virtual void Notify(void*, TListNotification) {}
  void check_index(int index) const;

 private:
  std::vector<void*> items_;
};

class TObjectList : public TList {
  ZERVA_CLASS(TObjectList, TList)

  explicit TObjectList(bool owns_objects = true) : OwnsObjects(owns_objects) {}
  ~TObjectList() override;

  TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
  int Add(TObject* object) { return TList::Add(object); }
  void Insert(int index, TObject* object) { TList::Insert(index, object); }
  int IndexOf(const TObject* object) const { return TList::IndexOf(object); }
  int Remove(TObject* object) { return TList::Remove(object); }
  TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }

  bool OwnsObjects;

 protected:
  void Notify(void* item, TListNotification action) override;
};

class TClassList : public TList {
  ZERVA_CLASS(TClassList, TList)

  TClassList() = default;
  TMetaClass* Items(int index) const { return static_cast<TMetaClass*>(TList::Items(index)); }
  int Add(TMetaClass* cls) { return TList::Add(cls); }
  int IndexOf(const TMetaClass* cls) const { return TList::IndexOf(cls); }
  int Remove(TMetaClass* cls) { return TList::Remove(cls); }
};
