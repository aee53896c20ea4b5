// An object freed by code the library calls keeps its memory until no caller
// up the stack can still ask whether it went; an object freed again while it
// goes changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/rtl/closure.h"

namespace {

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

