/*
 * Tests how a collection reports its changes to a subclass and how it parts with its items.
 * TFields logs what Notify and Update tell it, so the tests compare that log to see both the
 * events and their order. TCube owns such a collection and publishes it as a property, which gives
 * assignment by property and name paths something to work on. Flags and a callback on the test
 * classes refuse a removal, or free the whole collection in the middle of one.
 */
#include "platform/classes/collection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/rtl/call_out.h"

namespace {

class TFieldItem : public TCollectionItem {
  ZERVA_CLASS(TFieldItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;

  AnsiString FieldName;
  // A source that is no TFieldItem goes to the base Assign, which raises EConvertError.
  void Assign(TPersistent* source) override {
    if (auto* f = dynamic_cast<TFieldItem*>(source)) {
      FieldName = f->FieldName;
      return;
    }
    TCollectionItem::Assign(source);
  }
  AnsiString GetDisplayName() override { return FieldName; }
  // Changed(false) reports this one item; writing FieldName directly, as add() does, reports
  // nothing.
  void Rename(const AnsiString& name) {
    FieldName = name;
    Changed(false);
  }
  // An item that refuses to be freed.
  bool Kept = false;
  // Raises before the base method runs, so Free() gives up while the item is still in its
  // collection.
  void BeforeDestruction() override {
    if (Kept) throw Exception("Kept.");
    TCollectionItem::BeforeDestruction();
  }
};

// Logs notifications with the item's display name, which needs its full type.
class TFields : public TOwnedCollection {
  ZERVA_CLASS(TFields, TOwnedCollection)
  using TOwnedCollection::TOwnedCollection;

  std::vector<std::string> log;
  // Raises when an item is about to leave.
  bool KeepItems = false;
  // Runs when an item is about to leave, in place of the rest.
  std::function<void()> OnExtracting;
  using TCollection::Changed;

 protected:
  void Notify(TCollectionItem* item, TCollectionNotification action) override {
    // Raised ahead of the log, so a refused removal leaves no entry.
    if (KeepItems && action == cnExtracting) throw Exception("Kept.");
    // Leaves at once, without the log or the base call, because the callback may have freed this
    // collection.
    if (OnExtracting && action == cnExtracting) return OnExtracting();
    // Indexed by the notification, so the order must match the enumeration's.
    static const char* names[] = {"added ", "extracting ", "deleting "};
    log.push_back(names[action] + item->GetDisplayName());
    TOwnedCollection::Notify(item, action);
  }
  void Update(TCollectionItem* item) override { log.push_back("update " + (item ? item->GetDisplayName() : "all")); }
};

class TCube : public TComponent {
  ZERVA_CLASS(TCube, TComponent)
  explicit TCube(TComponent* owner) : TComponent(owner), dims_(new TFields(this, TFieldItem::StaticClass())) {}
  TFields* GetDimensions() const { return dims_.get(); }
  void SetDimensions(TFields* value) { dims_->Assign(value); }

