#include "components/foundation/notify_chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/foundation/updating.h"
#include "platform/classes/tobject.h"

namespace {

// Records every call as "<name>:<bits in hex>" or "<name>:destroying".
struct Recorder : notify_item_t {
  Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void notify(TObject*, unsigned bits) override {
    char text[16];
    std::snprintf(text, sizeof text, "%x", bits);
    log.push_back(name + ":" + text);
    if (on_notify) on_notify();
  }
  void object_destroying(TObject*) override { log.push_back(name + ":destroying"); }

  std::vector<std::string>& log;
  std::string name;
  std::function<void()> on_notify;
};

class NotifyChainTest : public ::testing::Test {
 protected:
  TObject sender;
  notify_chain_t chain{&sender};
  std::vector<std::string> log;
  Recorder a{log, "a"}, b{log, "b"}, c{log, "c"};
};

TEST_F(NotifyChainTest, DeliversInTheOrderOfAddingAndRegistersOnce) {
  chain.add(b);
  chain.add(a);
  chain.add(b);
  EXPECT_EQ(chain.item_count(), 2);
  EXPECT_EQ(chain.index_of(a), 1);
  EXPECT_EQ(chain.index_of(c), -1);
  chain.notify(0x800);
  EXPECT_EQ(log, (std::vector<std::string>{"b:800", "a:800"}));
}

TEST_F(NotifyChainTest, SpecialBits) {
  chain.add(a);
  struct Case {
    unsigned bits;
    std::vector<std::string> expected;
  } cases[] = {
      {0x40000000, {}},
      {0x40000800, {"a:800"}},
      {0x80000000, {"a:destroying"}},
      {0x80000001, {"a:80000001"}},
      {0, {}},
  };
  for (const Case& k : cases) {
    log.clear();
    chain.notify(k.bits);
    EXPECT_EQ(log, k.expected) << std::hex << k.bits;
  }
  notify_chain_t orphan(nullptr);
  orphan.add(a);
  log.clear();
  orphan.destroy_notification();
  EXPECT_TRUE(log.empty());
}

TEST_F(NotifyChainTest, BracketsCollectAndDeliverOnceAtTheOutermostClose) {
  chain.add(a);
  {
    TUpdating<notify_chain_t> outer(&chain);
    chain.notify(0x800);
    {
      TUpdating<notify_chain_t> inner(&chain);
      chain.notify(0x10000000);
    }
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a:10000800"}));
  chain.EndUpdate();  // unbalanced: nothing
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(NotifyChainTest, DeadEntriesStayWhileABracketIsOpen) {
  chain.add(a);
  auto doomed = std::make_unique<Recorder>(log, "d");
  chain.add(*doomed);
  chain.add(b);
  doomed.reset();
  chain.notify(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));
  EXPECT_EQ(chain.item_count(), 3);
  {
    TUpdating<notify_chain_t> bracket(&chain);
    chain.remove(a);
    EXPECT_EQ(chain.index_of(b), 2);
  }
  EXPECT_EQ(chain.index_of(b), 0);
  EXPECT_EQ(chain.item_count(), 1);
  // An item whose earlier entry is dead is appended again.
  chain.add(a);
  EXPECT_EQ(chain.index_of(a), 1);
}

TEST_F(NotifyChainTest, ReentrantCallsDuringADelivery) {
  chain.add(a);
  chain.add(b);
  chain.add(c);
  int seen_count = -1;
  a.on_notify = [&] {
    chain.notify(0x2);      // reaches nobody
    chain.remove(b);        // b is not called any more
    chain.add(a);           // already registered
    seen_count = chain.item_count();
  };
  chain.notify(0x1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1"}));
  EXPECT_EQ(seen_count, 0);
  a.on_notify = nullptr;
  EXPECT_EQ(chain.index_of(b), -1);
  EXPECT_EQ(chain.item_count(), 2);
}

TEST_F(NotifyChainTest, AClientAddedDuringADeliveryIsKeptForTheNextOne) {
  chain.add(a);
  a.on_notify = [&] { chain.add(b); };
  chain.notify(0x1);
  a.on_notify = nullptr;
  log.clear();
  chain.notify(0x2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST_F(NotifyChainTest, AClientThatRaisesEndsTheDeliveryAndTheListSurvives) {
  chain.add(a);
  chain.add(b);
  a.on_notify = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(chain.notify(0x1), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
  EXPECT_EQ(chain.item_count(), 2);
  a.on_notify = nullptr;
  chain.notify(0x2);
  EXPECT_EQ(log.back(), "b:2");
}

TEST(NotifyChainLifetimeTest, AClientMayDestroyTheSendersChainOrItselfDuringADelivery) {
  std::vector<std::string> log;
  auto chain = std::make_unique<notify_chain_t>(nullptr);
  Recorder killer(log, "k");
  auto victim = std::make_unique<Recorder>(log, "v");
  Recorder after(log, "z");
  chain->add(killer);
  chain->add(*victim);
  chain->add(after);
  killer.on_notify = [&] { victim.reset(); };
  chain->notify(0x1);
  EXPECT_EQ(log, (std::vector<std::string>{"k:1", "z:1"}));

  log.clear();
  killer.on_notify = [&] { chain.reset(); };
  chain->notify(0x2);
  EXPECT_EQ(log, (std::vector<std::string>{"k:2"}));
}

TEST(NotifyClientTest, ClosuresReceiveChangesAndTheSendersDestruction) {
  TObject sender;
  notify_chain_t chain(&sender);
  unsigned bits_seen = 0;
  TObject* destroyed = nullptr;
  notify_client_t client([&](TObject*, unsigned bits) { bits_seen = bits; },
                         [&](TObject* s) { destroyed = s; });
  notify_listener_t silent;
  chain.add(client);
  chain.add(silent);
  chain.notify(0x20000);
  chain.destroy_notification();
  EXPECT_EQ(bits_seen, 0x20000u);
  EXPECT_EQ(destroyed, &sender);
}

}  // namespace
