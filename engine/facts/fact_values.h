// The value cursor: reads the values of one fact at consecutive groups of
// one level.
//
// Aggregators and statistics consume a cursor: they read through `current`
// and advance `group` themselves. Whoever sets the cursor up chooses the two
// functions once per run (cached column, mapped column, or computing), so the
// inner loops make one indirect call per value; for the mapped and cached
// sources it also leaves what a direct loop needs (see aggregate()). A plain
// value that borrows everything it points to.
#pragma once

namespace KVOLAP {

class FactDescriptor;
class Permutation;
struct GroupHeader;

struct fact_values_t {
  FactDescriptor* fact = nullptr;
  Permutation* permutation = nullptr;
  int level = -1;
  int group = 0;             // the current position
  double* values = nullptr;  // the fact's cache column on the level, when cached
  double (*value_at)(fact_values_t& cursor, int offset) = nullptr;  // at group + offset
  double (*current)(fact_values_t& cursor) = nullptr;               // at group
  // Mapped over a level of record numbers: the value at group g is
  // values[records[g].first]. Read it through cursor_records(): a record
  // level's layout may still be deferred.
  const GroupHeader* records = nullptr;
  // Cached: the value at group g is values[g] unless that is not computed yet.
  bool cached = false;
};

// A cursor over `fact` on `level` of the permutation standing at `group`:
// reading the cached column, the cube records the level maps to, or
// computing, by the fact's flags and the level's fact data.
fact_values_t fact_cursor(FactDescriptor& fact, Permutation& permutation, int level, int group);

// The cursor's `records`, the level laid out first when its layout was
// deferred; null when the cursor maps no records.
const GroupHeader* cursor_records(const fact_values_t& cursor);

}  // namespace KVOLAP
