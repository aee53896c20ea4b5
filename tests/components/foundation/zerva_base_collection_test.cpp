/*
 * Checks that collections gather change bits between BeginUpdate and EndUpdate. Outside a bracket
 * do_changed reaches on_changed at once; inside, the bits are combined and delivered when the
 * outermost bracket closes, with 0x40000000 added.
 */
#include "components/foundation/zerva_base_collection.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/component.h"

namespace {

class TCopyableItem : public TCollectionItem {
  ZERVA_CLASS(TCopyableItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  // Copies nothing, since the tests look only at item counts and change bits.
  void Assign(TPersistent*) override {}
};

class TRecordingCollection : public TZervaBaseCollection {
  ZERVA_CLASS(TRecordingCollection, TZervaBaseCollection)
  TRecordingCollection() : TZervaBaseCollection(nullptr, TCopyableItem::StaticClass()) {}
  std::vector<unsigned> changes;

 protected:
  void on_changed(unsigned bits) override { changes.push_back(bits); }
  void assign(TPersistent* source) override {
    // The base copies the items first; the bit is reported while the bracket opened by Assign is
    // still open.
    TZervaBaseCollection::assign(source);
    do_changed(0x1);
  }
};

ZERVA_PUBLISHED(TCopyableItem)
ZERVA_PUBLISHED(TRecordingCollection)

TEST(ZervaBaseCollectionTest, ABracketDeliversItsBitsOnceWithTheClosedMark) {
  TRecordingCollection items;
  items.do_changed(0x2);
  items.BeginUpdate();
  items.BeginUpdate();
  items.do_changed(0x800);
  items.EndUpdate();
  items.do_changed(0x10000000);
  EXPECT_EQ(items.changes, (std::vector<unsigned>{0x2}));  // outside a bracket: at once
  items.EndUpdate();
  // 0x800 | 0x10000000 | 0x40000000 = 0x50000800. The inner EndUpdate delivered nothing.
  EXPECT_EQ(items.changes, (std::vector<unsigned>{0x2, 0x50000800}));

  // The count stays at 0 and does not drop to -1, so the next BeginUpdate opens a proper bracket.
  items.EndUpdate();  // unbalanced
  EXPECT_EQ(items.update_count(), 0);
  items.BeginUpdate();
  items.EndUpdate();  // empty bracket
  EXPECT_EQ(items.changes.size(), 2u);
}

TEST(ZervaBaseCollectionTest, AssignRunsInsideOneBracket) {
  TRecordingCollection source, target;
  source.Add();
  source.Add();
  target.Assign(&source);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_EQ(target.changes, (std::vector<unsigned>{0x40000001}));
  // Assigning a collection to itself reports no change.
  target.Assign(&target);
  EXPECT_EQ(target.changes.size(), 1u);
}

TEST(WRefOwnedCollectionTest, IsWeaklyReferencedAndIgnoresUnbalancedEnds) {
  auto* items = new TWRefOwnedCollection(nullptr, TCollectionItem::StaticClass());
  WRefPassive::TWeakRefBase<TWRefOwnedCollection> ref(items);
  items->EndUpdate();
  EXPECT_EQ(items->UpdateCount(), 0);
  items->Free();
  EXPECT_EQ(ref.peek(), nullptr);
}

}  // namespace
