/*
 * Checks how a registry hands out fact numbers and cache lines, and how it keeps the links between
 * facts consistent through removal and substitution. Each test starts from a fresh registry, so
 * the expected numbers follow from the order of the add calls: the first fact is 0, the next 1.
 * Removal returns true when the slot is freed and false when other facts still use it; a
 * placeholder then stays and the error state spreads to the facts built on it. Substitution moves
 * a descriptor to another number, which can clear that state again.
 */
#include "engine/facts/facts_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/facts/info_fact.h"
#include "tests/engine/facts/fact_test_util.h"

namespace KVOLAP {
namespace {

using fact_test::AlgorithmA;
using fact_test::AlgorithmB;
using fact_test::error_code;

class Registry : public ::testing::Test {
 protected:
  PTDirectSmartPtr<FactsRegistry> registry = fact_test::make_registry();
  // Bound to the object that registry holds, so registry has to be declared first: members are
  // initialized in declaration order.
  FactsRegistry& r = *registry;

  int basic(unsigned column = 0) { return r.add_basic_fact(column, kAggSum)->number(); }
  int calculated(std::vector<int> sources) {
    return r.add_calculated_fact(new AlgorithmA, sources, 1)->number();
  }
};

TEST_F(Registry, AtMost255Facts) {
  // The first call runs on an empty registry, so with kCountChildren source 0 need not exist. The
  // loop takes numbers 0 to 253, which leaves 254 for the last fact that fits.
  for (int i = 0; i < 254; ++i) r.add_modified_fact(0, kModCount, kCountChildren);
  const int last = basic();
  EXPECT_EQ(last, 254);
  std::string message;
  EXPECT_EQ(error_code([&] { basic(); }, &message), 0x1000001);
  EXPECT_EQ(message, "The OLAP engine doesn't support more than 255 facts per cube");
  EXPECT_THROW(r.add_modified_fact(0, kModCount, 0), limits_error);
  EXPECT_EQ(r.fact_count(), 255);

  // A placeholder still occupies its slot; a completed removal frees it.
  const int user = 10;
  EXPECT_TRUE(r.remove_fact(user));
  const int c = calculated({last});
  EXPECT_EQ(c, user);
  // Fact 10 now uses 254, so 254 stays taken. Removing 10 first drops that use, and the second
  // attempt on 254 succeeds.
  EXPECT_FALSE(r.remove_fact(last));
  EXPECT_THROW(basic(), limits_error);
  EXPECT_TRUE(r.remove_fact(c));
  EXPECT_TRUE(r.remove_fact(last));
  EXPECT_EQ(r.fact_count(), 253);
  // Slots 10 and 254 are both free now; the lower one wins.
  EXPECT_EQ(basic(), user);
}

TEST_F(Registry, LowestFreeNumberIsReused) {
  for (int i = 0; i < 6; ++i) basic(static_cast<unsigned>(i % 4));
  EXPECT_TRUE(r.remove_fact(3));
  EXPECT_EQ(r.fact(3), nullptr);
  EXPECT_EQ(r.fact_count(), 5);
  EXPECT_EQ(basic(), 3);
  EXPECT_EQ(basic(), 6);
}

TEST_F(Registry, MissingFacts) {
  basic();
  // The source is looked up before the modifier: 7 with modifier 99 reports the missing fact, and
  // 99 is reported once the source exists.
  const struct {
    std::function<void()> call;
    int code;
    const char* message;
  } cases[] = {
      {[&] { r.remove_fact(5); }, 0x40004, "The fact '5' does not exist"},
      {[&] { r.add_modified_fact(7, kModSum, 0); }, 0x40004, "The fact '7' does not exist"},
      {[&] { r.add_modified_fact(7, 99, 0); }, 0x40004, "The fact '7' does not exist"},
      {[&] { r.add_modified_fact(0, 99, 0); }, 0x10002, "Illegal fact modifier '99'"},
      {[&] {
         r.add_calculated_fact(new AlgorithmA, {0, 3}, 0);
       },
       0x40004, "The fact '3' does not exist"},
      {[&] { r.substitute_fact(0, 4); }, 0x40004, "The fact '4' does not exist"},
      {[&] { r.substitute_fact(1, 0); }, 0x40004, "The fact '1' does not exist"},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(error_code(c.call, &message), c.code) << c.message;
    EXPECT_EQ(message, c.message);
  }
  // The failed calls leave no fact behind.
  EXPECT_EQ(r.fact_count(), 1);
}

TEST_F(Registry, CacheLinesAreFreedAndReused) {
  const int a = basic(0);
  const int b = basic(1);
  const int shares_b = basic(1);
  EXPECT_EQ(r.fact(a)->cache_line(), 0);
  EXPECT_EQ(r.fact(b)->cache_line(), 1);
  EXPECT_TRUE(r.remove_fact(b));
  EXPECT_EQ(r.fact(basic(2))->cache_line(), 2);  // line 1 is still held by the sharer
  EXPECT_TRUE(r.remove_fact(shares_b));
  EXPECT_EQ(r.fact(basic(3))->cache_line(), 1);
}

TEST_F(Registry, RemovingANeededFactLeavesAnErrorPlaceholder) {
  const int a = basic(0);
  const int b = basic(1);
  const int c = calculated({a, b});
  const int over_c = r.add_modified_fact(c, kModSum, 0)->number();
  EXPECT_FALSE(r.remove_fact(a));
  const FactDescriptor* dummy = r.fact(a);
  ASSERT_NE(dynamic_cast<const DummyFact*>(dummy), nullptr);
  EXPECT_EQ(dummy->flags(), 0x500u);
  EXPECT_EQ(dummy->cache_line(), -1);
  // Only direct users are listed, so over_c is absent although it is in error by way of c;
  // used_by() includes indirect ones.
  EXPECT_EQ(dummy->users(), std::vector<int>{c});
  EXPECT_TRUE(r.fact(c)->has_error());
  EXPECT_TRUE(r.fact(over_c)->has_error());
  EXPECT_FALSE(r.fact(b)->has_error());
  EXPECT_EQ(r.fact_count(), 4);
  // A fact built on an error fact is one too.
  EXPECT_TRUE(r.add_modified_fact(c, kModMax, 0)->has_error());
  const FactDescriptor* rank_of_dummy = r.add_modified_fact(a, kModRank, 0);
  EXPECT_TRUE(rank_of_dummy->has_error());
  // The placeholder has line -1, yet a fact computed from it gets a line of its own.
  EXPECT_GE(rank_of_dummy->cache_line(), 0);
  EXPECT_FALSE(r.remove_fact(a));  // still needed

  // A new definition for the number clears the errors.
  const int fresh = basic(2);
  FactDescriptor* moved = r.substitute_fact(a, fresh);
  EXPECT_EQ(moved->number(), a);
  EXPECT_EQ(r.fact(a), moved);
  EXPECT_EQ(r.fact(fresh), nullptr);
  EXPECT_EQ(moved->users(), (std::vector<int>{c, rank_of_dummy->number()}));
  EXPECT_FALSE(r.fact(c)->has_error());
  EXPECT_FALSE(r.fact(over_c)->has_error());
  EXPECT_FALSE(rank_of_dummy->has_error());
  // Seven slots were taken before the move, the placeholder included; giving up the slot of fresh
  // leaves six.
  EXPECT_EQ(r.fact_count(), 6);
  // The graph follows the new number.
  EXPECT_TRUE(r.fact(c)->depends_on().test(a));
  EXPECT_TRUE(moved->used_by().test(over_c));
}

TEST_F(Registry, SubstitutionRefusals) {
  const int t = basic(0);
  const int s = basic(1);
  const int user_of_s = r.add_modified_fact(s, kModSum, 0)->number();
  std::string message;
  EXPECT_EQ(error_code([&] { r.substitute_fact(t, s); }, &message), 0x2000F);
  EXPECT_EQ(message, "Attempt to substitute fact '0' with already used fact '1'.");
  // on_t is 3 and reads t, so putting it in slot 0 would make it its own source.
  const int on_t = r.add_modified_fact(t, kModSum, 0)->number();
  EXPECT_EQ(error_code([&] { r.substitute_fact(t, on_t); }, &message), 0x2000E);
  EXPECT_EQ(message, "Attempt to create cyclic dependency substituting fact '0' with '3'.");
  EXPECT_THROW(r.substitute_fact(t, on_t), olap_error<std::domain_error>);
  EXPECT_EQ(r.fact(t)->number(), t);
  EXPECT_EQ(r.fact(user_of_s)->source(), s);
  // Replacing a fact with itself returns it, even though s has a user and is refused for another
  // target.
  EXPECT_EQ(r.substitute_fact(s, s), r.fact(s));
}

TEST_F(Registry, SubstitutionIntoAFreeSlotMoves) {
  basic(0);
  const int freed = basic(1);
  const int source = basic(2);
  const int s = r.add_modified_fact(source, kModAvg, 0)->number();
  // Slot 1 is empty but lies below numbers in use, so it is accepted as a target; in MissingFacts,
  // where 0 is the only fact, target 1 is refused.
  EXPECT_TRUE(r.remove_fact(freed));
  FactDescriptor* moved = r.substitute_fact(freed, s);
  EXPECT_EQ(moved->number(), freed);
  EXPECT_EQ(r.fact(s), nullptr);
  EXPECT_EQ(r.fact(source)->users(), std::vector<int>{freed});
  EXPECT_TRUE(r.fact(source)->used_by().test(freed));
  EXPECT_FALSE(r.fact(source)->used_by().test(s));
  EXPECT_EQ(r.fact_count(), 3);
  EXPECT_EQ(basic(3), s);  // the replacing number is free again
}

TEST_F(Registry, SubstitutingAnErrorFactKeepsUsersInError) {
  const int a = basic(0);
  const int c = calculated({a});
  EXPECT_FALSE(r.remove_fact(a));
  const int gone = basic(1);
  // s will be in error through its source, but it has no users itself, so it may still replace the
  // placeholder.
  const int s = r.add_modified_fact(gone, kModSum, 0)->number();
  EXPECT_FALSE(r.remove_fact(gone));
  ASSERT_TRUE(r.fact(s)->has_error());
  r.substitute_fact(a, s);
  EXPECT_TRUE(r.fact(a)->has_error());
  EXPECT_TRUE(r.fact(c)->has_error());
}

TEST_F(Registry, DescriptorsMayOutliveTheRegistry) {
  PFactDescriptor kept = r.fact(basic());
  // r refers to the object released here, so it must not be used afterwards.
  registry.reset();  // the kept descriptor's key must not reach the dead registry
  EXPECT_EQ(kept->key()->registry, nullptr);
}

}  // namespace
}  // namespace KVOLAP
