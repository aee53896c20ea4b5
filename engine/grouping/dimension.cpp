#include "engine/grouping/dimension.h"

#include <algorithm>
#include <cstdlib>

#include "engine/views/permutation.h"

namespace KVOLAP {

namespace {

// Record runs up to this long are laid out without a library copy call.
constexpr int kShortRun = 8;

}  // namespace

Dimension::GroupData::GroupData(int groups)
    : entries(groups < 0 ? 0 : static_cast<std::size_t>(groups) + 1), selected(entries.slice()) {}

Dimension::GroupData::GroupData(const GroupData& source, bool keep_flag)
    : PTRefCountImp(source),
      entries(source.entries.size()),
      record_numbers(source.record_numbers && keep_flag) {
  source.lay_out();
  std::copy(source.entries.begin(), source.entries.end(), entries.begin());
  select(std::min(source.selected.size(), entries.size()));
}

void Dimension::GroupData::defer(PTDirectSmartPtr<GroupData> source, work_array<int> runs) {
  const int records = group_count();
  selected[static_cast<std::size_t>(records)] = {-(records + 1), records};
  deferred_ = std::make_unique<Deferred>(Deferred{std::move(source), std::move(runs)});
}

void Dimension::GroupData::fill_deferred() const {
  const std::unique_ptr<Deferred> d = std::move(deferred_);
  d->source->lay_out();
  const GroupHeader* from = d->source->entries.begin();
  GroupHeader* out = entries.begin();
  for (const int start : d->runs) {
    if (start < 0) continue;
    const GroupHeader* run = from + start;
    const int r = -run->link - 1;
    // Short runs (the common case on big cubes) take a loop: a library copy
    // call per run would cost more than the copy.
    if (r <= kShortRun)
      for (int i = 0; i < r; ++i) out[i] = run[i];
    else
      std::copy_n(run, r, out);
    out += r;
  }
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
  // The record runs of a key level's groups follow one another: the next
  // group's run (or the end entry) starts where this one ends.
  return std::abs(level->entry(e + 1).link) - 1;
}

}  // namespace KVOLAP
