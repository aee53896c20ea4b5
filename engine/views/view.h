// A view: the computed table of one slice (KVOLAP::View), and its cells
// (KVOLAP::View::Cell).
//
// Axis 0 lists the rows, axis 1 the columns; unswapped, axis 0 walks the
// slice's vertical permutation and axis 1 its horizontal one, each with at
// most its requested number of drill levels. View flags apply to both axes;
// dimension flags apply to the level of the axis that holds the dimension.
// A cell's point lies in the slice's cell permutation for the drill levels of
// its row and column, and every fact of the cell is evaluated there.
//
// A view is counted (the component holds it) and holds its slice; it owns its
// two axes and is a client of the slice, which tells it of every change.
// Main thread only.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "engine/views/dpoint.h"
#include "engine/views/rectangular.h"
#include "engine/views/slice.h"
#include "engine/views/view_axis.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class View : public Slice::Client, public Rectangular {
 public:
  // One cell of the table: the point at which its facts are evaluated.
  class Cell {
   public:
    // Throws 0x4000b "Cell coordinates (%d, %d) is out of range" unless
    // column < size of axis 1 and row < size of axis 0.
    Cell(View& view, int column, int row);

    // The fact's value at the cell; the not-available error value where no
    // record lies. Throws 0x40004 for a fact the slice's fact set does not
    // serve.
    double value(int fact) const;

    View* view;  // not counted
    DPoint point;
    int column;
    int row;
  };

  // Level limits are non-negative; INT_MAX shows every level.
  View(PTDirectSmartPtr<Slice> slice, int vertical_limit, int horizontal_limit);
  ~View() override;

  // Rebuilds both axes over the slice's new permutations; a filter change
  // (code 1) forgets the collapse states.
  void slice_changed(Slice& slice, int code) override;

  // Sets or clears the mask in the view flags and on both axes; answers the
  // new view flags.
  int set_flags(int mask, bool on);
  // The dimension's flag word; 0 for a number outside the slice's dimensions.
  int dim_flags(int dimension) const;
  // Sets or clears the mask in the dimension's word and on the axis level
  // that shows it; answers the new word (0 and no change outside the range).
  int set_dim_flags(int dimension, int mask, bool on);
  // Exchanges the axes and the level limits without rebuilding them;
  // answers the previous swapped state.
  bool swap_axes();
  // Sorts the other axis than `axis` by the fact's values along the member
  // of `axis` with these coordinates (by level; none: the grand total).
  // Fact -1 cancels the other axis's sorting. Throws 0x2000c for
  // coordinates that name no member with records, 0x2000d for a rank fact
  // whose sort point lies on the slice's root axis, 0x40004 for a fact the
  // slice's fact set does not serve, 0x4000a for an axis other than 0 and 1.
  // Repeating the current sort does nothing.
  void sort_by_fact(int axis, int fact, const simple_vector<int>& coordinates);

  // The point of the cell (column, row), as Cell finds it; it stays valid
  // until the next call or change of the view. Throws as Cell.
  const DPoint& cell_point(int column, int row);

  const PTDirectSmartPtr<Slice>& slice() const { return slice_; }
  ViewAxis& axis(int i) { return *axes_[i]; }
  const ViewAxis& axis(int i) const { return *axes_[i]; }
  bool swapped() const { return swapped_; }
  // The view flag word (axis_flags bits).
  int flags() const { return flags_; }
  int change_counter() const { return changes_; }
  int vertical_limit() const { return vertical_limit_; }
  int horizontal_limit() const { return horizontal_limit_; }

 private:
  // Whether axis i (0 or 1) shows the slice's vertical permutation.
  bool shows_vertical(int i) const { return (i == 0) != swapped_; }
  Permutation* permutation_of(int i) const;
  // The number of levels axis i shows over the slice's current arrangement.
  int shown_levels(int i) const;
  // Rebuilds axis t over its permutation; applies the dimension flags and
  // sorts it again when its sort survives the change.
  void rebuild_axis(int t, const std::vector<int>& old_other, int code);
  // Whether axis t's sort point still names a member of the other axis,
  // whose dimension list was `old_other`, and the sort is still allowed.
  bool sort_survives(int t, const std::vector<int>& old_other) const;
  // Sorts the axis other than `axis` (see sort_by_fact), without the checks.
  void apply_sort(int axis, const simple_vector<int>& coordinates, int fact);
  // The codes of an entry group of axis i indexed by dimension number (-1
  // where the group fixes none). The codes of the last groups asked per
  // axis are kept, so reading a row's cells finds the row's codes and those
  // of each column once.
  const int* group_codes(int i, const Group& group);

  // Where the cell path below an axis entry's group last led: the codes
  // taken and the groups reached, step by step from the entry's level. The
  // cells of one column in successive rows share a path's first steps and
  // often lie next to the previous cell's group. REQUIRES: 0 <= i <= 1.
  struct Walk {
    int* codes;
    int* groups;
    int& valid;  // the steps held
  };
  Walk walk_from(int i, const Group& start);
  // The group of the cell permutation p below `start` (a group of p) along
  // the chain codes in `merged` (by dimension number), as far as they fix
  // the chain; -1 where no group holds those codes. Answers the level too.
  Group descend(int i, const Group& start, const int* merged);
  // The point of the cell whose row entry is (l0, g0) and column entry
  // (l1, g1).
  DPoint find_point(int l0, int g0, int l1, int g1);

  // Per-axis caches of group_codes() and walk_from(): a group's entry stays
  // in the slot its level and number pick until another group needs the
  // slot; emptied by reset_caches() on every slice change.
  void reset_caches();
  static constexpr int kSlots = 16;
  static std::size_t slot_of(const Group& g) {
    return static_cast<std::size_t>((g.group + 7 * (g.level + 1)) & (kSlots - 1));
  }
  struct CodesCache {
    Group groups[kSlots] = {};  // an empty slot has no permutation
    std::vector<int> codes;     // kSlots rows of the cube's dimension count
  };
  struct WalkCache {
    Group starts[kSlots] = {};
    int valid[kSlots] = {};
    std::vector<int> codes, groups;  // kSlots rows of the cube's dimension count
  };

  // The last cell's entries of its row and column and its point. The facts
  // of one place are often read one after another, each through a cell of
  // its own; they find the point here. Emptied by reset_caches().
  struct LastCell {
    int row_level = -2, row_group = -1, column_level = -2, column_group = -1;  // -2: no cell yet
    bool swapped = false;
    DPoint point{Group{}};
  };

  PTDirectSmartPtr<Slice> slice_;
  int vertical_limit_;
  int horizontal_limit_;
  std::unique_ptr<ViewAxis> axes_[2];
  CodesCache codes_cache_[2];
  WalkCache walk_cache_[2];
  LastCell last_cell_;
  std::vector<int> dim_flags_;
  int flags_ = 0;
  int changes_ = 0;
  bool swapped_ = false;
};

// "<View: " rows 'x' columns " VDims=" n " HDims=" m '>' and a line end.
std::ostream& operator<<(std::ostream& out, const View& view);

}  // namespace KVOLAP
