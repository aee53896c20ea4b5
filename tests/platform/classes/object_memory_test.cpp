// An object freed by code the library calls keeps its memory until no caller
// up the stack can still ask whether it went; objects of classes aligned
// past the default go back with the alignment they were taken with, however
// they are freed; delete goes as Free.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/rtl/closure.h"

namespace {

class TWideItem : public TCollectionItem {
  ZERVA_CLASS(TWideItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  alignas(128) char payload[128] = {};
};

class TWideComponent : public TComponent {
  ZERVA_CLASS(TWideComponent, TComponent)
  using TComponent::TComponent;
  alignas(64) char payload[64] = {};
};

class TRefusedAtBirth : public TComponent {
  ZERVA_CLASS(TRefusedAtBirth, TComponent)
  explicit TRefusedAtBirth(TComponent* owner) : TComponent(owner) { throw std::runtime_error("refused"); }
  alignas(64) char payload[64] = {};
};

bool aligned_at(const void* p, std::uintptr_t alignment) {
  return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

TEST(ObjectMemory, WidelyAlignedObjectsGoBackAsTheyCameHoweverFreed) {
  TCollection items(TCollectionItem::StaticClass());
  TWideItem* deleted = new TWideItem(&items);
  EXPECT_TRUE(aligned_at(deleted, 128));
  delete deleted;
  (new TWideItem(&items))->Free();
  new TWideItem(&items);
  items.Clear();
  EXPECT_EQ(items.Count(), 0);

  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  auto* child = new TWideComponent(owner.get());
  EXPECT_TRUE(aligned_at(child, 64));
  new TWideComponent(owner.get());
  delete child;
  EXPECT_EQ(owner->ComponentCount(), 1);
  // Freed by code the library calls: kept, then given back aligned.
  const TClosure<void()> frees = [&] { owner->Components(0)->Free(); };
  frees();
  EXPECT_EQ(owner->ComponentCount(), 0);
  { const TDestructionHold next_operation; }
  EXPECT_THROW(new TRefusedAtBirth(owner.get()), std::runtime_error);
}

// Code the library called freed the component; its caller still asks the
// flag taken before, and the memory goes back with the next operation.
TEST(ObjectMemory, AComponentFreedByCalledCodeCanStillBeAskedWhetherItWent) {
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  auto* child = new TComponent(owner.get());
  const TGoingFlag flag(child);
  const TClosure<void()> frees = [&] { delete child; };
  EXPECT_FALSE(flag.going());
  frees();
  EXPECT_TRUE(flag.going());
  EXPECT_EQ(owner->ComponentCount(), 0);
  const TDestructionHold next_operation;
}

// A second Free of an object whose Free is on its way (told by its own
// destruction) changes nothing.
TEST(ObjectMemory, FreeingAnObjectOnItsWayOutChangesNothing) {
  class TSelfFreeing : public TComponent {
   public:
    using TComponent::TComponent;
    void BeforeDestruction() override {
      Free();
      TComponent::BeforeDestruction();
    }
  };
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  new TSelfFreeing(owner.get());
  owner->Components(0)->Free();
  EXPECT_EQ(owner->ComponentCount(), 0);
  delete new TSelfFreeing(owner.get());
  EXPECT_EQ(owner->ComponentCount(), 0);
}

}  // namespace

ZERVA_PUBLISHED(TWideItem)
ZERVA_PUBLISHED(TWideComponent)
ZERVA_PUBLISHED(TRefusedAtBirth)
