// The library's scope guards whose closing calls the application's code (a
// chain's bracket delivering, an update bracket or a collection's bracket
// closing, a long operation's wait ending): when that code frees what the
// operation around serves, no ending leaves the guard, and nothing else of
// its scope is destroyed by an error; the operation takes its ending right
// after the guard closed.
#include <gtest/gtest.h>

#include <exception>
#include <functional>

#include "components/cube/olap_fields.h"
#include "components/foundation/action_working.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/updating.h"
#include "components/views/chain_bracket.h"
#include "platform/classes/component.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/exception.h"

namespace {

// Notes whether it is destroyed by an error on its way.
struct Witness {
  bool& unwinding;
  ~Witness() { unwinding = std::uncaught_exceptions() > 0; }
};

// Target of an update bracket whose closing runs the application's code.
struct Bracketed {
  TNotifyEvent on_end;
  void BeginUpdate() {}
  void EndUpdate() { on_end(nullptr); }
};

struct GuardCase {
  const char* name;
  // Opens the guard after witness in one scope; the guard's closing runs
  // on_close.
  void (*scope)(bool& unwinding, TComponent* sender, const std::function<void()>& on_close);
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

const GuardCase kGuards[] = {
    {"ChainBracket",
     [](bool& unwinding, TComponent* sender, const std::function<void()>& on_close) {
       notify_chain_t chain(sender);
       notify_listener_t listener(
           notify_listener_t::TChangeEvent([&](TObject*, unsigned) { on_close(); }));
       chain.add(listener);
       const Witness witness{unwinding};
       const ChainBracket bracket(chain);
       chain.notify(1);
     }},
    {"TUpdating",
     [](bool& unwinding, TComponent*, const std::function<void()>& on_close) {
       Bracketed target{TNotifyEvent([&](TObject*) { on_close(); })};
       const Witness witness{unwinding};
       const TUpdating<Bracketed> bracket(&target);
     }},
    {"ActionWorking",
     [](bool& unwinding, TComponent* sender, const std::function<void()>& on_close) {
       const TActionWaitEvent handler([&](TObject*, TWaitActionType, bool starting) {
         if (!starting) on_close();
       });
       const Witness witness{unwinding};
       const ActionWorking working(sender, handler, wat_Open);
     }},
    {"FieldsUpdating",
     [](bool& unwinding, TComponent*, const std::function<void()>& on_close) {
       TOLAPFields fields(nullptr, TOLAPFieldItem::StaticClass(), "",
                          TFieldsChangeEvent([&](TObject*, unsigned, bool before) {
                            if (!before) on_close();
                          }));
       const Witness witness{unwinding};
       const TOLAPFields::Updating bracket(&fields);
       fields.add(nullptr);
     }},
};

class GuardEnding : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardEnding, TheOperationTakesTheEndingRightAfterTheGuardClosed) {
  TOwnedPtr<TComponent> sender(new TComponent(nullptr));
  auto* served = new TComponent(nullptr);
  bool unwinding = false;
  bool closed = false;
  bool ended = false;
  try {
    const TServedFrame operation(served);
    GetParam().scope(unwinding, sender.get(), [&] { served->Free(); });
    closed = true;
    TInDestructor::TakeEnding();
  } catch (const EInvalidOperation&) {
    ended = true;
  }
  EXPECT_FALSE(unwinding) << "an ending left the guard";
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ended) << "the operation went on without what it serves";
}

// Nothing freed: nothing ends.
TEST_P(GuardEnding, NothingEndsWhenWhatTheOperationServesStands) {
  TOwnedPtr<TComponent> sender(new TComponent(nullptr));
  TOwnedPtr<TComponent> served(new TComponent(nullptr));
  bool unwinding = false;
  int closings = 0;
  EXPECT_NO_THROW({
    const TServedFrame operation(served.get());
    GetParam().scope(unwinding, sender.get(), [&] { ++closings; });
    TInDestructor::TakeEnding();
  });
  EXPECT_FALSE(unwinding);
  EXPECT_EQ(closings, 1);
}

INSTANTIATE_TEST_SUITE_P(Guards, GuardEnding, ::testing::ValuesIn(kGuards),
                         [](const ::testing::TestParamInfo<GuardCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
