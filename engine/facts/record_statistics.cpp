#include "engine/facts/record_statistics.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/facts/basic_fact.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/fact_values.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/facts/modified_fact.h"
#include "engine/views/permutation.h"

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

// Whether the basic fact sums the records of a key group (one that folds
// them with a minimum, maximum or last value has no key sums).
bool sums_records(const FactDescriptor& fact) {
  const auto* basic = dynamic_cast<const BasicFact*>(&fact);
  return basic && basic->aggregator_entry(-2).id == kAggSum;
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
      if (depth == 0) {
        // The groups' own entries name their record runs, which follow one
        // another (the key level's pass takes this step once per key group).
        const int link = level->entry(group).link, next_link = level->entry(group + 1).link;
        first = std::abs(link) - 1;
        end = link > 0 && next_link == link ? first : std::abs(next_link) - 1;
      } else {
        first = Dimension::first_descendant(level, group, depth);
        end = Dimension::descendants_end(level, group, depth);
      }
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
      : levels_(p.levels()), statistics_(p.key_statistics()), origin_(p.key_origin()) {
    const int record_index = static_cast<int>(levels_.size()) - 1;
    key_index_ = record_index - 1;
    const fact_values_t cursor = fact_cursor(const_cast<BasicFact&>(source), p, key_index_, 0);
    records_ = cursor.records;
    column_ = cursor.values;
    if (!records_) return;
    // A record level still deferred stays so: each key group's records are
    // read where its layout would copy them from, in the same order.
    const Dimension::GroupData& record_level =
        *levels_[static_cast<std::size_t>(record_index)].groups;
    runs_ = record_level.deferred_runs();
    if (runs_) source_ = record_level.deferred_source();
    column_number_ = source.source();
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
                   f->source() == source.source() && sums_records(*f)) {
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
    KeyStatistics::Column& stored = statistics_.column(column_number_);
    last_ = Dimension::descendants_end(keys.level, keys.groups - 1, 0);
    // The stored entries are scattered too: requested some key groups ahead,
    // far enough for a pass that only reads them, a few steps per group.
    constexpr int kAheadGroups = 32;
    for (; keys.group < keys.groups; keys.next()) {
      if (const int ahead = number(keys.group + kAheadGroups); ahead >= 0) {
        __builtin_prefetch(&stored.filled[static_cast<std::size_t>(ahead)]);
        __builtin_prefetch(&stored.entries[static_cast<std::size_t>(ahead)]);
      }
      const int n = number(keys.group);
      const auto at = static_cast<std::size_t>(n);
      KeyStatistics::Entry key;
      if (n >= 0 && stored.filled[at]) {
        key = stored.entries[at];
      } else {
        key = fold(keys.group, keys.first, keys.end);
        if (n >= 0) {
          stored.entries[at] = key;
          stored.filled[at] = 1;
        }
      }
      for (LevelFill& fill : fills_) {
        if (keys.first == fill.first) {
          // What the fold over the group's own records gives.
          fill.lo = std::isnan(key.first) ? key.first : key.lo;
          fill.hi = std::isnan(key.first) ? key.first : key.hi;
        } else {
          fill.lo = fill.lo >= key.lo ? key.lo : fill.lo;
          fill.hi = key.hi >= fill.hi ? key.hi : fill.hi;
        }
        if (keys.end == fill.end) {
          fill.store(key.sum);
          if (&fill != &keys) fill.next();
        }
      }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
  }

 private:
  // The number in the statistics store of key group k, or -1.
  int number(int k) const {
    if (origin_.empty()) return k < statistics_.key_count() ? k : -1;
    const int n =
        static_cast<std::size_t>(k) < origin_.size() ? origin_[static_cast<std::size_t>(k)] : -1;
    return n < statistics_.key_count() ? n : -1;
  }

  // The folds over the values of key group k's records, at record positions
  // [first, end): the first value, the extremes of those that are not NaN,
  // and the sum from 0.0 in record order, as a cell's sum adds them (NaN
  // payloads included).
  KeyStatistics::Entry fold(int k, int first, int end) const {
    // The records' values are scattered in the cube's column: they are
    // requested some records ahead where the runs follow one another, else
    // from the runs of groups ahead, whose entries are requested earlier.
    constexpr int kAhead = 48;
    constexpr int kAheadRuns = 8;
    const int n = end - first;
    const GroupHeader* run = records_ + first;
    int limit = last_ - first;
    if (runs_) {
      const work_array<int>& runs = *runs_;
      const GroupHeader* source = source_->entries.begin();
      const auto far = static_cast<std::size_t>(k + 2 * kAheadRuns);
      if (far < runs.size() && runs[far] >= 0) __builtin_prefetch(&source[runs[far]]);
      const auto near = static_cast<std::size_t>(k + kAheadRuns);
      if (near < runs.size() && runs[near] >= 0) {
        const GroupHeader* ahead = source + runs[near];
        const int length = -ahead->link - 1;
        for (int i = 0; i < length; ++i) __builtin_prefetch(&column_[ahead[i].first]);
      }
      run = source + runs[static_cast<std::size_t>(k)];
      limit = 0;
    }
    auto value = [&](int i) {
      if (i + kAhead < limit) __builtin_prefetch(&column_[run[i + kAhead].first]);
      return column_[run[i].first];
    };
    KeyStatistics::Entry e;
    KeyStatistics::fold(e, true, value(0));
    for (int i = 1; i < n; ++i) KeyStatistics::fold(e, false, value(i));
    return e;
  }

  const std::vector<Dimension>& levels_;
  KeyStatistics& statistics_;
  const work_vector<int>& origin_;
  int key_index_ = 0;
  int column_number_ = -1;
  int last_ = 0;
  const GroupHeader* records_ = nullptr;
  // The deferred record level's runs and source, when it is deferred.
  const work_array<int>* runs_ = nullptr;
  PTDirectSmartPtr<Dimension::GroupData> source_;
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
  if (!cached(fact) || !sums_records(fact) ||
      point_index != static_cast<int>(p.levels().size()) - 2 || !in_level(point))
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
