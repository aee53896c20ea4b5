/*
 * Checks how a FactSet tracks which facts are needed and what it tells its clients. Using a fact
 * also brings in the facts it is built on, and releasing it lets go of those that nothing else
 * needs. Clients hear just the changes in membership, as ranges of added or removed numbers. The
 * last tests change the registry under a live set and check that counters, line counts and
 * notifications still agree.
 */
#include "engine/facts/fact_set.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/facts/fact_test_util.h"

namespace KVOLAP {
namespace {

using fact_test::Change;
using fact_test::RecordingClient;

class Facts : public ::testing::Test {
 protected:
  PTDirectSmartPtr<FactsRegistry> registry = fact_test::make_registry();
  FactsRegistry& r = *registry;
  PTDirectSmartPtr<FactSet> set = new FactSet(registry);
  RecordingClient client;
  // b: a basic fact; a: a statistic over b.
  const int b = r.add_basic_fact(0, kAggSum)->number();
  const int a = r.add_modified_fact(static_cast<unsigned>(b), kModAvg, 0)->number();

  void SetUp() override { client.set_factset(set); }
  std::vector<int> counters() const { return {set->use_count(a), set->use_count(b)}; }
};

TEST_F(Facts, CountersAndNotifications) {
  // SetUp attached the client to an empty set, and attaching reports the current facts, here none.
  EXPECT_EQ(client.heard, (std::vector<Change>{{true, {}}}));
  client.heard.clear();

  EXPECT_TRUE(set->use_fact(a, true));
  // A counter adds one for the fact's own use and one for a needed fact above it, and is negative
  // while the fact is not itself in use. So b goes from -1 (needed through a) to 2 (also used
  // directly), and to 1 once a is released.
  EXPECT_EQ(counters(), (std::vector<int>{1, -1}));
  EXPECT_EQ(set->needed_count(), 2);
  EXPECT_EQ(client.heard, (std::vector<Change>{{true, {b, a}}}));

  EXPECT_TRUE(set->use_fact(b, true));  // needed already: counters change, nobody hears
  EXPECT_EQ(counters(), (std::vector<int>{1, 2}));
  EXPECT_EQ(client.heard.size(), 1u);
  EXPECT_FALSE(set->use_fact(b, true));
  // Still 1 after three calls, of which only the first changed the needed facts.
  EXPECT_EQ(set->version(), 1);

  EXPECT_TRUE(set->use_fact(a, false));
  EXPECT_EQ(counters(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(set->use_fact(b, false));
  EXPECT_EQ(counters(), (std::vector<int>{0, 0}));
  EXPECT_EQ(set->needed_count(), 0);
  EXPECT_EQ(client.heard, (std::vector<Change>{{true, {b, a}}, {false, {a}}, {false, {b}}}));
  EXPECT_FALSE(set->use_fact(a, false));
}

TEST_F(Facts, ReleasingASourceStillNeeded) {
  set->use_fact(a, true);
  set->use_fact(b, true);
  client.heard.clear();
  EXPECT_TRUE(set->use_fact(b, false));
  EXPECT_EQ(counters(), (std::vector<int>{1, -1}));
  EXPECT_TRUE(set->contains(b));
  EXPECT_TRUE(client.heard.empty());
}

TEST_F(Facts, LateClientHearsEveryNeededFactOnce) {
  set->use_fact(a, true);
  RecordingClient late;
  late.set_factset(set);
  late.set_factset(set);
  EXPECT_EQ(late.heard, (std::vector<Change>{{true, {b, a}}}));
  late.set_factset(nullptr);
  // b was needed only through a and never used itself, so this release is not heard. The client
  // has three entries in the end: the empty start, {b, a} added and {b, a} removed.
  set->use_fact(b, false);
  set->use_fact(a, false);
  EXPECT_EQ(late.heard.size(), 1u);
  EXPECT_EQ(client.heard.size(), 3u);
}

TEST_F(Facts, ClientsHearInAttachOrder) {
  std::vector<int> order;
  struct Tagged : FactSet::Client {
    Tagged(std::vector<int>& o, int t) : out(o), tag(t) {}
    void facts_changed(bool, FactSet::iterator, FactSet::iterator) override { out.push_back(tag); }
    std::vector<int>& out;
    int tag;
  };
  Tagged first(order, 1), second(order, 2);
  first.set_factset(set);
  second.set_factset(set);
  // Attaching already called both clients, so those entries must go before the order is measured.
  order.clear();
  set->use_fact(b, true);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(Facts, LineCounters) {
  const int same_line = r.add_basic_fact(0, kAggSum)->number();
  const int line = r.fact(b)->cache_line();
  set->use_fact(b, true);
  set->use_fact(same_line, true);
  // The line counter counts needed facts, not definitions: two facts with equal definitions make
  // 2, and the line stays in use until both are released.
  EXPECT_EQ(set->line_count(line), 2);
  set->use_fact(b, false);
  EXPECT_EQ(set->line_count(line), 1);
}

TEST_F(Facts, DetailDepth) {
  // An empty set answers -1, which keeps it apart from 0, the depth of a set that needs just basic
  // facts.
  EXPECT_EQ(set->detail_depth(), -1);
  const int children = r.add_modified_fact(b, kModSum, kCountChildren)->number();
  set->use_fact(b, true);
  EXPECT_EQ(set->detail_depth(), 0);
  set->use_fact(children, true);
  EXPECT_EQ(set->detail_depth(), 1);
  const int leaves = r.add_modified_fact(b, kModSum, kCountLeaves)->number();
  set->use_fact(leaves, true);
  EXPECT_EQ(set->detail_depth(), 127);
}

TEST_F(Facts, MembershipAndErrors) {
  set->use_fact(a, true);
  EXPECT_TRUE(set->contains(b));
  EXPECT_FALSE(set->contains(7));
  EXPECT_FALSE(set->contains(300));
  std::string message;
  EXPECT_EQ(fact_test::error_code([] { throw_fact_not_in_factset(7); }, &message), 0x40004);
  EXPECT_EQ(message, "There is no fact number '7' in the factset");
  EXPECT_EQ(fact_test::error_code([&] { set->use_fact(9, true); }), 0x40004);
  try {
    FactSet none(nullptr);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "NULL registry pointer in FactSet constructor");
  }
  // The constructor that threw left no entry behind; the registry lists the fixture's set alone.
  EXPECT_EQ(r.factsets(), std::vector<FactSet*>{set.get()});
}

TEST_F(Facts, RemovingAFactInUseTellsTheClients) {
  set->use_fact(a, true);
  client.heard.clear();
  EXPECT_FALSE(r.remove_fact(a));
  EXPECT_TRUE(r.fact(a)->has_error());
  // a and its source go, then the placeholder comes back alone.
  EXPECT_EQ(client.heard, (std::vector<Change>{{false, {b, a}}, {true, {a}}}));
  EXPECT_EQ(counters(), (std::vector<int>{1, 0}));
  // The placeholder stays while the set uses it; once released, the same remove_fact call
  // succeeds.
  set->use_fact(a, false);
  EXPECT_TRUE(r.remove_fact(a));
}

TEST_F(Facts, SubstitutionKeepsTheSetConsistent) {
  const int c = r.add_calculated_fact(new fact_test::AlgorithmA, {a}, 1)->number();
  set->use_fact(c, true);
  EXPECT_FALSE(r.remove_fact(a));
  const int fresh = r.add_basic_fact(1, kAggSum)->number();
  client.heard.clear();
  r.substitute_fact(a, fresh);
  // c was built on a, and a on b. After the substitution number a carries the new definition, so a
  // is still needed through c, b is needed by nobody, and the number fresh was never in use.
  // Clients hear a and c leave and return together, because c depends on what changed.
  EXPECT_EQ(set->use_count(c), 1);
  EXPECT_EQ(set->use_count(a), -1);
  EXPECT_EQ(set->use_count(b), 0);
  EXPECT_EQ(set->use_count(fresh), 0);
  EXPECT_EQ(set->needed_count(), 2);
  EXPECT_EQ(client.heard, (std::vector<Change>{{false, {a, c}}, {true, {a, c}}}));
  // Releasing leaves every counter at 0.
  set->use_fact(c, false);
  // Goes over every possible number, so a counter left unbalanced by the removal or the
  // substitution shows up wherever it is.
  for (int i = 0; i < kMaxRegistryFacts; ++i) EXPECT_EQ(set->use_count(i), 0) << i;
  EXPECT_EQ(set->line_count(r.fact(a)->cache_line()), 0);
}

TEST_F(Facts, DestroyedSetLeavesTheRegistry) {
  client.set_factset(nullptr);
  EXPECT_EQ(client.factset().get(), nullptr);
  set.reset();
  EXPECT_TRUE(r.factsets().empty());
}

}  // namespace
}  // namespace KVOLAP
