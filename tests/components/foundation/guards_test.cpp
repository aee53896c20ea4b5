/*
 * Tests scope guards: one that deletes the object it owns, one that brackets a scope with
 * BeginUpdate and EndUpdate, and one that puts a variable's old value back. The helper types count
 * calls or write through pointers to locals of the test, so the effect can still be read after the
 * guard's scope has closed. Some scopes are left by an exception, as the guards must also work
 * during unwinding.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "components/foundation/safe_pointer.h"
#include "components/foundation/updating.h"
#include "components/foundation/value_guard.h"
#include "platform/classes/component.h"

namespace {

struct Counted {
  explicit Counted(int& deaths) : deaths(deaths) {}
  ~Counted() { ++deaths; }
  int& deaths;
};

// Looks at its owner's guard while it is being destroyed.
struct SelfAware {
  ~SelfAware() { *seen_null = guard->get() == nullptr; }
  TSafePointer<SelfAware>* guard = nullptr;
  bool* seen_null = nullptr;
};

TEST(SafePointerTest, OwnsOneObjectAndDeletesTheReplacedOne) {
  int deaths = 0;
  { TSafePointer<Counted> empty(nullptr); }
  {
    TSafePointer<Counted> guard(new Counted(deaths));
    Counted* same = guard.get();
    // Assigning the pointer already held must not delete it, or the guard would be left with a
    // dead object.
    guard = same;
    EXPECT_EQ(deaths, 0);
    guard = new Counted(deaths);
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 2);
}

TEST(SafePointerTest, TheGuardHoldsNullWhileTheObjectDies) {
  bool seen = false;
  {
    TSafePointer<SelfAware> guard(new SelfAware());
    // Set only now, because the object has to exist before its guard does.
    guard->guard = &guard;
    guard->seen_null = &seen;
  }
  EXPECT_TRUE(seen);
}

TEST(SafePointerTest, ObjectModelObjectsAreFreedAndArraysDeletedAsArrays) {
  auto* owner = new TComponent(nullptr);
  new TComponent(owner);  // freed with its owner, or the sanitizer reports a leak
  { TSafePointer<TComponent> guard(owner); }
  { TSafeVPointer<int> array(new int[8]()); }
}

struct Bracketed {
  void BeginUpdate() { ++begins; }
  void EndUpdate() { ++ends; }
  int begins = 0, ends = 0;
};

TEST(UpdatingTest, BracketsItsTargetAndIgnoresNull) {
  Bracketed target;
  {
    TUpdating<Bracketed> guard(&target);
    EXPECT_EQ(target.begins, 1);
    EXPECT_EQ(target.ends, 0);
  }
  EXPECT_EQ(target.ends, 1);
  { TUpdating<Bracketed> nothing(nullptr); }
}

TEST(UpdatingTest, CountedLockNestsAndUnwinds) {
  TCountedLock lock;
  try {
    // Both guards live inside the try block, so they are gone before the count is read again: 2
    // inside, 0 after.
    TUpdating<TCountedLock> outer(&lock);
    TUpdating<TCountedLock> inner(&lock);
    EXPECT_EQ(lock.count(), 2);
    EXPECT_TRUE(lock.locked());
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(lock.count(), 0);
  EXPECT_FALSE(lock.locked());
}

TEST(ValueGuardTest, RestoresTheSavedValueAlsoOnUnwinding) {
  AnsiString text = "kept";
  {
    value_guard_t<AnsiString> guard(text);
    text = "one";
    text = "two";
  }
  EXPECT_EQ(text, "kept");
  TComponent* pointer = nullptr;
  try {
    value_guard_t<TComponent*> guard(pointer);
    // Just a non-null value to be overwritten; it is never dereferenced.
    pointer = reinterpret_cast<TComponent*>(&text);
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(pointer, nullptr);
}

}  // namespace
