/*
 * Checks ownership and lifetime for three kinds of smart pointer: one that uses a count inside the
 * object, one that shares a plain object, and one that owns alone. Objects report their own
 * destruction through pointers to locals of the test, so those locals are declared before the
 * pointers and outlive them.
 */
#include "support/pvarn/smart_ptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Tracked : PRefCounted {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  ~Tracked() override { ++*deaths; }
  int* deaths;
};

TEST(CountedObject, LivesWhileHeldAndDiesOnce) {
  int deaths = 0;
  auto* raw = new Tracked(&deaths);
  EXPECT_EQ(raw->refcount(), 0);
  {
    PTDirectSmartPtr<Tracked> p(raw);
    EXPECT_EQ(raw->refcount(), 1);
    EXPECT_EQ(p.instances(), 1);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(CountedObject, SelfAssignmentAndSameTargetKeepCount) {
  int deaths = 0;
  PTDirectSmartPtr<Tracked> p(new Tracked(&deaths));
  PTDirectSmartPtr<Tracked> q = p;
  auto& alias = p;
  p = alias;
  p = q;
  EXPECT_EQ(p.instances(), 2);
  // Both already share one object at count 2; the move empties p and drops one reference, leaving
  // 1 without a deletion.
  q = std::move(p);
  EXPECT_EQ(q.instances(), 1);
  EXPECT_EQ(deaths, 0);
  q.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(CountedObject, CopyStartsAtZero) {
  int deaths = 0;
  PTDirectSmartPtr<Tracked> p(new Tracked(&deaths));
  PTDirectSmartPtr<Tracked> q = p;
  // This copy lives on the stack with no pointer holding it, so inheriting the count of 2 would be
  // wrong.
  Tracked copy(*p);
  EXPECT_EQ(copy.refcount(), 0);
  copy.deaths = &deaths;
}

TEST(CountedObject, ConcurrentReleaseDeletesOnce) {
  for (int round = 0; round < 200; ++round) {
    int deaths = 0;
    PTDirectSmartPtr<Tracked> p(new Tracked(&deaths));
    std::vector<PTDirectSmartPtr<Tracked>> copies(8, p);
    // Leaves eight references, one per thread, so the last release, and with it the deletion,
    // happens inside a racing thread.
    p.reset();
    std::vector<std::thread> threads;
    for (auto& c : copies) threads.emplace_back([&c] { c.reset(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(deaths, 1);
  }
}

TEST(IndirectPointer, OwnsPlainObject) {
  PTIndirectSmartPtr<std::vector<int>> empty;
  EXPECT_EQ(empty.instances(), 0);
  PTIndirectSmartPtr<std::vector<int>> p(new std::vector<int>{1, 2, 3});
  auto q = p;
  EXPECT_EQ(p.instances(), 2);
  EXPECT_EQ(q->size(), 3u);
}

struct SeesOwner {
  explicit SeesOwner(PTSafePtr<SeesOwner>* owner, bool* saw_null) : owner(owner), saw_null(saw_null) {}
  // Runs in the middle of the owner's reset and records whether the owner still points at the
  // object being destroyed.
  ~SeesOwner() { *saw_null = owner->get() == nullptr; }
  PTSafePtr<SeesOwner>* owner;
  bool* saw_null;
};

TEST(SafePointer, ClearsBeforeDeleting) {
  bool saw_null = false;
  PTSafePtr<SeesOwner> owner;
  owner.reset();  // null: nothing happens
  owner.reset(new SeesOwner(&owner, &saw_null));
  owner.reset();
  EXPECT_TRUE(saw_null);
  PTVSafePtr<int> array(new int[4]{1, 2, 3, 4});
  EXPECT_EQ(array[3], 4);
}

// Each pointer is one machine word, so a count cannot be stored beside the address in the pointer
// itself.
static_assert(sizeof(PTDirectSmartPtr<Tracked>) == sizeof(void*));
static_assert(sizeof(PTIndirectSmartPtr<int>) == sizeof(void*));
static_assert(sizeof(PTSafePtr<int>) == sizeof(void*));

}  // namespace
