/*
 * Gives uniform access to a fact's values at consecutive groups of one level. fact_cursor decides
 * once how they are reached (through the fact's read path, from the cube's own column by record,
 * or from the level's cache) and stores matching function pointers, so loops need not repeat the
 * choice. Callers then move the cursor by its group or read at an offset from it.
 */
#include "engine/facts/fact_values.h"

#include "engine/views/dpoint.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

namespace {

DPoint point_at(const fact_values_t& c, int offset) {
  return DPoint(Group{c.permutation, c.level, c.group + offset});
}

// Not cached, or an error fact: the read path decides.
double read_at(fact_values_t& c, int offset) {
  return c.fact->value(point_at(c, offset));
}
double read_current(fact_values_t& c) {
  return read_at(c, 0);
}

// The cube's own values at the records the groups stand for.
double mapped_at(fact_values_t& c, int offset) {
  return c.values[c.permutation->representative_record(c.level, c.group + offset)];
}
double mapped_current(fact_values_t& c) {
  return mapped_at(c, 0);
}

double cached_at(fact_values_t& c, int offset) {
  double& cell = c.values[c.group + offset];
  // Computes on first read and keeps the result. The reference stays bound while compute runs, so
  // the column must not be moved by it; a BasicFact may fill this cell along with its whole level,
  // and the assignment then repeats the same value.
  if (is_not_computed(cell)) cell = c.fact->compute(point_at(c, offset));
  return cell;
}
double cached_current(fact_values_t& c) {
  return cached_at(c, 0);
}

}  // namespace

fact_values_t fact_cursor(FactDescriptor& fact, Permutation& permutation, int level, int group) {
  fact_values_t c;
  c.fact = &fact;
  c.permutation = &permutation;
  c.level = level;
  c.group = group;
  // An error fact must not touch the cache even when flagged as cached, so both flags are tested
  // together.
  if ((fact.flags() & (kFactCached | kFactError)) != kFactCached) {
    c.value_at = read_at;
    c.current = read_current;
    return c;
  }
  const Dimension& l = permutation.levels()[static_cast<std::size_t>(level + 1)];
  Dimension::FactData& data = *l.facts;
  c.values = data.values(static_cast<unsigned>(fact.cache_line()));
  if (data.single_records && !(fact.flags() & kFactGroupBound)) {
    c.value_at = mapped_at;
    c.current = mapped_current;
    if (l.holds_records()) c.records = l.groups->selected.begin();
  } else {
    c.value_at = cached_at;
    c.current = cached_current;
    c.cached = true;
  }
  return c;
}

// Code that indexes the records itself must take the pointer from here, as BasicFact::compute
// does, so that lay_out has run on the level's groups; the result is null when the cursor has no
// records.
const GroupHeader* cursor_records(const fact_values_t& cursor) {
  // A cursor set up by hand over an array of records has no permutation.
  if (cursor.records && cursor.permutation)
    cursor.permutation->levels()[static_cast<std::size_t>(cursor.level + 1)].groups->lay_out();
  return cursor.records;
}

}  // namespace KVOLAP
