// An object freed by code the library calls keeps its memory while something
// up the stack may still ask whether it went, and no longer: what nothing
// asks about goes back at once. The code that fired the call is served: it
// ends where its object went, with an error when the application called it
// and quietly inside a window message's handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/rtl/closure.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Code the library called freed the component; its caller still asks the
// flag taken before, and the memory goes back when the flag goes.
TEST(ObjectMemory, AComponentFreedByCalledCodeCanStillBeAskedWhetherItWent) {
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  auto* child = new TComponent(owner.get());
  {
    const TGoingFlag flag(child);
    const TClosure<void()> frees = [&] { delete child; };
    EXPECT_FALSE(flag.going());
    frees();
    EXPECT_TRUE(flag.going());
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_EQ(KeptCount(), 1u);
    const TGoingFlag copy = flag;
    EXPECT_TRUE(copy.destroyed());
  }
  EXPECT_EQ(KeptCount(), 0u);
}

// A second Free of an object whose Free is on its way (told by its own
// destruction) changes nothing; nor does a delete, which leaves the object
// to that Free.
TEST(ObjectMemory, FreeingAnObjectOnItsWayOutChangesNothing) {
  class TSelfFreeing : public TComponent {
   public:
    TSelfFreeing(TComponent* owner, bool by_delete) : TComponent(owner), by_delete_(by_delete) {}
    void BeforeDestruction() override {
      if (by_delete_)
        delete this;
      else
        Free();
      TComponent::BeforeDestruction();
    }

   private:
    bool by_delete_;
  };
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  for (const bool by_delete : {false, true}) {
    new TSelfFreeing(owner.get(), by_delete);
    owner->Components(0)->Free();
    EXPECT_EQ(owner->ComponentCount(), 0);
    delete new TSelfFreeing(owner.get(), by_delete);
    EXPECT_EQ(owner->ComponentCount(), 0);
  }
}

// A component that fires an event, and does more with itself afterwards.
class TFiring : public TComponent {
 public:
  using TComponent::TComponent;
  TNotifyEvent OnFire;
  // Fires OnFire, then counts the call (reading itself).
  void Fire() {
    OnFire(this);
    ++fired;
  }
  int fired = 0;
};

// The handler that frees the sender ends its firing code: the code after the
// event never runs; the application's call ends with the error naming the
// class; a window message's handling ends quietly.
TEST(CalledCode, TheSenderWentEndsTheCodeThatFiredTheEvent) {
  for (const bool by_message : {false, true})
    for (const bool by_delete : {false, true}) {
      SCOPED_TRACE(testing::Message() << (by_message ? "message" : "call") << (by_delete ? ", delete" : ", Free"));
      auto* firing = new TFiring(nullptr);
      firing->OnFire = [&](TObject*) {
        if (by_delete)
          delete firing;
        else
          firing->Free();
      };
      std::string error;
      try {
        if (by_message)
          TMessageDispatch::Run([&] { firing->Fire(); });
        else
          firing->Fire();
      } catch (const Exception& e) {
        error = e.Message.c_str();
      }
      EXPECT_EQ(error, by_message ? "" : "A TFiring was freed by code that the library called; the operation cannot go on");
      EXPECT_EQ(KeptCount(), 0u) << "kept only while the firing code could ask";
    }
}