 private:
  TOwnedPtr<TFields> dims_;
};

}  // namespace

ZERVA_PUBLISHED(TFieldItem)
ZERVA_PUBLISHED(TFields)
ZERVA_PUBLISHED(TCube, Property("Dimensions", &TCube::GetDimensions, &TCube::SetDimensions))

namespace {

TFieldItem* add(TFields* fields, const char* name) {
  auto* item = static_cast<TFieldItem*>(fields->Add());
  item->FieldName = name;
  return item;
}

struct CollectionTest : ::testing::Test {
  TOwnedPtr<TCube> cube{new TCube(nullptr)};
  // Borrowed from cube, so it must be declared after it and dangles once cube is reset.
  TFields* fields = cube->GetDimensions();
};

TEST_F(CollectionTest, AddSeesTheItemsRealClassAndReportsChanges) {
  auto* item = static_cast<TFieldItem*>(fields->Add());
  EXPECT_EQ(fields->log, (std::vector<std::string>{"added ", "update all"}));
  EXPECT_EQ(item->ClassName(), "TFieldItem");
  fields->log.clear();
  item->Rename("Region");
  EXPECT_EQ(fields->log, std::vector<std::string>{"update Region"});
  EXPECT_EQ(item->Collection(), fields);
  EXPECT_EQ(item->Index(), 0);
}

TEST_F(CollectionTest, DeleteClearAndFreeNotifyWhileTheItemIsWhole) {
  add(fields, "A");
  add(fields, "B");
  add(fields, "C");
  fields->log.clear();
  // Delete adds a deleting notice in front; Free() and Clear() give extracting alone. Each call
  // ends in one update.
  fields->Delete(1);
  EXPECT_EQ(fields->log, (std::vector<std::string>{"deleting B", "extracting B", "update all"}));
  fields->log.clear();
  fields->Items(0)->Free();
  EXPECT_EQ(fields->log, (std::vector<std::string>{"extracting A", "update all"}));
  add(fields, "D");
  fields->log.clear();
  fields->Clear();
  // Clear works from the last item back, so D leaves before C, with a single update at the end.
  EXPECT_EQ(fields->log, (std::vector<std::string>{"extracting D", "extracting C", "update all"}));
  EXPECT_EQ(fields->Count(), 0);
}

// delete and std::unique_ptr go through BeforeDestruction as Free() does,
// whatever type the pointer has.
TEST_F(CollectionTest, DeleteAndUniquePtrNotifyWhileTheItemIsWhole) {
  add(fields, "A");
  add(fields, "B");
  add(fields, "C");
  fields->log.clear();
  delete fields->Items(1);
  EXPECT_EQ(fields->log, (std::vector<std::string>{"extracting B", "update all"}));
  fields->log.clear();
  std::unique_ptr<TCollectionItem>(fields->Items(0)).reset();
  EXPECT_EQ(fields->log, (std::vector<std::string>{"extracting A", "update all"}));
  fields->log.clear();
  TPersistent* as_persistent = fields->Items(0);
  delete as_persistent;
  EXPECT_EQ(fields->log, (std::vector<std::string>{"extracting C", "update all"}));
  EXPECT_EQ(fields->Count(), 0);
  delete new TFieldItem(nullptr);
}

// Free() may be refused, delete not: the item leaves all the same.
TEST_F(CollectionTest, DeleteTakesOutAnItemWhoseLeavingRaises) {
  auto* kept = add(fields, "A");
  kept->Kept = true;
  EXPECT_THROW(kept->Free(), Exception);
  EXPECT_EQ(kept->Collection(), fields);
  fields->log.clear();
  // BeforeDestruction raises here as well, yet the item cannot survive delete, so the collection
  // must still drop it.
  delete kept;
  EXPECT_EQ(fields->log, (std::vector<std::string>{"extracting A", "update all"}));
  auto* b = add(fields, "B");
  add(fields, "C");
  fields->KeepItems = true;
  EXPECT_THROW(b->Free(), Exception);
  EXPECT_EQ(fields->Count(), 2);
  delete b;
  ASSERT_EQ(fields->Count(), 1);
  EXPECT_EQ(fields->Items(0)->Index(), 0);
  // Must be off before the fixture frees the collection, which still holds C.
  fields->KeepItems = false;
}

// Code told of an item's leaving frees the collection (its owner): the
// collection lets go of the item that is leaving, frees the others, and
// nothing reads it after.
TEST_F(CollectionTest, AnItemWhoseLeavingFreesItsCollectionLeavesOnce) {
  add(fields, "A");
  TFieldItem* leaving = add(fields, "B");
  // Frees the collection from inside its own notification; fields must not be used after this
  // runs.
  fields->OnExtracting = [this] { cube.reset(); };
  leaving->Free();
  EXPECT_FALSE(cube);
  EXPECT_EQ(KeptObjectCount(), 0u);
}

TEST_F(CollectionTest, UpdateBracketsCollectChanges) {
  fields->BeginUpdate();
  fields->BeginUpdate();
  // Without the brackets Rename would log update A2. Within them the added notices still come at
  // once, while updates wait for the outer EndUpdate and merge into one.
  add(fields, "A")->Rename("A2");
  add(fields, "B");
  EXPECT_EQ(fields->UpdateCount(), 2);
  fields->EndUpdate();
  fields->EndUpdate();
  EXPECT_EQ(fields->log, (std::vector<std::string>{"added ", "added ", "update all"}));
  EXPECT_EQ(fields->UpdateCount(), 0);
}

TEST_F(CollectionTest, InsertMoveAndIds) {
  auto* a = add(fields, "A");
  auto* b = add(fields, "B");
  auto* c = static_cast<TFieldItem*>(fields->Insert(0));
  EXPECT_EQ(fields->Items(0), c);
  EXPECT_EQ(a->Index(), 1);
  // From C, A, B the order becomes B, C, A. Valid indexes are 0 to 2, so 3 is refused.
  b->SetIndex(0);
  EXPECT_EQ(fields->Items(0), b);
  EXPECT_EQ(c->Index(), 1);
  EXPECT_THROW(b->SetIndex(3), EListError);
  EXPECT_THROW(fields->Items(3), EListError);
  EXPECT_THROW(fields->Insert(5), EListError);
  // IDs follow creation and ignore position; a freed one is not given out again, so D gets 3
  // though 1 is free.
  EXPECT_EQ(std::vector<int>({a->ID(), b->ID(), c->ID()}), std::vector<int>({0, 1, 2}));
  b->Free();
  EXPECT_EQ(add(fields, "D")->ID(), 3);
  EXPECT_EQ(fields->FindItemID(2), c);
  EXPECT_EQ(fields->FindItemID(1), nullptr);
}

TEST_F(CollectionTest, AssignCopiesItemByItem) {
  add(fields, "Old");
  TOwnedPtr<TFields> source(new TFields(nullptr, TFieldItem::StaticClass()));
  add(source.get(), "X");
  add(source.get(), "Y");
  // Goes through the published setter, which assigns, so the collection object stays and Old is
  // replaced by copies of X and Y.
  SetObjectProp(cube.get(), GetPropInfo(cube.get(), "Dimensions"), source.get());
  ASSERT_EQ(fields->Count(), 2);
  EXPECT_EQ(static_cast<TFieldItem*>(fields->Items(1))->FieldName, "Y");
  EXPECT_NE(fields->Items(1), source->Items(1));
  TOwnedPtr<TCollection> plain(new TCollection(TCollectionItem::StaticClass()));
  plain->Add();
  try {
    fields->Assign(cube.get());
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TCube to a TFields");
  }
  EXPECT_THROW(plain->Items(0)->Assign(fields->Items(0)), EConvertError);
}

TEST_F(CollectionTest, NamePathsFollowTheOwnersProperty) {
  cube->SetName("Cube1");
  add(fields, "A");
  add(fields, "B");
  EXPECT_EQ(fields->GetNamePath(), "Cube1.Dimensions");
  EXPECT_EQ(fields->Items(1)->GetNamePath(), "Cube1.Dimensions[1]");
  TOwnedPtr<TFields> lone(new TFields(nullptr, TFieldItem::StaticClass()));
  EXPECT_EQ(lone->GetNamePath(), "TFields");
  TOwnedPtr<TFieldItem> outside(new TFieldItem(nullptr));
  EXPECT_EQ(outside->GetNamePath(), "TFieldItem");
}

TEST_F(CollectionTest, RefusesItemsOfAnotherClass) {
  TOwnedPtr<TCollection> plain(new TCollection(TCollectionItem::StaticClass()));
  TCollectionItem* item = plain->Add();
  // The item has left plain by the time it is refused, so it belongs to no collection and the test
  // has to free it.
  EXPECT_THROW(item->SetCollection(fields), EListError);
  EXPECT_EQ(item->Collection(), nullptr);
  item->Free();
  TOwnedPtr<TCollection> abstract(new TCollection(TPersistent::StaticClass()));
  EXPECT_THROW(abstract->Add(), EListError);
}

}  // namespace
