/*
 * Finds the point at which a table cell's facts are evaluated and keeps the two axes in step with
 * the slice. A cell read runs from cell_point() through find_point() to descend(), with caches at
 * each stage that hold group numbers of the slice's current permutations. A slice change therefore
 * empties the caches, then rebuilds both axes, and a sort is carried over by testing it before the
 * rebuild and applying it again afterwards. Swapping exchanges the axes and their limits without a
 * rebuild, so code here asks shows_vertical() which permutation an axis index stands for.
 */
#include "engine/views/view.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

namespace {

// Cube dimension numbers stay below this.
constexpr std::size_t kMaxDims = 127;

// The permutation is part of the key, so an empty slot, which has none, matches no real group, and
// groups with equal numbers stay apart when a swap puts the other permutation on an axis.
bool same_group(const Group& a, const Group& b) {
  return a.permutation == b.permutation && a.level == b.level && a.group == b.group;
}

}  // namespace

// Must run on every slice change: a filter alters the groups of a permutation in place, which the
// pointer comparison in same_group() cannot notice.
void View::reset_caches() {
  // A chain holds each cube dimension at most once.
  const std::size_t n = slice_->cube()->dim_count();
  for (int i = 0; i < 2; ++i) {
    codes_cache_[i] = CodesCache();
    // One row of n codes per slot: with 10 dimensions, slot 3 starts at index 30.
    codes_cache_[i].codes.resize(kSlots * n);
    walk_cache_[i] = WalkCache();
    walk_cache_[i].codes.resize(kSlots * n);
    walk_cache_[i].groups.resize(kSlots * n);
  }
  last_cell_ = LastCell();
}

const int* View::group_codes(int i, const Group& group) {
  CodesCache& cache = codes_cache_[i];
  const std::size_t n = slice_->cube()->dim_count();
  // Group 20 at level 1 picks slot (20 + 7 * 2) & 15 = 2.
  const std::size_t slot = slot_of(group);
  int* codes = cache.codes.data() + slot * n;
  Group& held = cache.groups[slot];
  if (!same_group(held, group)) {
    DPoint(group).group_coordinates({codes, n}, true);
    held = group;
  }
  return codes;
}

// Hands out the slot's step count by reference, so what descend() learns stays in the cache. For a
// new start it is enough to zero the count, since steps beyond it are not read.
View::Walk View::walk_from(int i, const Group& start) {
  WalkCache& cache = walk_cache_[i];
  const std::size_t n = slice_->cube()->dim_count();
  const std::size_t slot = slot_of(start);
  Group& held = cache.starts[slot];
  if (!same_group(held, start)) {
    held = start;
    cache.valid[slot] = 0;
  }
  return {cache.codes.data() + slot * n, cache.groups.data() + slot * n, cache.valid[slot]};
}

// Step k looks up the child for chain position start.level + 1 + k. With chain {2, 0, 3}, a start
// at level 0, merged[0] = 4 and merged[3] = -1, it looks up code 4 and stops, answering a group at
// level 1.
Group View::descend(int i, const Group& start, const int* merged) {
  const Permutation& p = *start.permutation;
  const std::vector<int>& chain = p.dimensions();
  const Walk walk = walk_from(i, start);
  Group at = start;
  int k = 0;
  for (auto d = static_cast<std::size_t>(start.level + 1); d < chain.size(); ++d, ++k) {
    const int code = merged[chain[d]];
    if (code < 0) break;
    int child;
    // A held step can be reused because the steps before it matched too, so its group lies under
    // the same parent.
    if (k < walk.valid && walk.codes[k] == code) {
      child = walk.groups[k];
    } else {
      // The same parent as the last path's: its next child is likely.
      const int hint = k < walk.valid ? walk.groups[k] + 1 : -1;
      child = p.child_group(at.level, at.group, code, hint);
      // Cut the path before the failure return. If the held codes are 4, 7 and the new ones 5, 7,
      // step 0 differs, and step 1 must be looked up again although its code is equal, since its
      // held group belongs to the old parent.
      walk.valid = k;
      if (child < 0) return {at.permutation, at.level, -1};
      walk.codes[k] = code;
      walk.groups[k] = child;
      walk.valid = k + 1;
    }
    at.level = static_cast<int>(d);
    at.group = child;
  }
  return at;
}

// The point is copied, so the cell keeps it when cell_point() moves on to another place.
View::Cell::Cell(View& v, int c, int r) : view(&v), point(v.cell_point(c, r)), column(c), row(r) {}

