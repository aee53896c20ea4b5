// Dimension filters of a permutation: hiding and showing key groups.
//
// Hidden key groups stay in the key level's storage behind its selected
// entries, so a filter never re-sorts records: groups only move between the
// view and the hidden region, with stable partitions, the record runs are
// laid out again in the new key order, and the chain levels are rebuilt
// from the visible key groups. The key level is made private
// before any change, so a permutation that shares it keeps its groups.
#include <algorithm>
#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "engine/grouping/key_sorter.h"
#include "engine/views/permutation.h"
#include "support/olap_exception.h"

namespace KVOLAP {

// Gives a dimension its filter, growing filters_ on first use; an empty bitarray means the
// dimension is not filtered. The reference lasts only until a call for a higher dimension number
// resizes the vector.
pvarn::bitarray& Permutation::filter_slot(unsigned dimension) {
  if (dimension >= cube_->dim_count()) throw_bad_dim_number(static_cast<int>(dimension));
  if (filters_.size() <= dimension) filters_.resize(dimension + 1);
  return filters_[dimension];
}

pvarn::bitarray Permutation::filter(unsigned dimension) {
  return filter_slot(dimension);
}

bool Permutation::is_filtered(unsigned dimension) {
  return filter_slot(dimension).size() != 0;
}

// Counts non-empty bitarrays, not set bits. That works because set_filter() stores a mask without
// set bits as an empty one.
bool Permutation::has_filters() const {
  return std::any_of(filters_.begin(), filters_.end(),
                     [](const pvarn::bitarray& f) { return f.size() != 0; });
}

// Splits the change into values newly hidden and values released, so that only the key groups
// concerned move. A negative dimension turns into a huge unsigned number and is rejected by
// filter_slot().
std::pair<int, int> Permutation::set_filter(int dimension, const pvarn::bitarray& values) {
  const pvarn::bitarray old = filter_slot(static_cast<unsigned>(dimension));
  const int cardinality = cube_->cardinalities[static_cast<std::size_t>(dimension)];
  if (values.size() != 0 && static_cast<long long>(values.size()) != cardinality)
    throw olap_error<std::invalid_argument>(
        0x10007, "Filter length is not equal to the number of unique values in the dimension");
  pvarn::bitarray added = values;
  if (old.size() != 0) added.and_not(old);
  // The released mask is flipped to mean "still hiding", the same sense as a filter. With
  // cardinality 4, old filter {1,2} and new filter {2,3}, added is {3}, released is {1} and the
  // flipped mask is {0,2,3}.
  pvarn::bitarray released = old;
  released.and_not(values);
  if (released.any())
    released.flip();
  else
    released = pvarn::bitarray();
  filters_[static_cast<std::size_t>(dimension)] = values.any() ? values : pvarn::bitarray();

  int removed = 0, restored = 0;
  if (added.any() || released.size() != 0) {
    // This copy shares its parts with the level as it was before detach(), so putting it back
    // undoes the private copy when no group moved.
    const Dimension before = key_level_;
    key_level_.detach(Dimension::kDetachGroups | Dimension::kKeepRecordFlag);
    if (added.any()) removed = remove_groups(dimension, added);
    if (released.size() != 0) restored = restore_groups(dimension, released);
    if (removed == 0 && restored == 0) key_level_ = before;  // nothing moved: keep sharing
  }
  // The order matters: the key groups must be in chain order before their record runs are laid
  // out, and both must be settled before the chain levels are built from them.
  if (removed != 0 || restored != 0) {
    rebuild_key_level(removed, restored);
    lay_out_records(nullptr, nullptr);
    regroup();
  }
  // A group shown again can bring back values of other dimensions, so every cached set goes.
  // Hiding alone takes exactly the added values from this dimension's set, while another
  // dimension's value may have lost its last visible group, so those sets are emptied and counted
  // anew on demand.
  if (restored != 0) {
    present_.clear();
  } else if (removed != 0) {
    for (std::size_t d = 0; d < present_.size(); ++d) {
      if (static_cast<int>(d) == dimension && present_[d].size() != 0)
        present_[d].and_not(added);
      else
        present_[d] = pvarn::bitarray();
    }
  }
  return {removed, restored};
}

// Partitions the view without its closing entry. The hidden groups end up just before that entry,
// and both parts keep their chain order, on which rebuild_key_level() relies. The selection itself
// is not shrunk here.
int Permutation::remove_groups(int dimension, const pvarn::bitarray& removed) {
  const int* codes = cube_->codes(static_cast<unsigned>(dimension));
  GroupHeader* first = key_level_.groups->selected.begin();
  GroupHeader* last = first + key_level_.group_count();
  GroupHeader* kept = std::stable_partition(first, last, [&](const GroupHeader& g) {
    return !removed.test(static_cast<std::size_t>(codes[g.first]));
  });
  return static_cast<int>(last - kept);
}

// Moves the groups that no filter hides any more to the end of the hidden region and answers their
// number. The region starts behind the closing entry, so groups that remove_groups() has just set
// aside are not looked at.
int Permutation::restore_groups(int dimension, const pvarn::bitarray& released) {
  // The flipped mask stands in for this dimension's filter. A hidden group whose code was not
  // released is either still filtered here or was hidden by another dimension, so it stays in both
  // cases.
  std::vector<std::pair<const pvarn::bitarray*, const int*>> hiding{
      {&released, cube_->codes(static_cast<unsigned>(dimension))}};
  for (std::size_t d = 0; d < filters_.size(); ++d)
    if (static_cast<int>(d) != dimension && filters_[d].size() != 0)
      hiding.emplace_back(&filters_[d], cube_->codes(static_cast<unsigned>(d)));
  Dimension::GroupData& data = *key_level_.groups;
  GroupHeader* first = data.selected.end();
  GroupHeader* last = data.entries.end();
  GroupHeader* back = std::stable_partition(first, last, [&](const GroupHeader& g) {
    return std::any_of(hiding.begin(), hiding.end(), [&](const auto& h) {
      return h.first->test(static_cast<std::size_t>(h.second[g.first]));
    });
  });
  return static_cast<int>(last - back);
}

// Expects the storage as the two partitions left it: remaining groups, removed groups, old closing
// entry, groups that stay hidden, restored groups. Leaves the view in chain order, its closing
// entry, then the hidden groups.
void Permutation::rebuild_key_level(int removed, int restored) {
  Dimension::GroupData& data = *key_level_.groups;
  // True when the hidden region is known to be sorted by the current chain, so that restored
  // groups can be merged without a sort.
  const bool sorted_hidden = hidden_order_ == chain_;
  const int visible = data.group_count();
  GroupHeader* e = data.entries.begin();
  const int total = static_cast<int>(data.entries.size()) - 1;  // key groups, visible and hidden
  const int hidden_before = total - visible;
  const int view = visible - removed + restored;
  // Only the closing entry has to move here. With 5 visible groups, 2 removed and none hidden
  // before, entries 3 and 4 shift to 4 and 5 and slot 3 becomes free, their order kept. If
  // unsorted groups are hidden already, order is of no use and moving one entry is enough.
  if (restored == 0 && (!sorted_hidden || removed == 0)) {
    // The removed groups stand just before the old closing entry.
    if (hidden_before == 0)
      std::copy_backward(e + visible - removed, e + visible, e + visible + 1);
    else
      e[visible] = e[visible - removed];
  } else {
    auto less = [this](const GroupHeader& a, const GroupHeader& b) {
      for (int d : chain_) {
        const int* codes = cube_->codes(static_cast<unsigned>(d));
        if (codes[a.first] != codes[b.first]) return codes[a.first] < codes[b.first];
      }
      return false;
    };
    // The four parts are copied out because the merges below write over the storage they come
    // from.
    std::vector<GroupHeader> remaining(e, e + visible - removed);
    std::vector<GroupHeader> gone(e + visible - removed, e + visible);
    std::vector<GroupHeader> stay(e + visible + 1, e + total + 1 - restored);
    std::vector<GroupHeader> back(e + total + 1 - restored, e + total + 1);
    if (restored != 0 && !sorted_hidden)
      KeySorter(*cube_, chain_).sort(back.data(), back.data() + back.size());
    GroupHeader* out =
        std::merge(remaining.begin(), remaining.end(), back.begin(), back.end(), e, less);
    ++out;  // the closing entry, written below
    // A sorted hidden region is kept sorted by merging; otherwise the removed groups go first and
    // the rest follow as they are.
    if (sorted_hidden)
      std::merge(stay.begin(), stay.end(), gone.begin(), gone.end(), out, less);
    else
      std::copy(stay.begin(), stay.end(), std::copy(gone.begin(), gone.end(), out));
  }
  // A provisional end entry: lay_out_records() sets it again once the record runs have their
  // positions. The selection counts this entry, hence view + 1.
  e[view] = {-(view + 1), view};
  data.select(static_cast<std::size_t>(view) + 1);
  const int hidden_now = total - view;
  // Besides a region that was sorted already, one made up solely of the groups just removed is in
  // chain order, as they came from the sorted view.
  if (!(sorted_hidden || (hidden_now == removed && removed > 0)))
    hidden_order_.clear();
  else
    hidden_order_ = chain_;
}

// Starts from blank levels rather than editing the old ones, whose parts other permutations may
// share. The fact caches come last because they are sized by the new levels' group counts.
void Permutation::regroup() {
  std::fill(group_counts_.begin(), group_counts_.end(), 0);
  levels_.assign(chain_.size() + 3, Dimension());
  const work_vector<int> diffs = differences();
  count_groups(-1, diffs);
  build_levels(-1, diffs);
  reset_fact_caches();
}

// Treats the three states as dividing up the values, so a union of states is answered as the
// complement of the rest: 3 (present or filtered) becomes 4 inverted, 5 becomes 2, 6 becomes 1,
// and 7 becomes 0 inverted, which is every value.
pvarn::bitarray Permutation::present_values(unsigned dimension, unsigned char states) {
  const pvarn::bitarray& own = filter_slot(dimension);
  const auto bits = static_cast<std::size_t>(std::max(cube_->cardinalities[dimension], 0));
  unsigned s = states & 7u;
  const bool invert = s == 3 || s > 4;
  if (invert) s = 7 - s;
  pvarn::bitarray result(bits);
  if (s == kFiltered) {
    if (own.size() != 0) result = own;
  } else if (s == kPresent || s == kAbsent) {
    if (present_.size() <= dimension) present_.resize(dimension + 1);
    pvarn::bitarray& present = present_[dimension];
    if (present.size() == 0) {
      // Without any filter all values count as present and nothing is scanned; otherwise the set
      // starts empty and is filled from what is visible.
      present = pvarn::bitarray(bits, !has_filters());
      if (has_filters()) {
        const int* codes = cube_->codes(dimension);
        // All records of a key group share the code of a grouping dimension, so its representative
        // record is enough.
        if (std::find(grouping_.begin(), grouping_.end(), static_cast<int>(dimension)) != grouping_.end()) {
          for (int k = 0; k < key_level_.group_count(); ++k) {
            const auto code = static_cast<std::size_t>(codes[key_level_.entry(k).first]);
            if (code < bits) present.set(code);
          }
        } else {
          // A key group holds records of several values of a dimension that
          // does not group: the visible records themselves say which are present.
          const Dimension& records = record_level();
          // The closing entry's link is -(end + 1): a link of -8 gives 7, so records 0 to 6 are
          // visible. The runs of hidden groups lie behind them.
          const int end = -key_level_.entry(key_level_.group_count()).link - 1;
          for (int r = 0; r < end; ++r) {
            // A negative code becomes a huge number in this cast and fails the range test.
            const auto code = static_cast<std::size_t>(codes[records.entry(r).first]);
            if (code < bits) present.set(code);
          }
        }
      }
    }
    result = present;
    if (s == kAbsent) {
      result |= own;
      result.flip();
    }
  }
  if (invert) result.flip();
  return result;
}

}  // namespace KVOLAP
