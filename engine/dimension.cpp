#include "engine/dimension.h"

#include <algorithm>
#include <cstdlib>

#include "engine/permutation.h"

namespace KVOLAP {

Dimension::GroupData::GroupData(int groups)
    : entries(groups < 0 ? 0 : static_cast<std::size_t>(groups) + 1), selected(entries.slice()) {}

Dimension::GroupData::GroupData(const GroupData& source, bool keep_flag)
    : PTRefCountImp(source),
      entries(source.entries.size()),
      record_numbers(source.record_numbers && keep_flag) {
  std::copy(source.entries.begin(), source.entries.end(), entries.begin());
  select(std::min(source.selected.size(), entries.size()));
}

Dimension::Dimension(const Permutation& owner, int level_number, int groups, bool identity,
                     bool single_records)
    : cube(owner.cube()),
      level(level_number),
      groups(new GroupData(groups)),
      facts(new FactData(groups)) {
  if (!identity) return;
  this->groups->record_numbers = true;
  facts->single_records = single_records;
  GroupHeader* e = this->groups->entries.begin();
  for (int i = 0; i <= groups; ++i) e[i] = {-(i + 1), i};
}

void Dimension::detach(unsigned flags) {
  if (facts.instances() > 1) facts = new FactData(*facts);
  if (flags & kDetachGroups) {
    const bool keep = (flags & kKeepRecordFlag) != 0;
    if (groups.instances() > 1)
      groups = new GroupData(*groups, keep);
    else
      groups->record_numbers = groups->record_numbers && keep;
  }
}

int Dimension::first_descendant(const Dimension* level, int entry, int depth) {
  int r = std::abs(level->entry(entry).link) - 1;
  for (; depth > 0; --depth) {
    ++level;
    r = std::abs(level->entry(r).link) - 1;
  }
  return r;
}

int Dimension::descendants_end(const Dimension* level, int entry, int depth) {
  // A group without children (the root when every key group is hidden) has
  // none at any depth; its last child would be index -1.
  const int first_child = level->entry(entry).link;
  if (first_child > 0 && level->entry(entry + 1).link == first_child)
    return first_descendant(level, entry, depth);
  int e = entry;
  for (; depth > 0; --depth) {
    e = std::abs(level->entry(e + 1).link) - 2;
    ++level;
  }
  const int link = level->entry(e).link;
  if (link < 0) {
    // The record runs of a level's groups follow one another: the next
    // group's run starts where this one ends, and reading there spares a
    // scattered read of the record level.
    if (e + 1 < level->group_count()) return -level->entry(e + 1).link - 1;
    const int c = -link - 1;
    return c + std::abs(level[1].entry(c).link) - 1;
  }
  return std::abs(level->entry(e + 1).link) - 1;
}

}  // namespace KVOLAP
