// A part whose construction calls code that frees its owner: the
// construction ends as that call returns, before the constructor reads the
// owner again; the ending is the operation's (naming the owner), quiet in a
// window message's handling, or that of code at the same depth which serves
// what went. Code that frees something else lets the construction go on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/closure.h"
#include "platform/rtl/exception.h"

namespace {

class TPartOwner : public TComponent {
 public:
  using TComponent::TComponent;
};

// Calls out while it is built, then reads its owner.
class TCallingPart : public TComponent {
 public:
  TCallingPart(TComponent* owner, const TClosure<void()>& call, bool& went_on) : TComponent(owner) {
    call();
    went_on = true;
    SetTag(Owner()->Tag());
  }
};

// Code at the part's depth that serves its owner: ends with its own error.
class TServesOwner : public TCallOutCheckpoint {
 public:
  explicit TServesOwner(const TObject* owner) : owner_(owner) {}
  bool broken() const override { return owner_.going(); }
  [[noreturn]] void raise() const override { throw std::runtime_error("the owner's code ends"); }

 private:
  TGoingFlag owner_;
};

std::string outcome_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const Exception& e) {
    return std::string("library error: ") + e.Message.c_str();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "went through";
}

TEST(MakingPartsTest, AnOwnerFreedWhileItsPartIsBuiltEndsTheConstructionThere) {
  struct Case {
    const char* name;
    bool frees_owner;
    bool in_message;     // made while a window message is handled
    bool owner_served;   // code at the part's depth serves the owner
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {"an operation", true, false, false,
       "library error: A TPartOwner was freed by code that the library called; the operation cannot go on"},
      {"a window message", true, true, false, "went through"},
      {"code serving the owner", true, false, true, "the owner's code ends"},
      {"something else freed", false, false, false, "went through"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* owner = new TPartOwner(nullptr);
    owner->SetTag(7);
    auto* other = new TComponent(nullptr);
    const TClosure<void()> frees = [&] { (c.frees_owner ? owner : other)->Free(); };
    bool went_on = false;
    bool reached_after = false;
    TCallingPart* made = nullptr;
    const auto make = [&] {
      std::unique_ptr<TServesOwner> serves(c.owner_served ? new TServesOwner(owner) : nullptr);
      made = MakePart<TCallingPart>(owner, frees, went_on);
      reached_after = true;
    };
    const std::string outcome = outcome_of([&] { c.in_message ? TMessageDispatch::Run(make) : make(); });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(went_on, !c.frees_owner) << "whether the constructor went on past the call out";
    EXPECT_EQ(reached_after, !c.frees_owner);
    if (c.frees_owner) {
      EXPECT_EQ(made, nullptr);
      other->Free();
    } else {
      EXPECT_EQ(made->Tag(), 7);
      owner->Free();
    }
    EXPECT_EQ(KeptObjectCount(), 0u) << "nothing of the part or its owner stays";
  }
}

}  // namespace
