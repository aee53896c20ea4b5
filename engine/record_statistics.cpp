#include "engine/record_statistics.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/aggregator.h"
#include "engine/basic_fact.h"
#include "engine/dpoint.h"
#include "engine/fact_modifier.h"
#include "engine/fact_set.h"
#include "engine/fact_values.h"
#include "engine/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/modified_fact.h"
#include "engine/permutation.h"

namespace KVOLAP {

namespace {

constexpr std::uint32_t kStatisticFlags = kFactCached | kFactError | kFactCountLevel;
constexpr std::uint32_t kCachedOverRecords = std::uint32_t{kFactCached} | kCountRecords;

bool cached(const FactDescriptor& fact) {
  return (fact.flags() & (kFactCached | kFactError)) == kFactCached;
}

bool is_extreme(const FactDescriptor& fact) {
  return (fact.kind_code() == kModMin || fact.kind_code() == kModMax) &&
         (fact.flags() & kStatisticFlags) == kCachedOverRecords;
}

// The basic fact whose values at the records the statistic reads, or null
// when it is no cached basic fact.
const BasicFact* basic_source(const FactDescriptor& statistic) {
  const auto* source =
      dynamic_cast<const BasicFact*>(statistic.registry()->fact(statistic.source()));
  return source && cached(*source) ? source : nullptr;
}

// One level being filled: its cache columns and the group whose records the
// pass is in.
struct LevelFill {
  const Dimension* level;
  int depth;  // levels between it and the record level, less one
  int groups;
  std::vector<double*> minima, maxima, sums;
  int group = -1;
  int first = 0, end = 0;  // the group's record positions
  double lo = 0, hi = 0;

  bool empty() const { return minima.empty() && maxima.empty() && sums.empty(); }
  // Moves to the next group that has records; false past the last.
  bool next() {
    while (++group < groups) {
      first = Dimension::first_descendant(level, group, depth);
      end = Dimension::descendants_end(level, group, depth);
      if (first < end) return true;
    }
    first = end = -1;
    return false;
  }
  void store(double sum) {
    for (double* m : minima)
      if (is_not_computed(m[group])) m[group] = lo;
    for (double* m : maxima)
      if (is_not_computed(m[group])) m[group] = hi;
    for (double* s : sums)
      if (is_not_computed(s[group])) s[group] = sum;
  }
};

void add_column(std::vector<double*>& list, double* values) {
  if (std::find(list.begin(), list.end(), values) == list.end()) list.push_back(values);
}

// The pass over the records of one permutation for the facts over one cube
// column.
class RecordPass {
 public:
  // `anchor` is a basic fact over the column, or a statistic of one; the
  // extremes fill the levels down to the deepest one the permutation's
  // cells use and to index `extremes_to`.
  RecordPass(const FactDescriptor& anchor, const BasicFact& source, Permutation& p, int extremes_to)
      : levels_(p.levels()) {
    const int record_index = static_cast<int>(levels_.size()) - 1;
    key_index_ = record_index - 1;
    cursor_ = fact_cursor(const_cast<BasicFact&>(source), p, key_index_, 0);
    records_ = cursor_.records;
    column_ = cursor_.values;
    if (!records_) return;
    // The facts of the set over the same column, the anchor first.
    std::vector<const FactDescriptor*> facts{&anchor};
    if (const FactSet* set = p.factset().get())
      for (auto f = set->begin(); !(f == set->end()); ++f) {
        const FactDescriptor* other = anchor.registry()->fact(*f);
        if (other && other != &anchor) facts.push_back(other);
      }
    const int deepest = std::min(key_index_, std::max(p.deepest_level() + 1, extremes_to));
    for (int j = 0; j <= key_index_; ++j) {
      if (j > deepest && j != key_index_) continue;
      const Dimension& level = levels_[static_cast<std::size_t>(j)];
      LevelFill fill{&level, record_index - j - 1, level.group_count(), {}, {}, {}};
      Dimension::FactData& data = *level.facts;
      for (const FactDescriptor* f : facts) {
        const auto line = static_cast<unsigned>(f->cache_line());
        if (f->cache_line() < 0 || !data.is_set_up(line)) continue;
        if (is_extreme(*f) && j <= deepest) {
          const BasicFact* b = basic_source(*f);
          if (b && b->source() == source.source())
            add_column(f->kind_code() == kModMin ? fill.minima : fill.maxima, data.values(line));
        } else if (j == key_index_ && !data.single_records && cached(*f) &&
                   f->source() == source.source() && dynamic_cast<const BasicFact*>(f)) {
          add_column(fill.sums, data.values(line));
        }
      }
      if (fill.empty() && j != key_index_) continue;
      fill.next();
      fills_.push_back(std::move(fill));
    }
  }

  bool valid() const { return records_ != nullptr; }

