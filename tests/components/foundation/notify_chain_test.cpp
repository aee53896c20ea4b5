/*
 * Checks how a notify chain delivers change bits to its clients: in order of adding, once per
 * client, collected inside update brackets, and with clients that add, remove, destroy or throw in
 * the middle of a delivery. Recorders write into one shared log, so a test sees the order across
 * clients, and their on_notify callbacks call back into the chain. The last test drives the chain
 * and PlainChain, a simple model of the same rules, through the same random steps and compares
 * what each delivery reached, the positions and the counts.
 */
#include "components/foundation/notify_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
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
    // Runs after the entry is logged, so a callback that throws or destroys something still leaves
    // its call on record.
    if (on_notify) on_notify();
  }
  void object_destroying(TObject*) override { log.push_back(name + ":destroying"); }

  std::vector<std::string>& log;
  std::string name;
  std::function<void()> on_notify;
};

class NotifyChainTest : public ::testing::Test {
 protected:
  // Members die in reverse order: the recorders leave first, while the log and the chain they use
  // still exist, and the sender outlives the chain that points to it.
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
  // 0x40000000 is stripped before delivery and sends nothing alone. 0x80000000 alone becomes the
  // destruction call, but with 0x1 beside it goes out as an ordinary notice.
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
  // The dead entry is skipped by the delivery but still counted.
  EXPECT_EQ(chain.item_count(), 3);
  {
    TUpdating<notify_chain_t> bracket(&chain);
    chain.remove(a);
    // Positions hold inside the bracket: a and the dead recorder still take 0 and 1, so b stays at
    // 2 until the bracket is closed.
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
  // The delivery has detached the list, and adding a again put nothing in the new one.
  EXPECT_EQ(seen_count, 0);
  a.on_notify = nullptr;
  EXPECT_EQ(chain.index_of(b), -1);
  EXPECT_EQ(chain.item_count(), 2);
}

// What reaches nobody during a delivery, bracketed or not, a client may
// take before the delivery ends; the next delivery starts with none.
TEST_F(NotifyChainTest, BitsRaisedDuringADeliveryAreMissedUntilTaken) {
  chain.add(a);
  chain.add(b);
  std::vector<unsigned> taken;
  a.on_notify = [&] {
    chain.notify(0x2);
    chain.BeginUpdate();
    chain.notify(0x10);
    chain.EndUpdate();
  };
  b.on_notify = [&] {
    taken.push_back(chain.take_missed());
    taken.push_back(chain.take_missed());
  };
  chain.notify(0x1);
  // 0x2 and 0x10 were missed, together 0x12; taking them clears them, so the second call gets 0.
  EXPECT_EQ(taken, (std::vector<unsigned>{0x12, 0}));
  b.on_notify = [&] { chain.notify(0x4); };
  chain.notify(0x1);
  EXPECT_EQ(chain.take_missed(), 0u) << "outside a delivery";
  a.on_notify = nullptr;
  b.on_notify = [&] { taken.push_back(chain.take_missed()); };
  chain.notify(0x1);
  EXPECT_EQ(taken.back(), 0u) << "nothing left from the delivery before";
}

// Every notice moves the count, heard or not: a reader of the sender learns
// of a change told inside a bracket or during a delivery.
TEST_F(NotifyChainTest, RaisedCountsEveryNoticeDeliveredCollectedOrMissed) {
  chain.notify(0x1);
  EXPECT_EQ(chain.raised(), 1u) << "without clients";
  chain.add(a);
  std::vector<unsigned> during;
  a.on_notify = [&] {
    chain.notify(0x2);
    during.push_back(chain.raised());
  };
  chain.notify(0x1);
  EXPECT_EQ(during, std::vector<unsigned>{3u});
  a.on_notify = nullptr;
  chain.BeginUpdate();
  chain.notify(0x4);
  EXPECT_EQ(chain.raised(), 4u) << "collected";
  chain.notify(0);
  chain.notify(NOTIFY_BRACKET_CLOSED);
  EXPECT_EQ(chain.raised(), 4u) << "no notice";
  chain.EndUpdate();
}

TEST_F(NotifyChainTest, AClientAddedDuringADeliveryIsKeptForTheNextOne) {
  chain.add(a);
  // Until the delivery ends, positions and counts are those of the clients
  // added during it.
  std::vector<int> seen;
  a.on_notify = [&] {
    chain.add(b);
    seen = {chain.index_of(b), chain.index_of(a), chain.item_count()};
  };
  chain.notify(0x1);
  // b is alone in the list of newcomers, at 0, and a is not found there; after the delivery b
  // follows a at 1.
  EXPECT_EQ(seen, (std::vector<int>{0, -1, 1}));
  EXPECT_EQ(chain.index_of(b), 1);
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
  // The detached list must be put back even though the exception left the delivery early.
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
  // The chain goes away in the middle of its own notify, which then must neither call z nor touch
  // the chain's members again.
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

// The chain's rules on a plain list of ids (0 a dead entry), step by step as
// they are written: each lookup a scan, each compaction an erase.
class PlainChain {
 public:
  // During a delivery clients_ is detached, so a new id starts a fresh list; ids still in the
  // delivered list are refused.
  void add(int id) {
    if (!clients_) clients_ = std::make_unique<std::vector<int>>();
    if (find(*clients_, id) || (delivering_ && find(*delivering_, id))) return;
    clients_->push_back(id);
  }
  // An entry in the delivered list is set to 0 rather than erased, so the running loop keeps its
  // positions.
  void remove(int id) {
    if (delivering_) {
      if (int* entry = find(*delivering_, id)) *entry = 0;
    }
    if (!clients_) return;
    if (int* entry = find(*clients_, id)) {
      *entry = 0;
      compact();
    }
  }
  // Unlike remove, leaves the dead entries in place, and item_count goes on counting them until a
  // compaction.
  void destroy(int id) {
    for (std::vector<int>* list : {clients_.get(), delivering_})
      if (list) std::replace(list->begin(), list->end(), id, 0);
  }
  int index_of(int id) {
    if (!clients_) return -1;
    // A lookup may shrink the list, so outside a bracket it can change later counts.
    compact();
    int* entry = find(*clients_, id);
    return entry ? static_cast<int>(entry - clients_->data()) : -1;
  }
  int item_count() const { return clients_ ? static_cast<int>(clients_->size()) : 0; }
  void begin_update() { ++updates_; }
  void end_update() { --updates_; }
  // Calls deliver(id) for each live entry in order, the list detached.
  template <class Deliver>
  void notify(Deliver deliver) {
    if (!clients_ || delivering_) return;
    // Detached while ids are delivered. If the call for 1 in {1, 2, 3} removes 2 and adds it
    // again, the list becomes {1, 0, 3}, the newcomers {2}, and the merged result {1, 0, 3, 2}.
    std::unique_ptr<std::vector<int>> list = std::move(clients_);
    delivering_ = list.get();
    for (size_t i = 0; i < list->size(); ++i)
      if (int id = (*list)[i]) deliver(id);
    delivering_ = nullptr;
    if (std::unique_ptr<std::vector<int>> added = std::move(clients_))
      for (int id : *added)
        if (id && !find(*list, id)) list->push_back(id);
    clients_ = std::move(list);
  }

 private:
  static int* find(std::vector<int>& list, int id) {
    auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? nullptr : &*it;
  }
  void compact() {
    if (updates_ == 0) std::erase(*clients_, 0);
  }

  std::unique_ptr<std::vector<int>> clients_;
  std::vector<int>* delivering_ = nullptr;
  int updates_ = 0;
};

// Seeded random adding, removing, destroying, brackets and deliveries whose
// clients add, remove and destroy clients in turn: what each delivery
// reaches, the positions and the counts agree with the plain list.
TEST(NotifyChainRandomTest, AgreesWithAPlainList) {
  struct Client : notify_item_t {
    Client(int id, std::function<void(int)>& heard) : id(id), heard(heard) {}
    // The callback may destroy this client, so nothing here is touched after the call.
    void notify(TObject*, unsigned) override { heard(id); }
    int id;
    std::function<void(int)>& heard;
  };
  enum Action { kNone, kAdd, kRemove, kDestroy, kNotify };
  struct Done {
    Action action;
    int id;
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // Seeds 3, 6, 9 and 12 use forty slots, the others six, where the same clients meet far more
    // often.
    const int slots = seed % 3 == 0 ? 40 : 6;
    notify_chain_t chain(nullptr);
    PlainChain plain;
    std::function<void(int)> heard;
    std::vector<std::unique_ptr<Client>> clients(static_cast<size_t>(slots));
    // Starts at 1, since 0 marks a dead entry, and is not reset within a seed, so a new client in
    // an old slot has a new id.
    int next_id = 1;
    auto pick = [&] { return static_cast<size_t>(rng() % static_cast<unsigned>(slots)); };
    // Does action to the real chain, with the client in slot (made anew for
    // kAdd when there is none), and says what was done.
    auto act = [&](Action action, size_t slot) -> Done {
      std::unique_ptr<Client>& c = clients[slot];
      if (action == kAdd && !c) c = std::make_unique<Client>(next_id++, heard);
      if (!c) return {kNone, 0};
      // Copied first, because kDestroy frees the client before the id is returned.
      const int id = c->id;
      if (action == kAdd) chain.add(*c);
      if (action == kRemove) chain.remove(*c);
      if (action == kDestroy) c.reset();
      if (action == kNotify) chain._notify(0x2);  // inside a delivery: reaches nobody
      return {action, id};
    };
    auto replay = [&](Done done) {
      if (done.action == kAdd) plain.add(done.id);
      if (done.action == kRemove) plain.remove(done.id);
      if (done.action == kDestroy) plain.destroy(done.id);
    };
    int updates = 0;
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      // The conditions on updates pass some rolls on to a later branch: with three brackets open,
      // 63 to 67 closes one, and with none open, 68 to 74 makes a delivery.
      const unsigned roll = rng() % 100;
      if (roll < 35) {
        replay(act(kAdd, pick()));
      } else if (roll < 55) {
        replay(act(kRemove, pick()));
      } else if (roll < 63) {
        replay(act(kDestroy, pick()));
      } else if (roll < 68 && updates < 3) {
        chain.BeginUpdate();
        plain.begin_update();
        ++updates;
      } else if (roll < 75 && updates > 0) {
        chain.EndUpdate();  // delivers nothing: no bits were sent
        plain.end_update();
        --updates;
      } else if (roll < 90) {
        // Some clients act when called; the plain list then hears the same
        // and replays what each call did.
        std::map<int, std::pair<Action, size_t>> script;
        // The script is drawn before the delivery, for about a third of the ids given out so far;
        // clients made during it have no entry and do nothing.
        for (int id = 1; id < next_id; ++id)
          if (rng() % 3 == 0) script[id] = {static_cast<Action>(1 + rng() % 4), pick()};
        std::vector<int> real, expected;
        std::vector<Done> done;
        heard = [&](int id) {
          real.push_back(id);
          const auto it = script.find(id);
          done.push_back(it == script.end() ? Done{kNone, 0} : act(it->second.first, it->second.second));
        };
        // Delivers at once even inside an open bracket, as plain.notify does not look at updates_.
        chain._notify(0x1);
        plain.notify([&](int id) {
          // The number of ids already expected is the index of this call, so each action is
          // replayed at the point where the real client did it. The bound keeps a longer plain run
          // from reading past done, and the comparison below then reports it.
          if (expected.size() < done.size()) replay(done[expected.size()]);
          expected.push_back(id);
        });
        ASSERT_EQ(real, expected);
      } else {
        const size_t slot = pick();
        if (clients[slot]) {
          ASSERT_EQ(chain.index_of(*clients[slot]), plain.index_of(clients[slot]->id));
        }
      }
      ASSERT_EQ(chain.item_count(), plain.item_count());
    }
  }
}

}  // namespace
