// Checkpoints of operations are asked when a call out made from within them
// returns and something changed meanwhile: every operation at that depth,
// none deeper or shallower, never while an error is on its way, and not
// inside a quiet region opened after them.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/rtl/call_out.h"
#include "platform/rtl/closure.h"

namespace {

struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An operation that breaks when told to.
class Operation : public TCallOutCheckpoint {
 public:
  explicit Operation(const char* name) : name_(name) {}
  bool broken() const override { return broken_; }
  [[noreturn]] void raise() const override { throw Broken(name_); }
  void breaks() {
    broken_ = true;
    TCallOutCheckpoint::NoteChange();
  }

 private:
  std::string name_;
  bool broken_ = false;
};

std::string error_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const Broken& e) {
    return e.what();
  }
  return "";
}

TEST(CallOut, TheOperationsThatMadeTheCallLearnWhenItReturns) {
  Operation outer("outer");
  Operation inner("inner");  // nested, no call out between: asked too
  const TClosure<void()> breaks_outer = [&] { outer.breaks(); };
  EXPECT_EQ(error_of([&] { breaks_outer(); }), "outer");
}

TEST(CallOut, ACallOutOfCalledCodeAsksOnlyTheOperationsOpenedThere) {
  Operation op("op");
  std::string inside = "not called";
  const TClosure<void()> nested = [&] {
    Operation deeper("deeper");
    const TClosure<void()> breaks_op = [&] { op.breaks(); };
    inside = error_of([&] { breaks_op(); });
  };
  EXPECT_EQ(error_of([&] { nested(); }), "op");
  EXPECT_EQ(inside, "") << "deeper is whole; op learns when its own call out returns";
}

TEST(CallOut, NotAskedWhileAnErrorIsOnItsWayNorWhileQuiet) {
  Operation op("op");
  const TClosure<void()> nothing = [] {};
  const TClosure<void()> breaks_op = [&] { op.breaks(); };
  EXPECT_EQ(error_of([&] { nothing(); }), "") << "asked only when something changed";
  {
    const TQuietCallOuts quiet;
    EXPECT_EQ(error_of([&] { breaks_op(); }), "");
    // An operation that starts in the quiet region is asked as any other.
    Operation inside("inside");
    const TClosure<void()> breaks_inside = [&] { inside.breaks(); };
    EXPECT_EQ(error_of([&] { breaks_inside(); }), "inside");
  }
  const TClosure<void()> changes = [] { TCallOutCheckpoint::NoteChange(); };
  struct CallsOutWhenUnwound {
    const TClosure<void()>& call;
    ~CallsOutWhenUnwound() { call(); }
  };
  EXPECT_THROW(
      {
        CallsOutWhenUnwound guard{nothing};
        throw std::logic_error("on its way");
      },
      std::logic_error);
  // The called code's own error passes unchanged, and is not replaced.
  const TClosure<void()> raises = [] { throw std::logic_error("its own"); };
  EXPECT_THROW(raises(), std::logic_error);
  EXPECT_EQ(error_of([&] { changes(); }), "op");
}

}  // namespace
