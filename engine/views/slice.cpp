/*
 * Arranges one cube's dimensions on a vertical and a horizontal axis and supplies, for each pair
 * of axis levels, the permutation that groups the records for that cell. A rearrangement makes one
 * permutation per axis, or a single shared one when an axis is empty; the permutations between
 * them are derived only when a cell is first asked for, and an empty matrix_ marks that they are
 * still to be made. depth_ holds the permutations in use with the main one last, and filters and
 * later regroupings go through it. Changes of the facts in use can force a new arrangement or new
 * levels, and clients are notified of either.
 */
#include "engine/views/slice.h"

#include <algorithm>
#include <bitset>
#include <ostream>
#include <stdexcept>

#include "engine/facts/aggregator.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "support/olap_exception.h"

namespace KVOLAP {

namespace {

using DimensionSet = std::bitset<127>;

// bitset::set() throws std::out_of_range for a number of 127 or more, and for a negative one,
// which the cast makes huge.
template <class List>
DimensionSet set_of(const List& dimensions) {
  DimensionSet set;
  for (int d : dimensions) set.set(static_cast<std::size_t>(d));
  return set;
}

bool contains(const DimensionSet& outer, const DimensionSet& inner) {
  return (inner & ~outer).none();
}

}  // namespace

// An empty all_dimensions makes the order itself the grouping. While the fact set is being
// attached vertical_ is still null, so facts_changed() stops after counting; the count is then
// ready for set_permutation().
Slice::Slice(PTDirectSmartPtr<FactSet> facts, const simple_vector<int>& order, unsigned horizontal,
             const simple_vector<int>& all_dimensions, axis_t root)
    : cube_(facts->registry()->cube().get()),
      all_dimensions_(all_dimensions.size() != 0
                          ? std::vector<int>(all_dimensions.begin(), all_dimensions.end())
                          : std::vector<int>(order.begin(), order.end())) {
  cube_->check_permutation(all_dimensions_);
  // Attaching reports the facts in use, which counts the dependent ones.
  facts->attach_client(*this);
  set_permutation(order, horizontal, root);
}

// Lets go of the permutations before the fact set. With vertical_ null, a facts_changed() call
// during the detaching does no more than adjust the count.
Slice::~Slice() {
  depth_.clear();
  matrix_.clear();
  vertical_.reset();
  horizontal_perm_.reset();
  set_factset(nullptr);
}

// Checks its arguments before changing anything. Answers whether the slice was rearranged or its
// levels reset. All dimensions may be horizontal, which leaves the vertical axis empty.
bool Slice::set_permutation(const simple_vector<int>& order, unsigned horizontal, axis_t root) {
  if (order.size() == 0)
    throw olap_error<std::invalid_argument>(0x10005, "Empty permutation specified for a slice");
  if (horizontal > order.size())
    throw olap_error<std::out_of_range>(0x40009,
                                        "The number of horizontal dimensions is out of range");
  const std::vector<int> list(order.begin(), order.end());
  cube_->check_permutation(list);
  const bool same = vertical_ &&
                    std::equal(order.begin(), order.end(), order_.begin(), order_.end()) &&
                    static_cast<int>(horizontal) == horizontal_;
  if (!same) {
    rearrange(list, static_cast<int>(horizontal), root);
    return true;
  }
  if (root != ANY) root_ = root;
  // The root only matters to facts that depend on the arrangement; without them decide_main_axis()
  // ignores it, and the levels can stay.
  if (dependent_facts_ == 0 || root_ == (main_vertical_ ? VER : HOR)) return false;
  reset_levels();
  return true;
}

// Takes the first count dimensions of the list plus as many as the facts' detail depth asks for,
// at most the whole list: 4 dimensions, count 1 and detail 2 give 3. The depth returned leaves out
// the dimensions appended below.
Slice::Chain Slice::select_chain(const std::vector<int>& list, int count) {
  // Without facts in use the depth is -1; a cell still needs its own levels.
  const long long detail = std::max(factset()->detail_depth(), 0);
  const auto d = static_cast<std::size_t>(
      std::min<long long>(count + detail, static_cast<long long>(list.size())));
  std::vector<int> chain(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(d));
  const DimensionSet head = set_of(chain);
  const FactSet& set = *factset();
  // A dimension outside the head is appended, once, if some fact in use aggregates along it with
  // kAggLast.
  for (int dimension : all_dimensions_) {
    if (head.test(static_cast<std::size_t>(dimension))) continue;
    for (auto f = set.begin(); !(f == set.end()); ++f) {
      const FactDescriptor* fact = set.registry()->fact(*f);
      if (fact && fact->aggregator(dimension) == kAggLast) {
        chain.push_back(dimension);
        break;
      }
    }
  }
  return {simple_vector<int>(chain.begin(), chain.end()), static_cast<int>(d)};
}

// A count of 127, the capacity of DimensionSet, makes select_chain() take the whole list. The
// level limit is the list's length, so appended dimensions do not count towards it.
Slice::PermutationPtr Slice::make_axis_permutation(const std::vector<int>& list,
                                                   const Permutation* base) {
  const Chain chain = select_chain(list, 127);
  const auto limit = static_cast<unsigned>(list.size());
  PermutationPtr p =
      base ? new Permutation(*base, chain.dimensions, limit)
           : new Permutation(factset(), chain.dimensions,
                             simple_vector<int>(all_dimensions_.begin(), all_dimensions_.end()),
                             limit);
  p->set_slice(this);
  return p;
}

void Slice::rearrange(const std::vector<int>& order, int horizontal, axis_t root) {
  timer_.reset();
  timer_.start();
  const int v = static_cast<int>(order.size()) - horizontal;
  std::vector<int> second(order);
  // The order lists the vertical dimensions first; the second list puts the horizontal ones in
  // front. Order {0,1,2,3} with one horizontal dimension has v = 3 and gives {3,0,1,2}.
  std::rotate(second.begin(), second.begin() + v, second.end());
  // The new permutations are made before anything is dropped, so a failure
  // leaves the slice as it was.
  PermutationPtr vertical = make_axis_permutation(order, closest_permutation(order));
  // Without an earlier permutation the second axis regroups the first one's
  // key groups instead of sorting the records again.
  Permutation* base = closest_permutation(second);
  // With an empty axis both lists are equal, so the two axes share one permutation.
  PermutationPtr horizontal_perm = horizontal > 0 && v > 0
                                       ? make_axis_permutation(second, base ? base : vertical.get())
                                       : vertical;
  drop_levels();
  if (root != ANY) root_ = root;
  horizontal_ = horizontal;
  vertical_ = vertical;
  horizontal_perm_ = horizontal_perm;
  order_ = order;
  // The vertical permutation goes last because set_filter() and facts_changed() take depth_.back()
  // as the main one. matrix_ stays empty until build_levels().
  depth_ = vertical_ == horizontal_perm_ ? std::vector<PermutationPtr>{vertical_}
                                         : std::vector<PermutationPtr>{horizontal_perm_, vertical_};
  timer_.stop();
  rearrange_time_ = timer_.seconds();
  notify(kRearranged);
}

// The axis permutations may live on after this, so the cache lines of group-bound facts are
// dropped and set up afresh in each before the list is emptied.
void Slice::drop_levels() {
  for (auto p = depth_.rbegin(); p != depth_.rend(); ++p) (*p)->refresh_facts(kFactGroupBound);
  depth_.clear();
  matrix_.clear();
}

// Keeps both axis permutations and discards only what was derived between them; the next
// cell_permutation() builds that again.
void Slice::reset_levels() {
  drop_levels();
  depth_ = vertical_ == horizontal_perm_ ? std::vector<PermutationPtr>{vertical_}
                                         : std::vector<PermutationPtr>{horizontal_perm_, vertical_};
  notify(kLevelsReset);
}

// The main axis is the one whose levels each get a permutation. Without dependent facts it is the
// shorter one, which keeps their number low; with them the root decides, ANY counting as vertical.
// If one axis is empty, each branch picks the empty one.
void Slice::decide_main_axis() {
  const int h = horizontal_, v = vertical_count();
  if (dependent_facts_ > 0)
    main_vertical_ = root_ == HOR ? v == 0 : h != 0;
  else
    main_vertical_ = h >= v;
}

// The first k dimensions of the main axis, then the whole other axis, then the rest of the main
// axis. With {0,1,2,3}, m = 3 and k = 1 this gives {0,3,1,2}. Dimensions that select_chain()
// appended to the main chain are cut off first.
std::vector<int> Slice::inner_list(int k) const {
  const int m = main_vertical_ ? vertical_count() : horizontal_;
  const Permutation& main = main_vertical_ ? *vertical_ : *horizontal_perm_;
  std::vector<int> list(main.dimensions().begin(),
                        main.dimensions().begin() + static_cast<std::ptrdiff_t>(order_.size()));
  std::rotate(list.begin() + k, list.begin() + m, list.end());
  return list;
}

// Entry k of the new list groups by k main dimensions followed by the other axis. Entries 0 and m
// are the axis permutations themselves; those between are derived from the main one, so the
// records are not sorted again. With 2 vertical and 3 horizontal dimensions and no dependent
// facts, m is 2 and a single permutation is derived.
void Slice::build_levels() {
  timer_.reset();
  timer_.start();
  decide_main_axis();
  const int v = vertical_count(), h = horizontal_;
  const int m = main_vertical_ ? v : h;
  const int o = main_vertical_ ? h : v;
  const PermutationPtr& main = main_vertical_ ? vertical_ : horizontal_perm_;
  // Built in locals and moved into the members at the end, so a failure does not leave a
  // half-filled matrix that would pass for a finished one.
  std::vector<PermutationPtr> depth(static_cast<std::size_t>(m) + 1);
  depth[0] = main_vertical_ ? horizontal_perm_ : vertical_;
  depth[static_cast<std::size_t>(m)] = main;
  for (int k = m - 1; k >= 1; --k) {
    const Chain chain = select_chain(inner_list(k), o + k);
    PermutationPtr p = new Permutation(*main, chain.dimensions, static_cast<unsigned>(chain.depth));
    p->set_slice(this);
    depth[static_cast<std::size_t>(k)] = p;
  }
  simple_matrix<PermutationPtr> matrix(static_cast<std::size_t>(h) + 1,
                                       static_cast<std::size_t>(v) + 1);
  for (int r = 0; r <= h; ++r)
    for (int c = 0; c <= v; ++c) {
      // Rows are horizontal levels and columns vertical ones. Only the level on the main axis
      // selects the permutation; cells along the other axis share it.
      const int index = main_vertical_ ? c : r;
      matrix(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) =
          depth[static_cast<std::size_t>(std::min(index, m))];
    }
  depth_ = std::move(depth);
  matrix_ = std::move(matrix);
  timer_.stop();
  build_time_ = timer_.seconds();
}

// The row is the horizontal level, the column the vertical one. The reference carries no count of
// its own, so a later rearrangement or reset may end the object's life.
Permutation& Slice::cell_permutation(int row, int column) {
  if (matrix_.empty()) build_levels();
  return *matrix_(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

// Picks the permutation with the longest common leading part, the first one on a tie: chain
// {0,1,2} and list {0,2,1} share 1. One with nothing in common still serves as a base, so the
// answer is null only when depth_ is empty.
Permutation* Slice::closest_permutation(const std::vector<int>& list) const {
  Permutation* best = nullptr;
  std::size_t best_length = 0;
  for (const PermutationPtr& p : depth_) {
    const std::vector<int>& chain = p->dimensions();
    const std::size_t n = std::min(chain.size(), list.size());
    std::size_t length = 0;
    while (length < n && chain[length] == list[length]) ++length;
    if (!best || length > best_length) {
      best = p.get();
      best_length = length;
    }
  }
  return best;
}

// The main permutation comes first and its counts decide the answer. Every other entry must get
// the same filter, or cells would show different records. No client is called when no key group
// moved.
bool Slice::set_filter(int dimension, const pvarn::bitarray& values) {
  const std::pair<int, int> report = depth_.back()->set_filter(dimension, values);
  for (std::size_t i = 0; i + 1 < depth_.size(); ++i) depth_[i]->set_filter(dimension, values);
  if (report == std::pair<int, int>(0, 0)) return false;
  notify(kFilterChanged);
  return true;
}

// Keeps the number of arrangement-dependent facts, then checks whether the existing chains still
// cover what added facts need. Removed facts leave the chains as they are.
void Slice::facts_changed(bool added, FactSet::iterator first, FactSet::iterator last) {
  for (; !(first == last); ++first) {
    const FactDescriptor* fact = factset()->registry()->fact(*first);
    if (fact && !(fact->flags() & kFactArrangementFree)) dependent_facts_ += added ? 1 : -1;
  }
  if (!added || !vertical_) return;
  const Permutation& deepest = *depth_.back();
  const Chain needed = select_chain(deepest.dimensions(), deepest.deepest_level() + 1);
  // The head of the needed chain is taken from the deepest chain itself, so only a dimension
  // appended for kAggLast can be missing. Then the axis permutations have to be made again.
  if (!contains(set_of(deepest.dimensions()), set_of(needed.dimensions))) {
    rearrange(order_, horizontal_, ANY);
    return;
  }
  const int o = main_vertical_ ? horizontal_ : vertical_count();
  // Runs only after build_levels(), as depth_ holds at most two entries before. The ends are
  // skipped because their chains hold the whole order. A greater detail depth may need a longer
  // chain, which means new levels, or just a deeper limit within the present one.
  for (int k = static_cast<int>(depth_.size()) - 2; k >= 1; --k) {
    Permutation& entry = *depth_[static_cast<std::size_t>(k)];
    const Chain chain = select_chain(inner_list(k), o + k);
    if (!contains(set_of(entry.dimensions()), set_of(chain.dimensions))) {
      reset_levels();
      return;
    }
    entry.set_deepest_level(std::min(static_cast<int>(entry.dimensions().size()), chain.depth) - 1);
  }
  // The order is unchanged, so this only resets the levels if dependent facts now call for another
  // main axis than the one in use.
  set_permutation(simple_vector<int>(order_.begin(), order_.end()),
                  static_cast<unsigned>(horizontal_), ANY);
}

// The change count is raised first, so clients already see the new value. The iterator moves on
// before the call because a client may detach itself in its callback.
void Slice::notify(int code) {
  ++changes_;
  for (auto it = clients_.begin(); it != clients_.end();) {
    Client& client = *it;
    ++it;
    client.slice_changed(*this, code);
  }
}

std::ostream& operator<<(std::ostream& out, const Slice& slice) {
  const Permutation& vertical = *slice.vertical_permutation();
  out << "VDims=" << slice.vertical_count() << " HDims=" << slice.horizontal_count() << '\n';
  out << "Counts=<" << vertical.key_level().group_count() << ", " << vertical.key_count() << ">\n";
  out << "Times=<" << slice.rearrange_time() << ", " << slice.build_time() << ">\n\n";
  out << "Main permutation: \n" << vertical << '\n';
  return out;
}

std::ostream& operator<<(std::ostream& out, Slice::axis_t axis) {
  switch (axis) {
    case Slice::HOR:
      return out << "HOR";
    case Slice::VER:
      return out << "VER";
    case Slice::ANY:
      return out << "ANY";
  }
  // Reached only by a value outside the enumeration, as each named axis returns above.
  return out << "BAD";
}

}  // namespace KVOLAP
