// Random sequences of registrations, removals, substitutions and uses,
// checked after every step against a recomputation from the graph itself.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/facts/info_fact.h"
#include "tests/engine/facts/fact_test_util.h"

namespace KVOLAP {
namespace {

// Every fact that `n` is computed from, `n` included, following sources.
std::set<int> closure(const FactsRegistry& r, int n) {
  // A fact is queued only when first inserted here, so one reached by several routes is expanded
  // once and the walk ends even on a cycle.
  std::set<int> out{n};
  std::vector<int> todo{n};
  while (!todo.empty()) {
    const int f = todo.back();
    todo.pop_back();
    for (int s : r.fact(f)->sources())
      if (out.insert(s).second) todo.push_back(s);
  }
  return out;
}

// Derives the expected state from sources() and the directly used facts alone, then compares it
// with what the registry and the set have kept up. A failed ASSERT leaves only this function, so
// the caller has to test for fatal failures to stop.
void check(FactsRegistry& r, const FactSet& set, const std::set<int>& direct) {
  int occupied = 0;
  std::map<int, std::set<int>> deps;
  // All closures are needed before the main loop, because the use count of a fact also depends on
  // facts with higher numbers. Slots may be empty.
  for (int f = 0; f < r.slot_count(); ++f)
    if (r.fact(f)) deps[f] = closure(r, f);
  std::map<const CacheLineKey*, int> line_of_key;
  std::map<int, int> needed_per_line;
  for (int f = 0; f < r.slot_count(); ++f) {
    FactDescriptor* fact = r.fact(f);
    if (!fact) continue;
    ++occupied;
    ASSERT_EQ(fact->number(), f);
    // Users mirror sources, once per listing.
    std::map<int, int> listed;
    // A source may be listed twice: sources {2, 2, 5} require two entries among the users of fact
    // 2 and one among those of fact 5.
    for (int s : fact->sources()) ++listed[s];
    for (const auto& [s, times] : listed) {
      ASSERT_NE(r.fact(s), nullptr) << f;
      const auto& users = r.fact(s)->users();
      ASSERT_EQ(std::count(users.begin(), users.end(), f), times) << f << " from " << s;
    }
    // The error flag follows the placeholders.
    const bool dummy = dynamic_cast<DummyFact*>(fact) != nullptr;
    bool source_error = false;
    for (int s : fact->sources()) source_error |= r.fact(s)->has_error();
    ASSERT_EQ(fact->has_error(), dummy || source_error) << f;
    ASSERT_EQ(fact->cache_line() < 0, dummy) << f;
    // One line per key object, one key object per line.
    if (!dummy) {
      // emplace() keeps the line first seen for a key object, so a later fact with the same object
      // must show that line too.
      const auto [it, fresh] = line_of_key.emplace(fact->key().get(), fact->cache_line());
      ASSERT_EQ(it->second, fact->cache_line()) << f;
    }
    // Dependency sets agree with the graph.
    const pvarn::bitarray& set_bits = fact->depends_on();
    std::set<int> members;
    for (std::size_t i = set_bits.find_first(0, kMaxRegistryFacts); i < kMaxRegistryFacts;
         i = set_bits.find_first(i + 1, kMaxRegistryFacts))
      members.insert(static_cast<int>(i));
    ASSERT_EQ(members, deps[f]) << f;
    // Fact set counters.
    int magnitude = 0;
    // Counts the directly used facts whose closure holds f; the sign tells whether f is directly
    // used itself. If fact 7 is used and computed from fact 3, their counts are 1 and -1; using
    // fact 3 directly as well turns its count into 2.
    for (int d : direct) magnitude += deps[d].count(f) ? 1 : 0;
    const int expected = direct.count(f) ? magnitude : -magnitude;
    ASSERT_EQ(set.use_count(f), expected) << f;
    // A line counts the facts needed on it, not their uses, so a use count of 2 or -2 still adds
    // one.
    if (expected != 0 && !dummy) ++needed_per_line[fact->cache_line()];
  }
  ASSERT_EQ(r.fact_count(), occupied);
  // The converse of the check by key: two key objects must not share a line.
  std::set<int> lines;
  for (const auto& [key, line] : line_of_key)
    ASSERT_TRUE(lines.insert(line).second) << "line " << line;
  // Lines without a needed fact are compared as well; the map yields 0 for them.
  for (int line = 0; line < 256; ++line)
    ASSERT_EQ(set.line_count(line), needed_per_line[line]) << line;
}

TEST(FactBookkeeping, RandomOperationsKeepTheInvariants) {
  // The fixed seed lets the round and step in a failure message lead back to the same operation in
  // a repeated run.
  std::mt19937 random(2024);
  for (int round = 0; round < 4; ++round) {
    PTDirectSmartPtr<FactsRegistry> registry = fact_test::make_registry();
    FactsRegistry& r = *registry;
    PTDirectSmartPtr<FactSet> set = new FactSet(registry);
    // The test's own model of the directly used facts, changed only after the matching call has
    // succeeded.
    std::set<int> direct;
    const auto any_fact = [&]() -> int {
      std::vector<int> live;
      for (int f = 0; f < r.slot_count(); ++f)
        if (r.fact(f)) live.push_back(f);
      return live.empty() ? -1 : live[random() % live.size()];
    };
    for (int step = 0; step < 200; ++step) {
      const int op = static_cast<int>(random() % 10);
      const int f = any_fact();
      try {
        // The other operations need an existing fact, so an empty registry gets a basic one
        // whatever op says.
        if (f < 0 || op < 2) {
          r.add_basic_fact(random() % 4, static_cast<std::uint8_t>(1 + random() % 4));
        } else if (op < 4) {
          r.add_modified_fact(f, static_cast<std::uint8_t>(random() % 13),
                              static_cast<std::uint8_t>(random() % 16));
        } else if (op < 5) {
          // The picks are independent, so the same fact can occur more than once among the
          // sources.
          std::vector<int> sources{f, any_fact()};
          if (random() % 2) sources.push_back(any_fact());
          PAlgorithm algorithm = random() % 2 ? static_cast<Algorithm*>(new fact_test::AlgorithmA)
                                              : new fact_test::AlgorithmB;
          r.add_calculated_fact(algorithm, sources, random() % 2);
        } else if (op < 6) {
          if (r.remove_fact(f)) direct.erase(f);
        } else if (op < 7) {
          // The target can be an occupied slot, an empty one or the number just past the last
          // slot.
          const int target = static_cast<int>(random() % (r.slot_count() + 1));
          r.substitute_fact(target, f);
        } else {
          const bool use = random() % 3 != 0;
          // Placeholders have no cache line and are not put into use here, but ending a use is
          // tried on any fact, even one not in use.
          if (r.fact(f)->cache_line() >= 0 || !use) {
            set->use_fact(f, use);
            if (use)
              direct.insert(f);
            else
              direct.erase(f);
          }
        }
      } catch (const olap_exception& e) {
        // These codes mark refused operations, which are part of the sequence. check() runs after
        // them too, so a refusal must leave the bookkeeping consistent.
        ASSERT_TRUE(e.code() == 0x1000001 || e.code() == 0x2000E || e.code() == 0x2000F ||
                    e.code() == 0x40004)
            << e.what();
      }
      ASSERT_NO_FATAL_FAILURE(check(r, *set, direct)) << "round " << round << " step " << step;
    }
  }
}

}  // namespace
}  // namespace KVOLAP
