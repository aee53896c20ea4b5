/*
 * Pins down how a FactsRegistry flags, keys and links the facts it is given. Each test works on a
 * fresh registry through the add_ calls, then reads the returned descriptors: aggregators by
 * dimension, flag bits, cache lines, sources, detail depth and dependency sets. Later facts name
 * earlier ones by number, so a source must be added before the facts built on it. Refused
 * definitions are checked by error code, and some by the exact message.
 */
#include "engine/facts/fact_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facts/basic_fact.h"
#include "engine/facts/modified_fact.h"
#include "tests/engine/facts/fact_test_util.h"

namespace KVOLAP {
namespace {

using fact_test::AlgorithmA;
using fact_test::AlgorithmB;
using fact_test::error_code;

class FactKinds : public ::testing::Test {
 protected:
  PTDirectSmartPtr<FactsRegistry> registry = fact_test::make_registry();
  FactsRegistry& r = *registry;
};

TEST_F(FactKinds, BasicFactAggregators) {
  // The pair with dimension -1 ends the list, so the entry for dimension 0 behind it does not
  // count.
  const dim_aggregator_t list[] = {{1, kAggMin}, {2, kAggLast}, {-1, 0}, {0, kAggMax}};
  const FactDescriptor* f = r.add_basic_fact(0, kAggMax, list);
  EXPECT_EQ(f->aggregator(0), kAggMax);  // after the list's end
  EXPECT_EQ(f->aggregator(1), kAggMin);
  EXPECT_EQ(f->aggregator(2), kAggLast);
  // Numbers from -3 to 126 are accepted although the cube has 3 dimensions; those without an entry
  // get the fact's own aggregator. One step further on either side, 127 or -4, throws.
  EXPECT_EQ(f->aggregator(126), kAggMax);
  EXPECT_EQ(f->aggregator(-3), kAggMax);
  EXPECT_EQ(f->aggregator(-1), kAggMax);
  EXPECT_EQ(f->aggregator(-2), kAggMax);  // the record level folds as the fact does
  EXPECT_EQ(r.add_basic_fact(0, kAggSum, list)->aggregator(-2), kAggSum);
  EXPECT_EQ(f->aggregator_id(), kAggMax);

  std::string message;
  EXPECT_EQ(error_code([&] { f->aggregator(127); }, &message), 0x40005);
  EXPECT_EQ(message, "The number of dimension '127' is out of range");
  EXPECT_EQ(error_code([&] { f->aggregator(-4); }, &message), 0x40005);
  EXPECT_EQ(message, "The number of dimension '-4' is out of range");
}

TEST_F(FactKinds, BadBasicFactsAreNotRegistered) {
  const dim_aggregator_t too_far[] = {{127, kAggSum}, {-1, 0}};
  const dim_aggregator_t bad_id[] = {{0, 9}, {-1, 0}};
  std::string message;
  EXPECT_EQ(error_code([&] { r.add_basic_fact(0, kAggSum, too_far); }, &message), 0x40005);
  EXPECT_EQ(message, "Invalid dimension number in the aggregator-per-dimension specification");
  EXPECT_EQ(error_code([&] { r.add_basic_fact(0, kAggSum, bad_id); }), 0x10001);
  EXPECT_EQ(error_code([&] { r.add_basic_fact(0, 0); }), 0x10001);
  EXPECT_EQ(error_code([&] { r.add_basic_fact(4, kAggSum); }, &message), 0x40004);
  EXPECT_EQ(message, "The number of fact '4' is out of range for the cube");
  // A refused definition uses up no number: after these failures the first good fact still gets 0.
  EXPECT_EQ(r.fact_count(), 0);
  EXPECT_EQ(r.add_basic_fact(3, kAggSum)->number(), 0);
}

TEST_F(FactKinds, FlagsAndKindCodes) {
  const int b = r.add_basic_fact(0, kAggSum)->number();
  // Bits a kind does not use are masked off, not refused. Of the bits passed here, rank keeps bit
  // 1 alone (0x0F gives 0x002, 0x0D gives 0x000), avg loses bit 1 and a calculated fact keeps bit
  // 0. The kind is the modifier's code for modified facts and 0 for the others. A count has no
  // source, so 99, which no fact has, is accepted and source() is -1.
  const struct {
    const FactDescriptor* fact;
    std::uint32_t flags;
    int kind;
    int source;
  } rows[] = {
      {r.fact(b), 0x201, 0, 0},
      {r.add_modified_fact(b, kModNone, 0xFF), 0x300, 0, b},
      {r.add_modified_fact(b, kModRank, 0x0F), 0x002, 1, b},
      {r.add_modified_fact(b, kModRank, 0x0D), 0x000, 1, b},
      {r.add_modified_fact(99, kModCount, kCountRecords | 3), 0x10C, 2, -1},
      {r.add_modified_fact(b, kModAvg, 0xFF), 0x30D, 6, b},
      {r.add_modified_fact(b, kModRms, 0x03), 0x101, 12, b},
      {r.add_calculated_fact(new AlgorithmA, {b}, 0xFF), 0x101, 0, -1},
      {r.add_calculated_fact(new AlgorithmA, {b}, 0), 0x100, 0, -1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.fact->flags(), row.flags) << row.fact->number();
    EXPECT_EQ(row.fact->kind_code(), row.kind) << row.fact->number();
    EXPECT_EQ(row.fact->source(), row.source) << row.fact->number();
  }
}

TEST_F(FactKinds, EqualDefinitionsShareACacheLine) {
  const dim_aggregator_t max_on_1[] = {{1, kAggMax}, {-1, 0}};
  FactDescriptor* a = r.add_basic_fact(0, kAggSum);
  FactDescriptor* same = r.add_basic_fact(0, kAggSum);
  FactDescriptor* other_dim = r.add_basic_fact(0, kAggSum, max_on_1);
  FactDescriptor* other_column = r.add_basic_fact(1, kAggSum);
  EXPECT_EQ(same->cache_line(), a->cache_line());
  EXPECT_EQ(same->key().get(), a->key().get());
  EXPECT_NE(other_dim->cache_line(), a->cache_line());
  EXPECT_NE(other_column->cache_line(), a->cache_line());
  // The literal is cut after each escape because a hex escape takes in every hex digit that
  // follows: \x01B in one piece would be the single character 0x1B.
  EXPECT_EQ(a->key()->text, std::string("\x01"
                                        "B"
                                        "\x02"
                                        "B"
                                        "\x03"
                                        "B"));

  const int x = a->number();
  const int y = other_column->number();
  // c1 and c2 hold separate AlgorithmA objects and still share a line, so the key depends on the
  // algorithm's class, together with its sources in their order.
  FactDescriptor* c1 = r.add_calculated_fact(new AlgorithmA, {x, y}, 1);
  FactDescriptor* c2 = r.add_calculated_fact(new AlgorithmA, {x, y}, 1);
  FactDescriptor* swapped = r.add_calculated_fact(new AlgorithmA, {y, x}, 1);
  FactDescriptor* other_algorithm = r.add_calculated_fact(new AlgorithmB, {x, y}, 1);
  FactDescriptor* uncached = r.add_calculated_fact(new AlgorithmA, {x, y}, 0);
  EXPECT_EQ(c2->cache_line(), c1->cache_line());
  EXPECT_NE(swapped->cache_line(), c1->cache_line());
  EXPECT_NE(other_algorithm->cache_line(), c1->cache_line());
  EXPECT_EQ(uncached->cache_line(), c1->cache_line());  // the cached bit is not in the key

  FactDescriptor* children1 = r.add_modified_fact(0, kModCount, kCountChildren);
  FactDescriptor* children2 = r.add_modified_fact(0, kModCount, kCountChildren);
  FactDescriptor* leaves = r.add_modified_fact(0, kModCount, kCountLeaves);
  EXPECT_EQ(children2->cache_line(), children1->cache_line());
  EXPECT_NE(leaves->cache_line(), children1->cache_line());

  // A rank fact takes its source's line, whatever the source's kind.
  for (FactDescriptor* source : {a, c1, children1}) {
    FactDescriptor* rank = r.add_modified_fact(source->number(), kModRank, 0);
    EXPECT_EQ(rank->cache_line(), source->cache_line());
    EXPECT_EQ(rank->key().get(), source->key().get());
  }
}

TEST_F(FactKinds, PlaceholderSources) {
  const int x = r.add_basic_fact(0, kAggSum)->number();
  const int y = r.add_basic_fact(1, kAggSum)->number();
  // A source of -1 marks an empty place. new_calculated_fact takes it, while add_calculated_fact
  // refuses it; a number that no fact has is refused by new_calculated_fact too.
  FactDescriptor* with_gap = r.new_calculated_fact(new AlgorithmA, {x, -1, y}, 1);
  FactDescriptor* without = r.new_calculated_fact(new AlgorithmA, {x, y}, 1);
  const auto sources = with_gap->sources();
  EXPECT_EQ(std::vector<int>(sources.begin(), sources.end()), (std::vector<int>{x, y}));
  EXPECT_NE(with_gap->cache_line(), without->cache_line());
  // The explicit length is needed because the text has a zero byte where the gap is; built from
  // the pointer alone, the string would end after one character. The gap keeps this key apart from
  // that of {x, y}, though sources() leaves it out.
  EXPECT_EQ(with_gap->key()->text, std::string("\x01\x00\x02", 3));
  EXPECT_EQ(r.fact(x)->users(), std::vector<int>({with_gap->number(), without->number()}));
  EXPECT_EQ(error_code([&] { r.add_calculated_fact(new AlgorithmA, {x, -1}, 1); }), 0x40004);
  EXPECT_EQ(error_code([&] { r.new_calculated_fact(new AlgorithmA, {x, 77}, 1); }), 0x40004);
}

TEST_F(FactKinds, SumDimensionsOfAModifiedFact) {
  const dim_aggregator_t sum_on_1[] = {{1, kAggSum}, {-1, 0}};
  const int b = r.add_basic_fact(0, kAggMax, sum_on_1)->number();
  const auto* m = dynamic_cast<ModifiedFact*>(r.add_modified_fact(b, kModSum, 0));
  ASSERT_NE(m, nullptr);
  // True because the source itself sums along dimension 1; 0 and -1 are not listed and fall to the
  // source's maximum.
  EXPECT_TRUE(m->sums_along(1));
  EXPECT_FALSE(m->sums_along(-2));  // the source takes the maximum of its records
  EXPECT_FALSE(m->sums_along(0));
  EXPECT_FALSE(m->sums_along(-1));
  const auto* over_modified =
      dynamic_cast<ModifiedFact*>(r.add_modified_fact(m->number(), kModSum, 0));
  EXPECT_FALSE(over_modified->sums_along(-2));
  EXPECT_EQ(&m->modifier(), &find_fact_modifier(kModSum));
}

TEST_F(FactKinds, DetailDepth) {
  const int b = r.add_basic_fact(0, kAggSum)->number();
  // A fact over children reaches one level deeper than its source: b is 0, c1 is 1, c2 is 2. A
  // rank adds nothing to its source's depth, and a count over children, having no source, gives 1.
  const int c1 = r.add_modified_fact(b, kModSum, kCountChildren)->number();
  const int c2 = r.add_modified_fact(c1, kModMax, kCountChildren)->number();
  const int leaves = r.add_modified_fact(b, kModSum, kCountLeaves)->number();
  const int over_leaves = r.add_modified_fact(leaves, kModSum, kCountChildren)->number();
  const int count = r.add_modified_fact(0, kModCount, kCountChildren)->number();
  const int rank = r.add_modified_fact(c2, kModRank, 0)->number();
  EXPECT_EQ(r.detail_depth(b), 0);
  EXPECT_EQ(r.detail_depth(c2), 2);
  EXPECT_EQ(r.detail_depth(rank), 2);
  EXPECT_EQ(r.detail_depth(count), 1);
  EXPECT_EQ(r.detail_depth(leaves), 127);
  EXPECT_GE(r.detail_depth(over_leaves), 127);
}

TEST_F(FactKinds, DependencySets) {
  const int a = r.add_basic_fact(0, kAggSum)->number();
  const int b = r.add_basic_fact(1, kAggSum)->number();
  const int m = r.add_modified_fact(a, kModAvg, 0)->number();
  // m is listed twice on purpose: the dependency sets hold it once, while users() of m names c
  // twice.
  const int c = r.add_calculated_fact(new AlgorithmA, {m, b, m}, 1)->number();
  const auto members = [](const pvarn::bitarray& set) {
    std::vector<int> out;
    for (std::size_t i = 0; i < set.size(); ++i)
      if (set.test(i)) out.push_back(static_cast<int>(i));
    return out;
  };
  // The set is transitive and includes the fact itself; a gets in only through m. used_by() runs
  // the other way and leaves the fact itself out.
  EXPECT_EQ(members(r.fact(c)->depends_on()), (std::vector<int>{a, b, m, c}));
  EXPECT_EQ(members(r.fact(a)->depends_on()), (std::vector<int>{a}));
  EXPECT_EQ(members(r.fact(a)->used_by()), (std::vector<int>{m, c}));
  EXPECT_EQ(members(r.fact(c)->used_by()), std::vector<int>{});
  EXPECT_EQ(r.fact(m)->users(), (std::vector<int>{c, c}));  // once per listing
}

}  // namespace
}  // namespace KVOLAP
