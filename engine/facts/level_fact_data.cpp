/*
 * Manages the value and rank columns behind one level's cache lines. A line must go through
 * setup_cache before its columns are read; that call settles ownership and takes an external
 * column, while owned columns are allocated on first access. Setup and allocation also copy the
 * pointers into index, which is where reads look first for a line's state.
 */
#include "engine/facts/level_fact_data.h"

#include <algorithm>

#include "engine/formula/calc_error_value.h"
#include "engine/data/work_memory.h"

namespace KVOLAP {

void LevelFactData::factcache_t::reset() {
  if (flags & kOwnsValues) release_work_memory(values);
  if (flags & kOwnsRanks) release_work_memory(ranks);
  values = nullptr;
  fill = nullptr;
  ranks = nullptr;
}

void LevelFactData::factcache_t::take(factcache_t& other) {
  values = other.values;
  fill = other.fill;
  ranks = other.ranks;
  flags = other.flags;
  other.values = nullptr;
  other.fill = nullptr;
  other.ranks = nullptr;
}

LevelFactData::LevelFactData(int groups) : group_count(groups), shared(new cache_vector) {}

// The index is not copied, so the copy must call setup_cache for its lines; a shared entry of the
// same mode then brings its computed cells along.
LevelFactData::LevelFactData(const LevelFactData& other)
    : PTRefCountImp(other),
      group_count(other.group_count),
      shared(other.shared),
      single_records(other.single_records) {}

LevelFactData::~LevelFactData() {
  index.clear();
  local.clear();
}

std::size_t LevelFactData::setup_cache(unsigned k, double* external, bool shared_entry, bool lazy) {
  cache_vector& chosen = shared_entry ? *shared : local;
  if (index.size() <= k) index.resize(k + 1);
  if (chosen.size() <= k) chosen.resize(k + 1);
  const unsigned wanted = kOwnsRanks | (shared_entry ? kShared : 0u) | (lazy ? kLazy : 0u) |
                          (external ? 0u : kOwnsValues);
  factcache_t& entry = chosen[k];
  constexpr unsigned kMode = kLazy | kShared | kOwnsValues | kOwnsRanks;
  // A blank entry has flags 0 while wanted always holds kOwnsRanks, so a new line never matches. A
  // lazy shared line without an external column wants 2 + 4 + 8 + 16 = 30.
  if ((entry.flags & kMode) != wanted) {
    entry.reset();
    entry.flags = wanted | kSetUp;
    entry.values = external;
  }
  index[k].flags = entry.flags & (kSetUp | kLazy | kShared);
  index[k].values = entry.values;
  index[k].ranks = entry.ranks;
  return index.size();
}

double* LevelFactData::make_values(unsigned k) {
  factcache_t& line = entry(k);
  // One cell more than there are groups: 5 groups get 6 cells, and a zero or negative count still
  // gets 1.
  const std::size_t n = static_cast<std::size_t>(std::max(group_count, 0)) + 1;
  line.values = static_cast<double*>(acquire_work_memory(n * sizeof(double)));
  std::fill_n(line.values, n, not_computed_value());
  index[k].values = line.values;
  return line.values;
}

int* LevelFactData::ranks(unsigned k) {
  factcache_t& line = entry(k);
  if (!line.ranks) {
    const std::size_t n = static_cast<std::size_t>(std::max(group_count, 0));
    line.ranks = static_cast<int*>(acquire_work_memory((n ? n : 1) * sizeof(int)));
    std::fill_n(line.ranks, n, group_count == 1 ? 0 : -1);
  }
  index[k].ranks = line.ranks;
  return line.ranks;
}

void LevelFactData::clear_cache(unsigned k) {
  if (!is_set_up(k)) return;
  // entry() picks the vector by the kShared bit in index, so the line must be fetched before those
  // flags are cleared.
  factcache_t& line = entry(k);
  line.reset();
  line.flags = 0;
  // Index flags never carry an ownership bit, so this only drops pointers and cannot free a column
  // twice.
  index[k].reset();
  index[k].flags = 0;
}

void LevelFactData::clear_all() {
  shared->clear();
  local.clear();
  index.clear();
}

}  // namespace KVOLAP