  void run() {
    LevelFill& keys = fills_.back();
    if (keys.group >= keys.groups) return;  // every key group hidden
    const aggregator_type& sum_aggregator = find_aggregator(kAggSum);
    const int last = Dimension::descendants_end(keys.level, keys.groups - 1, 0);
    // The records' values are scattered in the cube's column: request them
    // some records ahead.
    constexpr int kAhead = 16;
    for (; keys.group < keys.groups; keys.next()) {
      // The key group's sum, first value, and the extremes of its values
      // that are not NaN (NaN when it has none).
      auto value = [&](int i) {
        if (i + kAhead < last) __builtin_prefetch(&column_[records_[i + kAhead].first]);
        return column_[records_[i].first];
      };
      const double v0 = value(keys.first);
      double lo = v0, hi = v0;
      int i = keys.first + 1;
      // Past leading NaNs the extremes start at the first other value and
      // never take a NaN again, so the main loop needs no NaN test.
      while (std::isnan(lo) && i < keys.end) lo = hi = value(i++);
      for (; i < keys.end; ++i) {
        const double v = value(i);
        lo = lo >= v ? v : lo;
        hi = v >= hi ? v : hi;
      }
      // The sum through the routine that a cell uses, over values now in
      // the cache: the same additions in the same order, NaN payloads
      // included.
      double sum = 0.0;
      if (!keys.sums.empty()) {
        cursor_.group = keys.first;
        sum = aggregate(sum_aggregator, cursor_, keys.end - keys.first);
      }
      for (LevelFill& fill : fills_) {
        if (keys.first == fill.first) {
          // What the fold over the group's own records gives.
          fill.lo = std::isnan(v0) ? v0 : lo;
          fill.hi = std::isnan(v0) ? v0 : hi;
        } else {
          fill.lo = fill.lo >= lo ? lo : fill.lo;
          fill.hi = hi >= fill.hi ? hi : fill.hi;
        }
        if (keys.end == fill.end) {
          fill.store(sum);
          if (&fill != &keys) fill.next();
        }
      }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
  }

 private:
  const std::vector<Dimension>& levels_;
  int key_index_ = 0;
  fact_values_t cursor_;
  const GroupHeader* records_ = nullptr;
  const double* column_ = nullptr;
  std::vector<LevelFill> fills_;
};

bool cell_computed(const FactDescriptor& fact, const DPoint& point) {
  const Dimension& level = point.permutation->levels()[static_cast<std::size_t>(point.level + 1)];
  return !is_not_computed(
      level.facts->values(static_cast<unsigned>(fact.cache_line()))[point.group]);
}

bool in_level(const DPoint& point) {
  const Dimension& level = point.permutation->levels()[static_cast<std::size_t>(point.level + 1)];
  return point.group >= 0 && point.group < level.group_count();
}

}  // namespace

bool fill_key_sums(BasicFact& fact, const DPoint& point) {
  Permutation& p = *point.permutation;
  const int point_index = point.level + 1;
  if (!cached(fact) || point_index != static_cast<int>(p.levels().size()) - 2 || !in_level(point))
    return false;
  RecordPass pass(fact, fact, p, 0);
  if (!pass.valid()) return false;
  pass.run();
  return cell_computed(fact, point);
}

bool fill_record_extremes(ModifiedFact& fact, const DPoint& point, int depth) {
  Permutation& p = *point.permutation;
  const int point_index = point.level + 1;
  const BasicFact* source = is_extreme(fact) ? basic_source(fact) : nullptr;
  if (!source || point_index + depth != static_cast<int>(p.levels().size()) - 1 || !in_level(point))
    return false;
  RecordPass pass(fact, *source, p, point_index);
  if (!pass.valid()) return false;
  pass.run();
  return cell_computed(fact, point);
}

bool fill_record_averages(ModifiedFact& fact, const DPoint& point, int depth) {
  Permutation& p = *point.permutation;
  const int point_index = point.level + 1;
  const BasicFact* source = basic_source(fact);
  if (fact.kind_code() != kModAvg || (fact.flags() & kStatisticFlags) != kCachedOverRecords ||
      !source || point_index + depth != static_cast<int>(p.levels().size()) - 1 || !in_level(point))
    return false;
  const Dimension* level = &p.levels()[static_cast<std::size_t>(point_index)];
  for (int i = 1; i <= depth; ++i)
    if (!fact.sums_along(level[i].level)) return false;
  Dimension::FactData& data = *level->facts;
  const auto line = static_cast<unsigned>(fact.cache_line());
  if (!data.is_set_up(line)) return false;
  double* values = data.values(line);
  FactDescriptor& sums = *fact.registry()->fact(fact.source());
  const int groups = level->group_count();
  for (int g = 0; g < groups; ++g) {
    if (!is_not_computed(values[g])) continue;
    const int n = Dimension::descendants_end(level, g, depth - 1) -
                  Dimension::first_descendant(level, g, depth - 1);
    const double s = sums.value(DPoint(Group{&p, point.level, g}));
    values[g] = n == 0 ? std::numeric_limits<double>::infinity() : s / n;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}

}  // namespace KVOLAP