// A component freed tells its owner that it leaves, and the owner's code
// told of it frees the owner. The component's going ends whole (nothing of
// either is kept); then the code that freed it ends, with the error naming
// the owner, or quietly where the owner's own handling freed it inside an
// operation serving something else, which goes on.
TEST(CalledCode, AComponentGoesWholeWhenItsOwnerGoesAsItIsToldOfTheLeaving) {
  class TLettingGo : public TComponent {
   public:
    using TComponent::TComponent;

   protected:
    void Notification(TComponent* component, TOperation operation) override {
      TComponent::Notification(component, operation);
      if (operation == opRemove) Free();
    }
  };
  for (const bool in_handling : {false, true}) {
    SCOPED_TRACE(in_handling ? "in the owner's handling" : "called");
    auto* owner = new TLettingGo(nullptr);
    auto* leaving = new TComponent(owner);
    const TGoingFlag owner_went(owner);
    const TGoingFlag leaving_went(leaving);
    TOwnedPtr<TComponent> other(new TComponent(nullptr));
    std::string error;
    bool went_on = false;
    try {
      if (in_handling) {
        const TServedFrame operation(other.get());
        HandleFor(owner, [&] { leaving->Free(); });
        went_on = true;
      } else {
        leaving->Free();
      }
    } catch (const Exception& e) {
      error = e.Message.c_str();
    }
    const char* const ending =
        "A TLettingGo was freed by code that the library called; the operation cannot go on";
    EXPECT_EQ(error, in_handling ? "" : ending);
    EXPECT_EQ(went_on, in_handling);
    EXPECT_TRUE(leaving_went.destroyed());
    EXPECT_TRUE(owner_went.destroyed());
  }
  EXPECT_EQ(KeptCount(), 0u);
}

// Fired as the last act of code that reads nothing after it, the event
// leaves that code standing.
TEST(CalledCode, AFinalCallServesNothing) {
  auto* firing = new TFiring(nullptr);
  firing->OnFire = [&](TObject*) { firing->Free(); };
  EXPECT_NO_THROW({
    const TFinalCalls last_act;
    firing->OnFire(firing);
  });
}

// A component whose code rests on another, which the application may
// replace: the replacement is a change that the call outs hear of first.
class TLeaning : public TFiring {
 public:
  using TFiring::TFiring;
  void lean_on(TComponent* other) {
    TCallOutCheckpoint::NoteChange();
    on_ = other;
  }
  void RestsOn(TRestsOn& rests) const override {
    ++named;
    rests.serve(this);
    rests.serve(on_);
  }
  mutable int named = 0;

 private:
  TComponent* on_ = nullptr;
};

// What the firing code rests on is named only once something changes during
// the call, as it was when the call began: a call during which nothing
// changes names nothing, and one whose handler first replaces what the
// sender rests on and then frees the one replaced still ends the firing
// code.
TEST(CalledCode, WhatTheCallerRestsOnIsNamedAtTheFirstChange) {
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  auto* leaning = new TLeaning(owner.get());
  auto* first = new TComponent(owner.get());
  leaning->lean_on(first);
  leaning->OnFire = [](TObject*) {};
  for (int i = 0; i < 100; ++i) leaning->Fire();
  EXPECT_EQ(leaning->named, 0);
  EXPECT_EQ(leaning->fired, 100);

  auto* second = new TComponent(owner.get());
  leaning->OnFire = [&](TObject*) {
    leaning->lean_on(second);
    delete first;
  };
  std::string error;
  try {
    leaning->Fire();
  } catch (const Exception& e) {
    error = e.Message.c_str();
  }
  EXPECT_EQ(leaning->named, 1);
  EXPECT_EQ(leaning->fired, 100) << "the firing code went on";
  EXPECT_EQ(error, "A TComponent was freed by code that the library called; the operation cannot go on");
}

// The handler's closure belongs to the component it frees: its captures stay
// until it returns, and then go back.
TEST(CalledCode, AClosureOutlivesTheComponentItBelongsToUntilItReturns) {
  auto* firing = new TFiring(nullptr);
  std::string read;
  firing->OnFire = [&, text = std::string(64, 't')](TObject*) {
    firing->Free();
    read = text;
  };
  try {
    firing->Fire();
  } catch (const Exception&) {
  }
  EXPECT_EQ(read, std::string(64, 't'));
}

