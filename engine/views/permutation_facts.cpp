// The fact caches of a permutation's levels, kept in step with the facts its
// fact set uses.
//
// A level whose groups are single cube records reads a basic fact's values
// straight from the cube's fact column. Facts whose value does not depend on
// the level's dimension (no group-bound fact, one aggregator along every
// dimension) keep their values in the shared vector of the level's fact
// data, so a derived permutation that copied the level still sees them.
#include <cstdint>

#include "engine/facts/basic_fact.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

void Permutation::facts_changed(bool added, FactSet::iterator first, FactSet::iterator last) {
  for (; !(first == last); ++first) {
    if (added) {
      prepare_fact(*first);
      continue;
    }
    const FactDescriptor* fact = factset()->registry()->fact(*first);
    const int line = fact ? fact->cache_line() : -1;
    if (line >= 0 && (line >= 255 || factset()->line_count(line) == 0)) drop_line(line);
  }
}

void Permutation::prepare_fact(int number) {
  const FactDescriptor* fact = factset()->registry()->fact(number);
  if (!fact || fact->cache_line() < 0) return;
  prepare_line(key_level_, *fact);
  for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) prepare_line(*level, *fact);
}

bool Permutation::aggregates_uniformly(const FactDescriptor& fact) const {
  if (fact.flags() & kFactGroupBound) return false;
  const std::uint8_t first = fact.aggregator(0);
  for (unsigned d = 1; d < cube_->dim_count(); ++d)
    if (fact.aggregator(static_cast<int>(d)) != first) return false;
  return true;
}

void Permutation::prepare_line(Dimension& level, const FactDescriptor& fact) {
  Dimension::FactData& data = *level.facts;
  const auto line = static_cast<unsigned>(fact.cache_line());
  if (data.is_set_up(line)) return;
  double* external = nullptr;
  const int column = fact.source();
  if (!(fact.flags() & kFactGroupBound) && data.single_records && column >= 0 &&
      column < static_cast<int>(cube_->fact_count()))
    external = cube_->facts(static_cast<unsigned>(column));
  const bool shared = external || aggregates_uniformly(fact);
  const bool stored = external || (fact.flags() & kFactCached);
  data.setup_cache(line, external, shared, stored);
}

void Permutation::drop_line(int line) {
  const auto k = static_cast<unsigned>(line);
  if (!key_level_.facts->is_set_up(k)) return;
  key_level_.facts->clear_cache(k);
  for (auto level = levels_.rbegin(); level != levels_.rend(); ++level)
    if (level->facts->is_set_up(k)) level->facts->clear_cache(k);
}

namespace {

// A statistic over the records or key groups beneath a group of a basic
// fact's values: its value depends on those records alone, never on the
// arrangement of the levels above.
bool depends_on_records_only(const FactDescriptor& fact) {
  return fact.kind_code() >= kModSum && fact.kind_code() <= kModRms &&
         (fact.flags() & kFactCountLevel) >= kCountKeyGroups &&
         dynamic_cast<const BasicFact*>(fact.registry()->fact(fact.source()));
}

}  // namespace

void Permutation::refresh_facts(unsigned mask) {
  if (!factset()) return;
  const FactSet& set = *factset();
  for (auto f = set.begin(); !(f == set.end()); ++f) {
    const FactDescriptor* fact = set.registry()->fact(*f);
    if (fact && (fact->flags() & mask) == mask && fact->cache_line() >= 0 &&
        !depends_on_records_only(*fact))
      drop_line(fact->cache_line());
  }
  for (auto f = set.begin(); !(f == set.end()); ++f) prepare_fact(*f);
}

void Permutation::reset_fact_caches() {
  // New fact data rather than cleared: a cleared shared vector would empty
  // the caches of the permutations that share it.
  auto fresh = [](const Dimension& level) {
    auto* data = new Dimension::FactData(level.group_count());
    data->single_records = level.facts ? level.facts->single_records : false;
    return PTDirectSmartPtr<Dimension::FactData>(data);
  };
  key_level_.facts = fresh(key_level_);
  key_statistics_ = new KeyStatistics(static_cast<int>(key_level_.groups->entries.size()));
  key_origin_ = std::make_shared<const work_vector<int>>();
  for (Dimension& level : levels_) {
    if (level.groups == record_level_.groups) continue;
    level.facts = level.groups == key_level_.groups ? key_level_.facts : fresh(level);
  }
  if (!factset()) return;
  for (auto f = factset()->begin(); !(f == factset()->end()); ++f) prepare_fact(*f);
}

}  // namespace KVOLAP
