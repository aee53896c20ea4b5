// Held objects and living walks: what code frees while they are held reads
// as gone, and a walk passes over what went before its turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/held.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/exception.h"

namespace {

TEST(HeldTest, ReadsAsGoneOnceFreedOrDeletedAndKeepsNothingAfter) {
  for (const bool use_delete : {false, true}) {
    SCOPED_TRACE(use_delete ? "delete" : "Free");
    auto* owner = new TComponent(nullptr);
    auto* part = new TComponent(owner);
    {
      THeld<TComponent> held(part);
      THeld<TComponent> copy = held;
      EXPECT_EQ(held.get(), part);
      if (use_delete)
        delete owner;  // takes part with it
      else
        owner->Free();
      EXPECT_EQ(held.get(), nullptr);
      EXPECT_TRUE(held.went());
      EXPECT_FALSE(copy);
      EXPECT_GT(KeptObjectCount(), 0u) << "the held part's state stays readable";
    }
    EXPECT_EQ(KeptObjectCount(), 0u) << "its memory goes back with the last holder";
  }
}

TEST(HeldTest, WhatCannotGoOnWithoutAGoneObjectEndsAsTheRunningCodeDoes) {
  auto* part = new TComponent(nullptr);
  const THeld<TComponent> held(part);
  EXPECT_EQ(held.needed(), part);
  part->Free();
  // An operation the application called: the library's error naming it.
  try {
    held.needed();
    ADD_FAILURE() << "went on";
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(e.Message.Pos("TComponent"), 0) << e.Message.c_str();
  }
  // A window message's handling: quietly where the message is dispatched.
  bool after = false;
  EXPECT_NO_THROW(TMessageDispatch::Run([&] {
    held.needed();
    after = true;
  }));
  EXPECT_FALSE(after);
}

TEST(HeldTest, ALivingWalkSkipsWhatTheBodyFreedAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<int> frees_at;  // at each visited index, which indexes the body frees
    std::vector<int> visited;
  };
  const std::vector<Case> cases = {
      {"nothing freed", {-1, -1, -1, -1}, {0, 1, 2, 3}},
      {"the next sibling", {1, -1, -1, -1}, {0, 2, 3}},
      {"the last one", {3, -1, -1, -1}, {0, 1, 2}},
      {"itself", {0, 1, -1, -1}, {0, 1, 2, 3}},
      {"every later one", {-2, -1, -1, -1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponent owner(nullptr);
    std::vector<TComponent*> children;
    for (int i = 0; i < 4; ++i) children.push_back(new TComponent(&owner));
    std::vector<int> visited;
    for (TComponent* child : Living(children)) {
      const int index = static_cast<int>(std::find(children.begin(), children.end(), child) - children.begin());
      visited.push_back(index);
      const int doomed = c.frees_at[static_cast<size_t>(visited.size() - 1)];
      if (doomed >= 0) children[static_cast<size_t>(doomed)]->Free();
      if (doomed == -2)
        for (size_t i = 1; i < children.size(); ++i) children[i]->Free();
    }
    EXPECT_EQ(visited, c.visited);
  }
  EXPECT_EQ(KeptObjectCount(), 0u);
}

}  // namespace