// A running callable is kept by the last holder to drop it, whatever that
// holder is: the slot itself, or a bare copy of its method (as a property
// value holds one) that outlives the slot, and goes back when it returns. A
// copy made to call it (as a window procedure is called) or dropped by the
// way keeps nothing, so calls that copy closures allocate nothing for
// keeping.
TEST(CalledCode, ARunningCallableIsKeptByTheLastHolderToDropIt) {
  enum TCalled { kThroughSlot, kThroughCopy, kMethodOutlivesSlot };
  for (const TCalled called : {kThroughSlot, kThroughCopy, kMethodOutlivesSlot}) {
    SCOPED_TRACE(called);
    TClosure<void()> slot;
    std::string read;
    size_t kept_by_copy = 1;
    size_t kept_while_running = 0;
    slot = [&, text = std::string(64, 't')] {
      { const TClosure<void()> copy = slot; }
      kept_by_copy = KeptCount();
      {
        const TMethod method = called == kMethodOutlivesSlot ? slot.Method() : TMethod();
        slot = nullptr;
      }
      kept_while_running = KeptCount();
      read = text;
    };
    if (called == kThroughCopy) {
      const TClosure<void()> proc = slot;
      proc();
    } else {
      slot();
    }
    EXPECT_EQ(read, std::string(64, 't'));
    EXPECT_EQ(kept_by_copy, 0u);
    EXPECT_EQ(kept_while_running, called == kThroughCopy ? 0u : 1u);
    EXPECT_EQ(KeptCount(), 0u) << "gone once it returned";
  }
}

// What is kept is poisoned in the sanitizer build, the going flag apart.
#if defined(__SANITIZE_ADDRESS__)
TEST(CalledCode, WhatIsKeptCanOnlyBeAskedWhetherItWent) {
  auto* firing = new TFiring(nullptr);
  const TGoingFlag flag(firing);
  const auto* fired = reinterpret_cast<const char*>(&firing->fired);
  firing->Free();
  EXPECT_TRUE(flag.going());
  const auto* flags = reinterpret_cast<const char*>(&flag.where()->flags);
  EXPECT_FALSE(__asan_address_is_poisoned(flag.where()));
  EXPECT_FALSE(__asan_address_is_poisoned(flags));
  // The object's own fields begin in the bytes after the flags.
  EXPECT_TRUE(__asan_address_is_poisoned(flags + 1));
  EXPECT_TRUE(__asan_address_is_poisoned(fired));
  EXPECT_TRUE(__asan_address_is_poisoned(firing));  // the class pointer
}
#endif

// A handler that makes and frees components many times keeps nothing of
// them, however long it runs: nothing up the stack asks about them.
TEST(CalledCode, KeptMemoryNeverBuildsUp) {
  TOwnedPtr<TFiring> firing(new TFiring(nullptr));
  size_t most = 0;
  firing->OnFire = [&most](TObject*) {
    for (int round = 0; round < 100; ++round) {
      TOwnedPtr<TComponent> owner(new TComponent(nullptr));
      for (int i = 0; i < 10; ++i) new TComponent(owner.get());
      owner.reset();
      most = std::max(most, KeptCount());
    }
  };
  firing->Fire();
  EXPECT_EQ(most, 0u);
}

// An owning pointer frees what it holds as a destructor does: no ending of
// the code its freeing runs (here a frame whose object a handler frees)
// leaves it, and what it held goes.
TEST(CalledCode, AnOwningPointerLetsNoEndingLeaveItsDestructor) {
  class TClosing : public TComponent {
   public:
    using TComponent::TComponent;
    TComponent* other = nullptr;
    void BeforeDestruction() override {
      const TServedFrame served(other);
      const TClosure<void()> frees_other = [this] { other->Free(); };
      frees_other();
      TComponent::BeforeDestruction();
    }
  };
  TGoingFlag held;
  {
    TOwnedPtr<TClosing> closing(new TClosing(nullptr));
    closing->other = new TComponent(nullptr);
    held = TGoingFlag(closing.get());
  }
  EXPECT_TRUE(held.destroyed());
}

}  // namespace