const DPoint& View::cell_point(int c, int r) {
  const ViewAxis& rows = axis(0);
  const ViewAxis& columns = axis(1);
  if (c < 0 || r < 0 || c >= columns.size() || r >= rows.size())
    throw olap_error<std::out_of_range>(
        0x4000b, pvarn::strprintf("Cell coordinates (%d, %d) is out of range", c, r));
  const auto [l1, g1] = columns.entry(c);
  const auto [l0, g0] = rows.entry(r);
  LastCell& last = last_cell_;
  // The key is made of levels and groups, not positions, so a collapse that shifts rows does no
  // harm. The swapped state belongs to it because the same numbers name other groups after a swap.
  if (last.row_group != g0 || last.column_group != g1 || last.row_level != l0 ||
      last.column_level != l1 || last.swapped != swapped_) {
    // Finished before the entry is replaced, so an exception leaves the previous entry whole.
    DPoint found = find_point(l0, g0, l1, g1);
    last = LastCell{l0, g0, l1, g1, swapped_, std::move(found)};
  }
  return last.point;
}

DPoint View::find_point(int l0, int g0, int l1, int g1) {
  const ViewAxis& rows = axis(0);
  const ViewAxis& columns = axis(1);
  // The matrix wants the horizontal level first. Row level 1 and column level 0 give cell (1, 2)
  // unswapped and (2, 1) swapped, where the rows are the horizontal side.
  int matrix_row = l1 + 1, matrix_column = l0 + 1;
  if (swapped_) std::swap(matrix_row, matrix_column);
  Permutation& p = slice_->cell_permutation(matrix_row, matrix_column);

  // Each dimension takes its code from the axis that fixes it (the other
  // one holds -1 there).
  const std::size_t n = slice_->cube()->dim_count();
  int merged[kMaxDims];
  const Group column_group{columns.permutation(), l1, g1}, row_group{rows.permutation(), l0, g0};
  // Takes the group by reference because its address tells which axis cache to use; a copy would
  // be taken for a column. The maximum lets a fixed code win over the -1 of the other axis.
  auto merge = [&](const Group& g) {
    const int* codes = group_codes(&g == &row_group ? 0 : 1, g);
    for (std::size_t i = 0; i < n; ++i) merged[i] = std::max(merged[i], codes[i]);
  };
  std::fill_n(merged, n, -1);

  // An entry of an axis over p itself is a prefix of the cell's point in p:
  // start there and look up only the codes of the other axis.
  const Group* start = columns.permutation() == &p ? &column_group : nullptr;
  // If both axes lie over p, the deeper entry leaves fewer steps to look up; on equal levels the
  // column is kept.
  if (rows.permutation() == &p && (!start || l0 > l1)) start = &row_group;
  if (start) {
    const bool from_row = start == &row_group;
    // The start's own codes are not needed for the walk, which reads the chain below it. They are
    // merged when the walk fails, to complete the coordinates.
    merge(from_row ? column_group : row_group);
    const Group found = descend(from_row ? 0 : 1, *start, merged);
    if (found.group >= 0) return DPoint(found);
    merge(*start);
  } else {
    // Neither entry is a group of p, so there is no prefix to walk from and p.point() resolves the
    // codes of both axes.
    merge(column_group);
    merge(row_group);
  }
  // No records at this place: a coordinate point.
  simple_vector<int> codes(n);
  std::copy_n(merged, n, codes.begin());
  return p.point(codes, true);
}

double View::Cell::value(int fact) const {
  const FactSet& facts = *view->slice()->factset();
  // The sign is tested first, since the cast would turn -1 into a huge number. The whole check
  // precedes the record test, so a fact that is not served throws even at an empty place.
  if (fact < 0 || !facts.contains(static_cast<unsigned>(fact))) throw_fact_not_in_factset(fact);
  // A place without records has no cache cell to read.
  if (point.group < 0) return calc_error_value(kCalcNotAvailable);
  return facts.registry()->fact(fact)->value(point);
}

// The limits are stored as requested and capped for the build alone. A limit of 5 over 3
// dimensions shows 3 levels now and 5 once the slice has 6 there.
View::View(PTDirectSmartPtr<Slice> slice, int vertical_limit, int horizontal_limit)
    : slice_(std::move(slice)),
      vertical_limit_(vertical_limit),
      horizontal_limit_(horizontal_limit) {
  Slice& s = *slice_;
  axes_[0] = std::make_unique<ViewAxis>(s.vertical_permutation().get(),
                                        std::min(vertical_limit, s.vertical_count()));
  axes_[1] = std::make_unique<ViewAxis>(s.horizontal_permutation().get(),
                                        std::min(horizontal_limit, s.horizontal_count()));
  const std::vector<int>& all = s.vertical_permutation()->grouping_dimensions();
  // Indexed by dimension number: dimensions {0, 3, 5} need 6 words. The list must not be empty, as
  // the maximum is dereferenced.
  dim_flags_.assign(static_cast<std::size_t>(*std::max_element(all.begin(), all.end())) + 1, 0);
  reset_caches();
  s.add_client(*this);
}

View::~View() = default;

Permutation* View::permutation_of(int i) const {
  return shows_vertical(i) ? slice_->vertical_permutation().get()
                           : slice_->horizontal_permutation().get();
}

