// The read path of fact values and the compute operation of every fact kind.
#include <algorithm>
#include <cfenv>
#include <memory>

#include "engine/facts/basic_fact.h"
#include "engine/facts/calculated_fact.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_ranking.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/facts/info_fact.h"
#include "engine/facts/modified_fact.h"
#include "engine/views/permutation.h"
#include "engine/facts/record_statistics.h"

namespace KVOLAP {

namespace {

const Dimension* level_of(const DPoint& point) {
  return &point.permutation->levels()[static_cast<std::size_t>(point.level + 1)];
}

}  // namespace

bool ModifiedFact::sums_down_to(const Dimension* level, int depth) const {
  for (int i = 1; i <= depth; ++i)
    if (!sums_along(level[i].level)) return false;
  return true;
}

double FactDescriptor::value(const DPoint& point) {
  if ((flags_ & (kFactCached | kFactError)) != kFactCached)
    return has_error() ? calc_error_value(kCalcNotAvailable) : compute(point);
  Dimension::FactData& data = *level_of(point)->facts;
  double* values = data.values(static_cast<unsigned>(cache_line_));
  const int cell = data.single_records && !(flags_ & kFactGroupBound)
                       ? point.permutation->representative_record(point.level, point.group)
                       : point.group;
  if (is_not_computed(values[cell])) {
    const double v = compute(point);
    values[cell] = v;
  }
  return values[cell];
}

int FactDescriptor::count_depth(const DPoint& point) const {
  const Permutation& p = *point.permutation;
  const int levels = static_cast<int>(p.levels().size());
  switch (flags_ & kFactCountLevel) {
    case kCountLeaves:
      return p.deepest_level() - point.level;
    case kCountChildren:
      return std::min(p.deepest_level() - point.level, 1);
    case kCountKeyGroups: {
      // Without a level of its own the key level is the deepest chain level.
      const int n = static_cast<int>(p.dimensions().size());
      return (levels == n + 2 ? n - 1 : n) - point.level;
    }
    default:
      return levels - 2 - point.level;
  }
}

double BasicFact::compute(const DPoint& point) {
  const Dimension* level = level_of(point);
  const int first = Dimension::first_descendant(level, point.group, 0);
  const int n = Dimension::descendants_end(level, point.group, 0) - first;
  fact_values_t cursor = fact_cursor(*this, *point.permutation, point.level + 1, first);
  const aggregator_type& aggregator = aggregator_entry(level[1].level);
  Dimension::FactData& data = *level->facts;
  const auto line = static_cast<unsigned>(cache_line_);
  if (!cursor.records || (flags_ & (kFactCached | kFactError)) != kFactCached ||
      data.single_records || !data.is_set_up(line) || point.group >= level->group_count())
    return aggregate(aggregator, cursor, n);
  // Groups over the cube's records: one pass fills every cell of the level
  // still not computed. Its reads are independent of each other, so they
  // overlap, and every later read of the level is a cache hit; no more work
  // than one total over the level.
  double* values = data.values(line);
  if (fill_key_sums(*this, point)) return values[point.group];
  const int groups = level->group_count();
  // The reads are random in the cube's column: the record entries of a group
  // some steps ahead and then its values are requested early.
  constexpr int kAhead = 16;
  const GroupHeader* records = cursor_records(cursor);
  for (int g = 0; g < groups; ++g) {
    if (g + 2 * kAhead < groups)
      __builtin_prefetch(&records[Dimension::first_descendant(level, g + 2 * kAhead, 0)]);
    if (g + kAhead < groups) {
      const int from = Dimension::first_descendant(level, g + kAhead, 0);
      const int end = Dimension::descendants_end(level, g + kAhead, 0);
      for (int r = from; r < end && r < from + 8; ++r)
        __builtin_prefetch(&cursor.values[records[r].first]);
    }
    if (!is_not_computed(values[g])) continue;
    cursor.group = Dimension::first_descendant(level, g, 0);
    values[g] =
        aggregate(aggregator, cursor, Dimension::descendants_end(level, g, 0) - cursor.group);
  }
  return values[point.group];
}

double CountFact::compute(const DPoint& point) {
  const int d = count_depth(point);
  if (d <= 0) return 1.0;
  const Dimension* level = level_of(point);
  return static_cast<double>(Dimension::descendants_end(level, point.group, d - 1) -
                             Dimension::first_descendant(level, point.group, d - 1));
}

double DummyFact::compute(const DPoint&) {
  return 0.0;
}

double RefFact::compute(const DPoint& point) {
  return registry_->fact(source_)->value(point);
}

double CalculatedFact::compute(const DPoint& point) {
  // A computation that needs another value of this fact (a formula fact
  // reading its earlier members) gets a context of its own, so the running
  // one keeps its point and path.
  AlgorithmContext* context = &context_;
  std::unique_ptr<AlgorithmContext> nested;
  if (computing_) {
    nested = std::make_unique<AlgorithmContext>();
    nested->init(source_list_, number_);
    context = nested.get();
  }
  struct computing_scope {
    bool& computing;
    const bool previous = computing;
    ~computing_scope() { computing = previous; }
  } scope{computing_};
  computing_ = true;
  context->fact = number_;
  Group& entry = context->path[point.level + 1];
  entry = Group{point.permutation, point.level, point.group};
  context->point = &entry;
  context->path_first = context->path_last = &entry;
  const double v = algorithm_->calculate(*context);
  std::feclearexcept(FE_ALL_EXCEPT);
  return v;
}

double ModifiedFact::compute(const DPoint& point) {
  FactDescriptor& source = *registry_->fact(source_);
  Permutation& p = *point.permutation;
  const int d = count_depth(point);
  double result;
  if (d <= 0) {
    fact_values_t cursor = fact_cursor(source, p, point.level, point.group);
    result = modifier_->routine(cursor, 1, cursor.current(cursor));
  } else if (fill_record_extremes(*this, point, d) || fill_record_averages(*this, point, d)) {
    return level_of(point)->facts->values(static_cast<unsigned>(cache_line_))[point.group];
  } else {
    const Dimension* level = level_of(point);
    const int first = Dimension::first_descendant(level, point.group, d - 1);
    const int n = Dimension::descendants_end(level, point.group, d - 1) - first;
    fact_values_t cursor = fact_cursor(source, p, point.level + d, first);
    double sum = 0.0;
    if (modifier_->needs_sum) {
      if (sums_down_to(level, d)) {
        sum = source.value(point);
      } else {
        fact_values_t copy = cursor;
        sum = aggregate_sum(copy, n);
      }
    }
    result = modifier_->routine(cursor, n, sum);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  return result;
}

namespace {

// The first fact of the chain of rank facts below `fact` that is no rank
// fact, and whether the chain's directions, `fact`'s own included, flip the
// order an odd number of times.
FactDescriptor& ranked_fact(FactDescriptor& fact, bool& descending) {
  FactDescriptor* f = &fact;
  descending = false;
  while (f->kind_code() == kModRank && !f->has_error()) {
    descending ^= (f->flags() & kFactDescending) != 0;
    f = f->registry()->fact(f->source());
  }
  return *f;
}

}  // namespace

double RankFact::compute(const DPoint& point) {
  bool descending = false;
  ranked_fact(*this, descending);
  return rank(point, descending) + 1;
}

int RankFact::rank(const DPoint& point, bool descending) {
  int* ranks = level_of(point)->facts->ranks(static_cast<unsigned>(cache_line_));
  if (point.level < 0) return ranks[point.group];
  const DPoint parent(
      Group{point.permutation, point.level - 1, point.group_at_level(point.level - 1)});
  const Dimension* parent_level = level_of(parent);
  const int n = Dimension::descendants_end(parent_level, parent.group, 0) -
                Dimension::first_descendant(parent_level, parent.group, 0);
  int r = ranks[point.group];
  if (r < 0) {
    if (n == 1) {
      ranks[point.group] = 0;
      return 0;
    }
    bool unused = false;
    FactDescriptor& base = ranked_fact(*this, unused);
    constexpr int kStackItems = 2048;
    Ranking::item_t stack_items[kStackItems];
    std::unique_ptr<Ranking::item_t[]> heap_items;
    Ranking::item_t* items = stack_items;
    if (n > kStackItems) {
      heap_items.reset(new Ranking::item_t[static_cast<std::size_t>(n)]);
      items = heap_items.get();
    }
    FactRanking(base, items, n).rank(parent, ranks);
    r = ranks[point.group];
  }
  return descending ? n - 1 - r : r;
}

}  // namespace KVOLAP
