/*
 * Follows weak references from creation to the death of their object. An object carries a holder,
 * which takes a proxy from a pool kept per class, and the references reach the object through that
 * proxy. When the object dies its proxy goes back to the pool for reuse; a generation number that
 * grows between uses tells old references from new ones. The pool tests therefore depend on the
 * exact order of allocations and releases.
 */
#include "components/foundation/weak_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/foundation/wref_control.h"
#include "components/foundation/wref_objects.h"

namespace {

using WRefPassive::TWeakRefBase;
using WRefPassive::TWeakRefProxy;

// A class with a pool of its own, so the tests see a fresh pool.
class Target {
 public:
  using wref_root = Target;
  virtual ~Target() = default;
  WRefPassive::TWeakRefHolder<Target> wref_holder{this};
};

class DerivedTarget : public Target {};

TEST(WeakReferenceTest, AReferenceFromNullIsNeverAlive) {
  TWeakRefBase<Target> ref(nullptr);
  EXPECT_EQ(ref.peek(), nullptr);
  EXPECT_THROW(ref.get(), EDeletedObject);
  // EXPECT_THROW does not hand over the exception, so a second call catches it to read its
  // message.
  try {
    ref.get();
  } catch (const EDeletedObject& e) {
    EXPECT_EQ(e.Message, "weakly-referenced object no longer exists");
  }
  EXPECT_TRUE(TWeakRefBase<Target>() == ref);
}

TEST(WeakReferenceTest, ReferencesToOneObjectDieTogetherAndStayDeadWhenTheProxyIsReused) {
  auto object = std::make_unique<DerivedTarget>();
  TWeakRefBase<DerivedTarget> first(object.get());
  // One reference is typed by the derived class and one by the base. Both must see the same death,
  // so they have to share the object's one proxy.
  TWeakRefBase<Target> second(object.get());
  EXPECT_EQ(first.get(), object.get());
  EXPECT_EQ(second.peek(), object.get());

  object.reset();
  // Copying a reference that is already dead is allowed and gives another dead one.
  TWeakRefBase<DerivedTarget> copy = first;
  EXPECT_EQ(first.peek(), nullptr);
  EXPECT_EQ(second.peek(), nullptr);
  EXPECT_EQ(copy.peek(), nullptr);

  // The retired proxy goes to the next object; the old references stay dead.
  auto next = std::make_unique<Target>();
  TWeakRefBase<Target> fresh(next.get());
  EXPECT_EQ(fresh.peek(), next.get());
  EXPECT_EQ(second.peek(), nullptr);
  EXPECT_FALSE(fresh == second);
}

TEST(WeakReferenceTest, PoolsHandOutRetiredProxiesLastFirstAndGrowByChunksOf125) {
  // A local type makes a new instance of the proxy template, with a pool no other test has
  // touched. Only so can the first 125 proxies be expected side by side in one chunk.
  struct Fresh {};
  using Proxy = TWeakRefProxy<Fresh>;
  std::vector<Proxy*> proxies;
  for (int i = 0; i < 125; ++i) proxies.push_back(Proxy::allocate());
  for (int i = 1; i < 125; ++i) EXPECT_EQ(proxies[i], proxies[0] + i);

  Proxy* from_new_chunk = Proxy::allocate();
  EXPECT_TRUE(from_new_chunk < proxies[0] || from_new_chunk > proxies[124]);
  EXPECT_EQ(from_new_chunk->generation, 0u);
  EXPECT_EQ(Proxy::allocate(), from_new_chunk + 1);

  Proxy::release(proxies[3]);
  Proxy::release(proxies[7]);
  // Releasing null changes nothing: the next allocation still returns proxies[7], the last one
  // really released.
  Proxy::release(nullptr);
  Proxy* again = Proxy::allocate();
  EXPECT_EQ(again, proxies[7]);
  EXPECT_EQ(again->generation, 1u);
  EXPECT_EQ(Proxy::allocate(), proxies[3]);
}

TEST(WeakReferenceTest, AnObjectNeverReferencedLeavesTheFreeListAlone) {
  auto probe = std::make_unique<Target>();
  // Asking for the proxy is what takes one from the pool. The reset then puts it back at the head
  // of the free list, where it must still be after an unreferenced object has come and gone.
  TWeakRefProxy<Target>* retired = probe->wref_holder.proxy();
  probe.reset();
  { Target unreferenced; }
  Target next;
  EXPECT_EQ(next.wref_holder.proxy(), retired);
}

TEST(WeakReferenceTest, ObjectModelClassesCarryAHolder) {
  auto* object = new TWRefPersistent();
  TWeakRefBase<TWRefPersistent> ref(object);
  EXPECT_EQ(ref.peek(), object);
  object->Free();
  EXPECT_EQ(ref.peek(), nullptr);
}

TEST(WeakReferenceTest, AControlReferenceDiesWhenItsParentFreesIt) {
  auto* panel = new TWinControl(nullptr);
  // The control has no owner, so only its parent panel can free it.
  auto* control = new TWRefControl(nullptr);
  control->SetParent(panel);
  TWeakRefBase<TWRefControl> ref(control);
  EXPECT_EQ(ref.peek(), control);
  panel->Free();
  EXPECT_EQ(ref.peek(), nullptr);
}

}  // namespace