void View::slice_changed(Slice&, int code) {
  reset_caches();
  // Copied before either rebuild, because rebuilding axis 0 replaces the list that the sort check
  // of axis 1 compares with.
  const std::vector<int> old_lists[2] = {axes_[0]->dimensions(), axes_[1]->dimensions()};
  rebuild_axis(0, old_lists[1], code);
  rebuild_axis(1, old_lists[0], code);
}

// Asks the slice's permutation about the other axis, not the axis object, which may not be rebuilt
// yet.
bool View::sort_survives(int t, const std::vector<int>& old_other) const {
  const ViewAxis& axis = *axes_[t];
  const int fact = axis.sort_fact();
  if (fact < 0) return false;
  const FactSet& facts = *slice_->factset();
  if (!facts.contains(static_cast<unsigned>(fact))) return false;
  const std::vector<int>& coordinates = axis.sort_coordinates();
  const Permutation& other = *permutation_of(1 - t);
  // A sort point with two codes survives a change from {4, 1, 6} to {4, 1, 3}, but not to {1, 4,
  // 6}, where its codes would be read for the wrong dimensions.
  const std::size_t k = coordinates.size();
  // The point must lie within the levels the other axis shows now, not
  // merely within its permutation's chain.
  if (old_other.size() < k || static_cast<std::size_t>(shown_levels(1 - t)) < k ||
      !std::equal(old_other.begin(), old_other.begin() + static_cast<std::ptrdiff_t>(k),
                  other.dimensions().begin()))
    return false;
  if (other.point(simple_vector<int>(coordinates.begin(), coordinates.end()), false).group < 0)
    return false;
  const int other_index = shows_vertical(1 - t) ? 0 : 1;
  return facts.registry()->fact(fact)->kind_code() != kModRank ||
         other_index != slice_->root_axis();
}

// The limits are swapped along with the axes, so vertical_limit_ belongs to axis 0 whichever
// permutation that shows.
int View::shown_levels(int i) const {
  const int requested = i == 0 ? vertical_limit_ : horizontal_limit_;
  return std::min(requested,
                  shows_vertical(i) ? slice_->vertical_count() : slice_->horizontal_count());
}

void View::rebuild_axis(int t, const std::vector<int>& old_other, int code) {
  const int limit = shown_levels(t);
  ViewAxis& axis = *axes_[t];
  // Sort test, fact and point are taken before build(), which clears the sorting.
  const bool keep_sort = sort_survives(t, old_other);
  const int sort_fact = axis.sort_fact();
  const std::vector<int> sort_point = axis.sort_coordinates();
  // The change code doubles as the build flags: kFilterChanged has bit 0 set and drops the
  // collapse states, while codes 0 and 2 keep them where they fit.
  axis.build(permutation_of(t), limit, code);
  const std::vector<int>& dims = axis.dimensions();
  // build() zeroes the level flags, so they are restored from the words kept by dimension.
  for (std::size_t k = 0; k < dims.size(); ++k)
    axis.set_entry_flags(static_cast<int>(k), dim_flags(dims[k]), true);
  if (keep_sort) {
    apply_sort(1 - t, simple_vector<int>(sort_point.begin(), sort_point.end()), sort_fact);
  }
}

int View::set_flags(int mask, bool on) {
  flags_ = on ? flags_ | mask : flags_ & ~mask;
  axes_[0]->set_flags(mask, on);
  axes_[1]->set_flags(mask, on);
  return flags_;
}

int View::dim_flags(int dimension) const {
  if (dimension < 0 || static_cast<std::size_t>(dimension) >= dim_flags_.size()) return 0;
  return dim_flags_[static_cast<std::size_t>(dimension)];
}

int View::set_dim_flags(int dimension, int mask, bool on) {
  if (dimension < 0 || static_cast<std::size_t>(dimension) >= dim_flags_.size()) return 0;
  int& word = dim_flags_[static_cast<std::size_t>(dimension)];
  word = on ? word | mask : word & ~mask;
  // The word is stored even if neither axis shows the dimension; rebuild_axis() applies it once a
  // level does.
  if (!axes_[0]->set_dim_flags_by_number(dimension, mask, on))
    axes_[1]->set_dim_flags_by_number(dimension, mask, on);
  return word;
}

// The caches need no reset, since their keys hold the permutation or the swapped state.
bool View::swap_axes() {
  std::swap(axes_[0], axes_[1]);
  std::swap(vertical_limit_, horizontal_limit_);
  const bool was = swapped_;
  swapped_ = !swapped_;
  ++changes_;
  return was;
}

std::ostream& operator<<(std::ostream& out, const View& view) {
  return out << "<View: " << view.axis(0).size() << 'x' << view.axis(1).size()
             << " VDims=" << view.axis(0).dimensions().size()
             << " HDims=" << view.axis(1).dimensions().size() << ">\n";
}

}  // namespace KVOLAP
