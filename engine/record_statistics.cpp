#include "engine/record_statistics.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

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

bool is_extreme(const FactDescriptor& fact) {
  return fact.kind_code() == kModMin || fact.kind_code() == kModMax;
}

// One level being filled: its cache columns and the group whose records the
// pass is in.
struct LevelFill {
  const Dimension* level;
  int depth;  // levels between it and the record level, less one
  int groups;
  std::vector<double*> minima, maxima;
  int group = -1;
  int first = 0, end = 0;  // the group's record positions
  double lo = 0, hi = 0;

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
  void store() {
    for (double* m : minima)
      if (is_not_computed(m[group])) m[group] = lo;
    for (double* m : maxima)
      if (is_not_computed(m[group])) m[group] = hi;
  }
};

// Adds the cache column of `f` on the level to its minima or maxima, once
// per column (facts with equal keys share a line).
void add_target(const FactDescriptor& f, LevelFill& fill) {
  Dimension::FactData& data = *fill.level->facts;
  const auto line = static_cast<unsigned>(f.cache_line());
  if (!data.is_set_up(line)) return;
  double* values = data.values(line);
  std::vector<double*>& list = f.kind_code() == kModMin ? fill.minima : fill.maxima;
  if (std::find(list.begin(), list.end(), values) == list.end()) list.push_back(values);
}

}  // namespace

bool fill_record_extremes(ModifiedFact& fact, const DPoint& point, int depth) {
  if ((fact.flags() & kStatisticFlags) != kCachedOverRecords || !is_extreme(fact)) return false;
  Permutation& p = *point.permutation;
  const std::vector<Dimension>& levels = p.levels();
  const int record_index = static_cast<int>(levels.size()) - 1;
  const int point_index = point.level + 1;
  if (point_index + depth != record_index || point.group < 0 ||
      point.group >= levels[static_cast<std::size_t>(point_index)].group_count())
    return false;
  FactDescriptor& source = *fact.registry()->fact(fact.source());
  const fact_values_t cursor = fact_cursor(source, p, record_index - 1, 0);
  if (!cursor.records) return false;

  std::vector<const FactDescriptor*> facts{&fact};
  if (const FactSet* set = p.factset().get()) {
    for (auto f = set->begin(); !(f == set->end()); ++f) {
      const FactDescriptor* other = fact.registry()->fact(*f);
      if (other && other != &fact && is_extreme(*other) && other->source() == fact.source() &&
          (other->flags() & kStatisticFlags) == kCachedOverRecords)
        facts.push_back(other);
    }
  }
  // The levels from the root to the deepest one in use or the point's own;
  // the key level (the last one above the records) always leads the pass.
  const int key_index = record_index - 1;
  const int deepest = std::min(key_index, std::max(p.deepest_level() + 1, point_index));
  std::vector<LevelFill> fills;
  for (int j = 0; j <= key_index; ++j) {
    if (j > deepest && j != key_index) continue;
    LevelFill fill{&levels[static_cast<std::size_t>(j)], record_index - j - 1,
                   levels[static_cast<std::size_t>(j)].group_count(), {}, {}};
    if (j <= deepest)
      for (const FactDescriptor* f : facts) add_target(*f, fill);
    if ((fill.minima.empty() && fill.maxima.empty()) && j != key_index) continue;
    fill.next();
    fills.push_back(std::move(fill));
  }

  const GroupHeader* records = cursor.records;
  const double* column = cursor.values;
  LevelFill& keys = fills.back();
  const int last = Dimension::descendants_end(keys.level, keys.groups - 1, 0);
  // The records' values are scattered in the cube's column: request them
  // some records ahead.
  constexpr int kAhead = 16;
  for (; keys.group < keys.groups; keys.next()) {
    // The key group's first value and the extremes of its values that are
    // not NaN (NaN when it has none).
    const double v0 = column[records[keys.first].first];
    double lo = v0, hi = v0;
    for (int i = keys.first + 1; i < keys.end; ++i) {
      if (i + kAhead < last) __builtin_prefetch(&column[records[i + kAhead].first]);
      const double v = column[records[i].first];
      lo = lo >= v || std::isnan(lo) ? v : lo;
      hi = v >= hi || std::isnan(hi) ? v : hi;
    }
    for (LevelFill& fill : fills) {
      if (keys.first == fill.first) {
        // What the fold over the group's own records gives.
        fill.lo = std::isnan(v0) ? v0 : lo;
        fill.hi = std::isnan(v0) ? v0 : hi;
      } else {
        fill.lo = fill.lo >= lo ? lo : fill.lo;
        fill.hi = hi >= fill.hi ? hi : fill.hi;
      }
      if (keys.end == fill.end) {
        fill.store();
        if (&fill != &keys) fill.next();
      }
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  const auto line = static_cast<unsigned>(fact.cache_line());
  return !is_not_computed(
      levels[static_cast<std::size_t>(point_index)].facts->values(line)[point.group]);
}

}  // namespace KVOLAP
