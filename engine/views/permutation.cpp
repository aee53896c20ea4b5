/*
 * Sorts cube records into groups and builds a tree with one level per chain dimension. Records
 * with equal codes in the grouping dimensions form a key group; key groups are sorted by the
 * chain, so a group of any chain level is a run of adjacent key groups. The key groups come from
 * the cube, from a parent permutation or from one group of another. Unless a parent's levels can
 * be taken over whole, count_groups and then build_levels derive the levels from the chain index
 * at which neighbouring key groups first differ. Lookups descend the finished tree through codes
 * gathered per level on first use.
 */
#include "engine/views/permutation.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <ostream>

#include "engine/facts/basic_fact.h"
#include "engine/views/dpoint.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/grouping/key_sorter.h"
#include "engine/facts/modified_fact.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"
#include "support/verify.h"

namespace KVOLAP {

namespace {

std::vector<int> to_vector(const simple_vector<int>& v) {
  return {v.begin(), v.end()};
}

// Turns a number of levels into the index of the last one: 2 of 5 gives 1, 0 gives -1 for the
// root, and a number beyond the chain stops at its last dimension.
int clamp_levels(std::size_t n, unsigned levels) {
  return static_cast<int>(std::min<std::size_t>(n, levels)) - 1;
}

// The cube fact columns whose values over the records of each key group
// the facts' cells fold (see record_statistics.h): those of the cached
// basic facts among the facts and their sources.
std::vector<int> folded_columns(const FactSet& facts) {
  const FactsRegistry& registry = *facts.registry();
  const auto columns = static_cast<int>(registry.cube()->fact_count());
  std::vector<int> out;
  auto add = [&](const FactDescriptor* fact) {
    const auto* basic = dynamic_cast<const BasicFact*>(fact);
    // The mask demands the cached flag and at the same time the absence of the other two.
    if (!basic || (basic->flags() & (kFactCached | kFactError | kFactGroupBound)) != kFactCached)
      return;
    const int column = basic->source();
    // Several facts may read one column, but each column is folded once. The order of `out`
    // matters, since split_records fetches the folds by position in this list.
    if (column >= 0 && column < columns && std::find(out.begin(), out.end(), column) == out.end())
      out.push_back(column);
  };
  for (auto f = facts.begin(); !(f == facts.end()); ++f)
    if (const FactDescriptor* fact = registry.fact(*f)) {
      add(fact);
      // A statistic over records reads its source fact's column.
      if (dynamic_cast<const ModifiedFact*>(fact) &&
          registry.exists(static_cast<unsigned>(fact->source())))
        add(registry.fact(fact->source()));
    }
  return out;
}

}  // namespace

void throw_dim_not_in_permutation(int dimension) {
  throw olap_error<std::out_of_range>(
      0x40005,
      pvarn::strprintf("the dimension number '%d' is not a member of the permutation", dimension));
}

Permutation::Permutation(PTDirectSmartPtr<FactSet> facts, const simple_vector<int>& dimensions,
                         const simple_vector<int>& all_dimensions, unsigned levels)
    : cube_(facts->registry()->cube().get()),
      chain_(to_vector(dimensions)),
      group_counts_(chain_.size(), 0),
      grouping_(to_vector(all_dimensions)),
      deepest_(clamp_levels(chain_.size(), levels)) {
  check_dimensions();
  const int records = static_cast<int>(cube_->rows());
  // The sort fills the record level's entries (see split_records).
  record_level_ = Dimension(*this, -2, records, false, true);
  record_level_.groups->record_numbers = true;
  record_level_.facts->single_records = true;
  levels_.resize(chain_.size() + 3);
  timer_.start();
  // The order is fixed: the split yields the key groups and their differences, the counts size the
  // levels, and only then can the entries be written.
  const work_vector<int> diffs = split_records(*facts);
  count_groups(0, diffs);
  build_levels(-1, diffs);
  facts->attach_client(*this);
}

Permutation::Permutation(const Permutation& parent, const simple_vector<int>& dimensions,
                         unsigned levels)
    : PTRefCountImp(),
      FactSet::Client(),
      cube_(parent.cube_),
      chain_(to_vector(dimensions)),
      group_counts_(chain_.size(), 0),
      grouping_(parent.grouping_),
      key_count_(parent.key_count_),
      deepest_(clamp_levels(chain_.size(), levels)),
      record_level_(parent.record_level_),
      key_level_(parent.key_level_),
      levels_(chain_.size() + 3),
      key_statistics_(parent.key_statistics_),
      key_origin_(parent.key_origin_),
      filters_(parent.filters_),
      hidden_order_(parent.hidden_order_),
      present_(parent.present_) {
  check_dimensions();
  timer_.start();
  const std::vector<int>& old = parent.chain_;
  const std::size_t k = std::min(chain_.size(), old.size());
  int p = 0;
  while (static_cast<std::size_t>(p) < k && old[p] == chain_[p]) ++p;
  std::copy_n(parent.group_counts_.begin(), p, group_counts_.begin());
  // With equal chains p covers the whole chain, so the counts copied above are complete and the
  // levels can be shared as they are.
  if (chain_ == old) {
    levels_ = parent.levels_;
    timer_.stop();
  } else {
    rebuild_from(parent, dimensions, p);
  }
  if (parent.factset()) parent.factset()->attach_client(*this);
}

void Permutation::rebuild_from(const Permutation& parent, const simple_vector<int>& dimensions,
                               int p) {
  const int n = static_cast<int>(chain_.size());
  // Index p is level p - 1, so this takes the root and the shared chain levels. Their facts are
  // detached so that this permutation does not work on the parent's.
  for (int i = 0; i <= p; ++i) {
    levels_[i] = parent.levels_[i];
    levels_[i].detach(Dimension::kDetachFacts);
  }
  // The safe path: re-sort the key groups inside each group of level p - 1
  // by the whole new chain. When level p - 1 is the key level itself, every
  // key is a group of its own there and the order stays valid.
  work_vector<int> diffs;
  if (p < n && !levels_[p].holds_records()) {
    work_vector<int> origin;
    work_array<int> runs;
    key_level_ = Dimension(parent, dimensions, p, diffs, origin, runs);
    lay_out_records(&origin, &runs);
    // The same key groups in a new order: numbered through the parent's
    // numbers in the shared statistics.
    const work_vector<int>& numbers = *key_origin_;
    // `origin` gives each new key group's index in the parent, while the statistics use the
    // numbering they were made with. Numbers 2, 0, 1 and origin 1, 2, 0 combine to 0, 1, 2. An
    // empty list means that the parent's indexes are those numbers already.
    if (!numbers.empty())
      for (int& o : origin)
        o = static_cast<std::size_t>(o) < numbers.size() ? numbers[static_cast<std::size_t>(o)]
                                                         : -1;
    key_origin_ = std::make_shared<const work_vector<int>>(std::move(origin));
  }
  // build_levels rewrites the child links of level p - 1, whose entries are still shared with the
  // parent. Without a private copy the parent's tree would change too.
  levels_[p].detach(Dimension::kDetachGroups);
  // The differences are still empty when no sort took place, and are then read from the cube's
  // codes.
  if (diffs.empty()) diffs = differences();
  count_groups(p, diffs);
  build_levels(p, diffs);
}

Permutation::Permutation(const DPoint& point, const simple_vector<int>& dimensions, unsigned levels)
    : cube_(point.permutation->cube_),
      chain_(to_vector(dimensions)),
      group_counts_(chain_.size(), 0),
      grouping_(point.permutation->grouping_),
      deepest_(clamp_levels(chain_.size(), levels)),
      record_level_(point.permutation->record_level_),
      levels_(chain_.size() + 3) {
  verify(point.group >= 0);
  const Permutation& q = *point.permutation;
  const Dimension& level = q.levels_[static_cast<std::size_t>(point.level + 1)];
  int from = point.group, to = point.group + 1;
  // `first` of a chain level's entry is its first key group, so two neighbouring entries bound the
  // point's key groups; the closing entry serves the last group. On a level that holds records,
  // the group number is itself the index to copy.
  if (!level.holds_records()) {
    from = level.entry(point.group).first;
    to = level.entry(point.group + 1).first;
  }
  key_count_ = to - from;
  timer_.start();
  key_level_ = Dimension(*this, -1, key_count_, true, false);
  // The key groups are numbered anew from 0, so the other permutation's statistics do not fit
  // them.
  key_statistics_ = new KeyStatistics(key_count_);
  std::copy(&q.key_level_.entry(from), &q.key_level_.entry(from) + key_count_,
            key_level_.groups->entries.begin());
  GroupHeader* keys = key_level_.groups->entries.begin();
  KeySorter sorter(*cube_, chain_);
  sorter.sort(keys, keys + key_count_);
  close_key_level(0);  // the layout sets where the runs end
  // The copied key entries still point into the shared record level. The layout needs them in
  // sorted order, so it comes after the sort.
  lay_out_records(nullptr, nullptr);
  work_vector<int> diffs;
  // Packed keys give the differences without touching the cube's columns. This sorter knows the
  // chain alone, so no cut to the chain's length is needed as in split_records.
  if (const std::uint32_t* sorted = sorter.sorted_keys()) {
    for (int g = 0; g + 1 < key_count_; ++g)
      diffs.push_back(sorter.first_difference(sorted[g], sorted[g + 1]));
  } else {
    diffs = differences();
  }
  count_groups(0, diffs);
  build_levels(-1, diffs);
  if (q.factset()) q.factset()->attach_client(*this);
}

Permutation::~Permutation() {
  set_factset(nullptr);
}

void Permutation::check_dimensions() const {
  cube_->check_permutation(grouping_);
  cube_->check_permutation(chain_);
  // std::includes needs sorted ranges. Copies are sorted because the order of the members
  // themselves decides the nesting of the levels.
  std::vector<int> chain(chain_), grouping(grouping_);
  std::sort(chain.begin(), chain.end());
  std::sort(grouping.begin(), grouping.end());
  if (!std::includes(grouping.begin(), grouping.end(), chain.begin(), chain.end()))
    throw olap_error<std::invalid_argument>(
        0x10005, "Some specified dimensions are not members of permutation grouping");
}

work_vector<int> Permutation::split_records(const FactSet& facts) {
  // The chain first, in chain order, then the other grouping dimensions ascending.
  std::vector<int> rest;
  for (int d : grouping_)
    if (std::find(chain_.begin(), chain_.end(), d) == chain_.end()) rest.push_back(d);
  std::sort(rest.begin(), rest.end());
  // With the chain in front, key groups that agree on its first dimensions end up adjacent.
  // Grouping 3, 0, 2, 1 with chain 2, 0 becomes 2, 0, 1, 3.
  grouping_ = chain_;
  grouping_.insert(grouping_.end(), rest.begin(), rest.end());

  const int records = static_cast<int>(cube_->rows());
  KeySorter sorter(*cube_, grouping_);
  // The sort reads the records in cube order: the folds over the key
  // groups' values of the columns that the facts read come with it.
  const std::vector<int> columns = folded_columns(facts);
  std::vector<const double*> values;
  for (int c : columns) values.push_back(cube_->facts(static_cast<unsigned>(c)));
  sorter.fold_columns(std::move(values));
  // The key groups' entries and packed keys.
  work_vector<GroupHeader> runs;
  work_vector<std::uint32_t> keys;
  Dimension::GroupData& placed = *record_level_.groups;
  sorter.group_records(placed.entries, static_cast<std::size_t>(records), runs, keys);
  // The entries may have moved to the sorter's block; the closing one is ours.
  placed.select(static_cast<std::size_t>(records) + 1);
  // The closing entry lets code read the end of the last group from entry g + 1, as for any other
  // group.
  placed.entries[static_cast<std::size_t>(records)] = {-(records + 1), records};

  key_count_ = static_cast<int>(runs.size());
  key_statistics_ = new KeyStatistics(key_count_);
  // The position c names the same column here as in the list given to fold_columns. Columns
  // without folds are skipped.
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (work_array<KeyStatistics::Entry> folds = sorter.take_folds(c); folds.size() != 0)
      key_statistics_->adopt(columns[c], std::move(folds));
  key_level_ = Dimension(*this, -1, key_count_, true, records == key_count_);
  GroupHeader* k = key_level_.groups->entries.begin();
  std::copy(runs.begin(), runs.end(), k);
  close_key_level(records);
  if (!sorter.packed()) return differences();
  // The differences of adjacent key groups, from the packed keys.
  const int n = static_cast<int>(chain_.size());
  work_vector<int> diffs(static_cast<std::size_t>(std::max(key_count_ - 1, 0)));
  // The sorter compares all grouping dimensions, but the levels know only the chain. With a chain
  // of 2, keys that first differ at index 3 are cut to 2, meaning that they share a group on every
  // chain level.
  for (std::size_t g = 0; g < diffs.size(); ++g)
    diffs[g] = std::min(sorter.first_difference(keys[g], keys[g + 1]), n);
  return diffs;
}

void Permutation::close_key_level(int end) {
  const int g = key_level_.group_count();
  // Links to record entries are stored as -(position + 1), so that position 0 is still negative
  // and the sign tells them from links to child groups.
  key_level_.groups->selected[static_cast<std::size_t>(g)] = {-(end + 1), g};
}

// Makes the records of consecutive key groups consecutive too, after the key groups were reordered
// or picked out. `origin` and `counts` give each key group's index in the parent and its number of
// records; without them both are read from the entries. Where the runs already follow one another,
// the record level stays shared. Otherwise the key links are renumbered and a new record level is
// set up, whose copying is put off.
void Permutation::lay_out_records(const work_vector<int>* origin, const work_array<int>* counts) {
  GroupHeader* keys = key_level_.groups->entries.begin();
  const int entries = static_cast<int>(key_level_.groups->entries.size());
  const int closing = key_level_.group_count();
  const Dimension::GroupData& old = *record_level_.groups;
  // A parent's record level still deferred is not laid out: the runs are
  // read where its layout would copy them from, through the key groups'
  // indexes in the parent.
  const work_array<int>* plan = origin ? old.deferred_runs() : nullptr;
  if (!plan) old.lay_out();
  const PTDirectSmartPtr<Dimension::GroupData> source =
      plan ? old.deferred_source() : record_level_.groups;
  const GroupHeader* from = source->entries.begin();
  auto position = [&](int k) { return -keys[k].link - 1; };
  auto start = [&](int k) {
    if (!plan) return position(k);
    // Entries behind the closing one were not reordered, so they keep their own index.
    const int o = k < closing ? (*origin)[static_cast<std::size_t>(k)] : k;
    return (*plan)[static_cast<std::size_t>(o)];
  };
  // Large: work memory, whose pages stay mapped from one permutation to the next.
  work_array<int> starts(static_cast<std::size_t>(entries));
  work_array<int> runs(static_cast<std::size_t>(entries));
  auto count = [&](int k, int s) {
    // The first record entry of a run holds the run's length as -(length + 1): a link of -4 means
    // three records.
    return counts && k < closing ? (*counts)[static_cast<std::size_t>(k)] : -from[s].link - 1;
  };
  int records = 0;
  int next = -1;  // where the next run must start to follow the previous one
  int visible = 0;
  bool in_order = true;
  for (int k = 0; k < entries; ++k) {
    // The closing entry has no records. It takes no room in the new layout, and the records summed
    // so far are those of the groups before it.
    if (k == closing) {
      starts[static_cast<std::size_t>(k)] = -1;
      runs[static_cast<std::size_t>(k)] = 0;
      visible = records;
      continue;
    }
    const int s = start(k);
    const int run = count(k, s);
    starts[static_cast<std::size_t>(k)] = s;
    runs[static_cast<std::size_t>(k)] = run;
    // Positions are compared rather than starts, because the key links refer to the layout of the
    // record level, even while that is deferred.
    in_order = in_order && (next < 0 || position(k) == next);
    next = position(k) + run;
    records += run;
  }
  if (in_order) {
    // The runs already follow one another from the first one's position.
    const int first = closing > 0 ? position(0) : entries > 1 ? position(1) : 0;
    keys[closing].link = -(first + visible + 1);
    return;
  }
  // The new positions are the sums of the runs before; the copy waits for
  // the first reader of the record entries.
  int at = 0;
  // Runs of 3, 2 and 4 get the links -1, -4 and -6. This must follow the loop above, which still
  // reads the old positions from the same links.
  for (int k = 0; k < entries; ++k) {
    keys[k].link = -(at + 1);
    at += runs[static_cast<std::size_t>(k)];
  }
  Dimension level(*this, -2, records, false, true);
  level.groups->record_numbers = true;
  level.facts->single_records = true;
  level.groups->defer(source, std::move(starts));
  // The old level is replaced only after its runs have been read, since `old` and `plan` point
  // into it.
  record_level_ = level;
}

work_vector<int> Permutation::differences() const {
  const int n = static_cast<int>(chain_.size());
  const int groups = key_level_.group_count();
  work_vector<int> out(static_cast<std::size_t>(std::max(groups - 1, 0)));
  std::vector<const int*> columns;
  for (int d : chain_) columns.push_back(cube_->codes(static_cast<unsigned>(d)));
  for (std::size_t g = 0; g < out.size(); ++g) {
    // One record can stand for its key group, since all its records share the codes of the
    // grouping dimensions, and the chain is part of those.
    const int a = key_level_.entry(static_cast<int>(g)).first;
    const int b = key_level_.entry(static_cast<int>(g) + 1).first;
    int j = 0;
    while (j < n &&
           columns[static_cast<std::size_t>(j)][a] == columns[static_cast<std::size_t>(j)][b])
      ++j;
    // n means that the pair agrees on the whole chain. Codes 1, 4 and 1, 5 give 1.
    out[g] = j;
  }
  return out;
}

const Dimension& Permutation::record_level() const {
  record_level_.groups->lay_out();
  return record_level_;
}

int Permutation::representative_record(int level, int g) const {
  const Dimension& l = levels_[static_cast<std::size_t>(level + 1)];
  l.groups->lay_out();
  const int first = l.entry(g).first;
  // Level entries name their first record directly if the level holds records; otherwise they name
  // a key group, which takes one more step.
  return l.holds_records() ? first : key_level_.entry(first).first;
}

// Counts the groups of levels f and deeper and puts the key and record levels in their final
// slots. A pair of neighbours that first differs at j starts a new group on level j and each
// deeper one, so a level's count is one plus the pairs that differ at or above it. Differences 1,
// 2, 0 with a chain of 2 give 2 and 3 groups.
void Permutation::count_groups(int f, const work_vector<int>& diffs) {
  const int n = static_cast<int>(chain_.size());
  const int keys = key_level_.group_count();
  const int from = std::max(f, 0);
  if (from < n) {
    // hist[j]: adjacent key group pairs that first differ at chain index j.
    std::vector<int> hist(static_cast<std::size_t>(n) + 1, 0);
    for (int j : diffs) ++hist[static_cast<std::size_t>(j)];
    int running = keys > 0 ? 1 : 0;
    // Levels above f keep their counts, but their pairs still start groups further down.
    for (int j = 0; j < from; ++j) running += hist[static_cast<std::size_t>(j)];
    for (int i = from; i < n; ++i)
      group_counts_[static_cast<std::size_t>(i)] = running += hist[static_cast<std::size_t>(i)];
  }
  // When the deepest chain level has as many groups as there are key groups, the two coincide and
  // the key level serves as both. The list is then one shorter: n + 2 levels instead of n + 3.
  const bool merged = n > 0 && group_counts_[static_cast<std::size_t>(n - 1)] == keys;
  levels_.resize(static_cast<std::size_t>(n) + (merged ? 2 : 3));
  levels_[levels_.size() - 1] = record_level_;
  levels_[levels_.size() - 2] = key_level_;
}

void Permutation::build_levels(int f, const work_vector<int>& diffs) {
  // The timer has run since the constructor, so this covers sorting and counting; level_time_
  // takes the rest.
  sort_time_ = timer_.seconds();
  // Cached codes are indexed by group number, and the numbers may change now.
  level_codes_.clear();
  const int n = static_cast<int>(chain_.size());
  // If the chain was only shortened and its last level is the key level, that level already leads
  // to the records and there is nothing to write.
  const bool rebuild = !(f >= n && levels_[static_cast<std::size_t>(f)].holds_records());
  if (rebuild) {
    if (f < 0) {
      levels_[0] = Dimension(*this, -1, 1, false, false);
      f = 0;
    }
    // m is the number of chain levels with entries of their own; a merged key level is left out.
    const int m = levels_.size() == static_cast<std::size_t>(n) + 2 ? n - 1 : n;
    const int keys = key_level_.group_count();
    std::vector<GroupHeader*> out(static_cast<std::size_t>(m) + 1);
    // Starts at f - 1, because that level keeps its groups but its children are numbered anew.
    // Each level gets its first and closing entries here, with 1-based child links; `out`
    // remembers where the last written entry stands.
    for (int l = m - 1; l >= f - 1; --l) {
      Dimension& level = levels_[static_cast<std::size_t>(l + 1)];
      if (l >= f)
        level = Dimension(*this, chain_[static_cast<std::size_t>(l)],
                          group_counts_[static_cast<std::size_t>(l)], false, false);
      const int below = l == m - 1 ? keys + 1 : group_counts_[static_cast<std::size_t>(l + 1)] + 1;
      GroupHeader* e = level.groups->selected.begin();
      e[0] = {1, 0};
      e[level.group_count()] = {below, keys};
      if (l >= 0) out[static_cast<std::size_t>(l)] = e;
    }
    // Every adjacent pair of key groups starts a new group at each level at
    // or below the first chain dimension where they differ.
    std::vector<int> c(static_cast<std::size_t>(m) + 1, 0);
    const int stop = std::max(f - 1, 0);
    for (int j : diffs) {
      ++c[static_cast<std::size_t>(m)];
      // Goes from the bottom up, so that c[i + 1] already counts the child just started. With two
      // chain levels and differences 1, 2, 0, the last pair starts key group 3: level 1 gets the
      // entry {4, 3} and then level 0 gets {3, 3}, whose first child is group 2.
      for (int i = m - 1; i >= std::max(j, stop); --i) {
        *++out[static_cast<std::size_t>(i)] = {c[static_cast<std::size_t>(i + 1)] + 1,
                                               c[static_cast<std::size_t>(m)]};
        ++c[static_cast<std::size_t>(i)];
      }
    }
  }
  // A merged key level stands for the deepest chain dimension, so it must carry that number.
  if (n > 0) levels_[static_cast<std::size_t>(n)].level = chain_[static_cast<std::size_t>(n - 1)];
  timer_.stop();
  level_time_ = timer_.seconds() - sort_time_;
}

int Permutation::child_group(int level, int group, int code, int hint) const {
  const Dimension& parent = levels_[static_cast<std::size_t>(level + 1)];
  // A negative link means that the level leads to records and has no child groups to search.
  if (parent.groups->selected[0].link < 0) return -1 - code;
  const int* codes = level_codes(level + 1);
  const int* found = codes + parent.entry(group).link - 1;
  const int* hi = codes + std::abs(parent.entry(group + 1).link) - 1;
  // The hint is an index in the whole child level and counts only within this parent's range,
  // since the same code can occur under other parents.
  if (hint >= found - codes && hint < hi - codes && codes[hint] == code) return hint;
  // The children's codes ascend. A search without branches on the codes:
  // a view looks up codes in no order a predictor could follow.
  std::ptrdiff_t n = hi - found;
  // Ends at the last code below the wanted one, or at the first code if none is below. Looking for
  // 7 in 2, 4, 7, 9 it stops at 4, and the step after the loop moves on to 7.
  while (n > 1) {
    const std::ptrdiff_t half = n / 2;
    found = found[half] < code ? found + half : found;
    n -= half;
  }
  if (n == 1 && *found < code) ++found;
  // A miss gives ~code, so 7 gives -8. An empty range has n = 0 and reaches this test without any
  // code being read.
  return found < hi && *found == code ? static_cast<int>(found - codes) : -1 - code;
}

const int* Permutation::make_level_codes(int level) const {
  const auto l = static_cast<std::size_t>(level);
  if (level_codes_.size() <= l) level_codes_.resize(chain_.size());
  std::vector<int>& codes = level_codes_[l];
  const int groups = levels_[l + 1].group_count();
  // Codes are gathered once per level and stay until build_levels clears them. All records of a
  // group share the level's code, so the representative's is enough.
  if (codes.empty() && groups > 0) {
    const int* column = cube_->codes(static_cast<unsigned>(chain_[l]));
    codes.resize(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g)
      codes[static_cast<std::size_t>(g)] = column[representative_record(level, g)];
  }
  return codes.data();
}

int Permutation::find_group(const simple_vector<int>& coordinates) const {
  const int k = static_cast<int>(coordinates.size()) - 1;
  // An empty tuple is the root, whose only group is 0.
  if (k < 0) return 0;
  if (k >= static_cast<int>(chain_.size()))
    throw olap_error<std::invalid_argument>(0x10006, "The coordinates tuple is too long");
  int group = 0;
  for (int l = -1; l < k; ++l) {
    const int code = coordinates[static_cast<std::size_t>(l + 1)];
    // A negative code names no value; -1 - code would read as a group.
    if (code < 0) return -1;
    group = child_group(l, group, code);
    // A miss on any level reports the code of the last coordinate, which is what DPoint expects of
    // a point at that level. For the codes 3, 8 the result is -9 even if it is 3 that was not
    // found.
    if (group < 0) return -1 - coordinates[static_cast<std::size_t>(k)];
  }
  return group;
}

DPoint Permutation::point(const simple_vector<int>& coordinates, bool by_dimension) const {
  if (!by_dimension) return DPoint(this, coordinates, find_group(coordinates));
  std::size_t n = 0;
  // A point fixes a prefix of the chain, so the first dimension without a code ends it and later
  // ones are ignored. With chain 2, 0, 1 and coordinates 5, -1, 7 the tuple is 7, 5.
  while (n < chain_.size()) {
    const auto d = static_cast<std::size_t>(chain_[n]);
    if (d >= coordinates.size() || coordinates[d] < 0) break;
    ++n;
  }
  simple_vector<int> tuple(n);
  for (std::size_t i = 0; i < n; ++i) tuple[i] = coordinates[static_cast<std::size_t>(chain_[i])];
  return DPoint(this, tuple, find_group(tuple));
}

std::ostream& operator<<(std::ostream& out, const Permutation& permutation) {
  const HyperCube& cube = *permutation.cube();
  out << "CubeSize:" << cube.rows() << " Values:";
  for (int c : cube.cardinalities) out << std::setw(5) << c << ' ';
  out << "\nPermutation:";
  for (int d : permutation.dimensions()) out << std::setw(5) << d << ' ';
  out << "\nGroups per dimension:";
  // The k-th count belongs to the k-th dimension printed before it and covers the combinations of
  // the first k, so the counts do not fall from left to right.
  for (int g : permutation.group_counts()) out << std::setw(5) << g << ' ';
  out << " Sort time:" << permutation.sort_time() << " Dim time:" << permutation.level_time();
  return out;
}

}  // namespace KVOLAP
