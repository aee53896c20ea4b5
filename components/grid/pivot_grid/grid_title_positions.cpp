// Placement of the pivot grid's title items (outside bar, horizontal title
// row, above the row headers), of the facts list, and of the two scrollers
// that scroll titles which do not fit.
#include <algorithm>
#include <vector>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/dim_scroller.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/title_walk.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"

namespace {

// The slot of an axis in the points array of UpdateFieldPositions and UpdateDimPositions; the two
// must agree on this order.
int axis_index(TDimAxis axis) { return axis == da_vertical ? 0 : axis == da_horizontal ? 1 : 2; }

// Holds the title-position lock for a scope.
class TTitleLock {
 public:
  // A counter rather than a flag, so locks may nest. While it is above 0, OnScrollerDim ignores
  // clicks.
  explicit TTitleLock(int& lock) : lock_(lock) { ++lock_; }
  ~TTitleLock() { --lock_; }
  TTitleLock(const TTitleLock&) = delete;
  TTitleLock& operator=(const TTitleLock&) = delete;

 private:
  int& lock_;
};

}  // namespace

// Slot 0 is the outside bar, slot 1 serves any other axis. Without create the result may be null,
// so callers that only ask must test it.
dim_scroller_t* TZervaGrid::dim_scroller(TDimAxis axis, bool create) {
  dim_scroller_t*& scroller = dim_scrollers_[axis == da_outside ? 0 : 1];
  if (!scroller && create) {
    scroller = MakePart<dim_scroller_t>(this);
    scroller->OnClick = TUDClickEvent(this, &TZervaGrid::OnScrollerDim);
  }
  return scroller;
}

int TZervaGrid::dim_offset(TDimAxis axis) {
  dim_scroller_t* scroller = dim_scroller(axis, false);
  return scroller ? scroller->Position() : 0;
}

void TZervaGrid::OnScrollerDim(TObject*, TUDBtnType) {
  if (title_pos_lock_ == 0) UpdateFieldPositions();
}

// Works in two passes. The first places the titles as if nothing were scrolled, which gives the
// end of each row and so decides whether its scroller is needed. The second runs only when a
// scroller stands past 0, and moves the titles of that row.
void TZervaGrid::UpdateFieldPositions() {
  const TFrameRects& f = CalcFrames();
  // Where each row starts, indexed by axis_index. The row header titles stand one title height
  // above the data area.
  TPoint points[3] = {
      {f[gfVertAxis].Left, f[gfDataArea].Top - get_element(veDimTitle)->get_height()},
      {f[gfHorzAxis].Left, f[gfHorzAxis].Top},
      {f[gfOutsideBar].Left, f[gfOutsideBar].Top},
  };
  const bool list_visible = is_facts_list_visible();
  if (list_visible) {
    TitleWork(this, facts_list_, [&] {
      facts_list_->SetBounds(points[2].x, points[2].y, facts_list_->Width(), facts_list_->Height());
      facts_list_->ResetWidth();
      points[2].x = facts_list_->Width() + 5;
      facts_list_->Show();
    });
  } else if (facts_list_) {
    TitleWork(this, facts_list_, [&] {
      facts_list_->Hide();
      facts_list_->SetLeft(-1000);
    });
  }
  // Kept because UpdateDimPositions advances points to the end of each row, while the second pass
  // has to begin at the start again.
  const TPoint horz_start = points[1];
  const TPoint outside_start = points[2];
  UpdateDimPositions(points);
  {
    // Changing a scroller must not come back through OnScrollerDim and start this layout again
    // halfway through.
    TTitleLock lock(title_pos_lock_);
    UpdateDimScroller(da_outside, points[2].x);
    UpdateDimScroller(da_horizontal, points[1].x);
  }
  if (dim_offset(da_outside) == 0 && dim_offset(da_horizontal) == 0) return;
  int x[2] = {horz_start.x, list_visible && facts_list_ ? facts_list_->Width() + 5 : outside_start.x};
  const TDimAxis axes[2] = {da_horizontal, da_outside};
  for (int a = 0; a < 2; ++a) {
    if (!dim_scroller(axes[a], false)) continue;
    TGridDims* dims = get_view()->get_dims();
    ForEachTitle(this, AxisDims(dims, axes[a], dims->get_axis_current_width(axes[a])),
                 [&](TGridDim*, TDimFilterItem* item, size_t i) {
                   dim_scroller_t* scroller = dim_scroller(axes[a], false);
                   if (!scroller || !item->Visible()) return;
                   // With the scroller at 2, titles 0 and 1 are hidden and title 2 moves to the
                   // start of the row.
                   if (static_cast<int>(i) < scroller->Position()) {
                     item->Hide();
                   } else {
                     item->SetLeft(x[a]);
                     // Added in 64 bits, since very wide titles could carry an int sum past its
                     // range before grid_extent receives it.
                     x[a] = grid_extent(int64_t{x[a]} + item->Width());
                   }
                 });
  }
}

// Lays the titles of the three axes side by side and leaves in points the x where each row ends.
// With every dimension invisible, points stays as it came.
void TZervaGrid::UpdateDimPositions(TPoint points[3]) {
  bool all_invisible = true;
  std::vector<TGridDim*> invisible;
  for (TGridDim* dim : AllDims(get_view()->get_dims())) {
    if (dim->get_axis() == da_invisible)
      invisible.push_back(dim);
    else
      all_invisible = false;
  }
  ForEachTitle(this, invisible, [](TGridDim*, TDimFilterItem* item, size_t) {
    item->Hide();
    // Moved left by its own width, the title lies wholly outside the left edge.
    item->SetLeft(-item->Width());
  });
  if (all_invisible) return;
  // Read at each title: a title's work may call code that takes a dimension
  // off an axis, and the levels after it move up.
  const auto limit = [this](TDimAxis axis) {
    // The outside bar takes up to 127 titles, or none when dimensions may not be placed there. The
    // other axes take as many as they have levels on show.
    return axis == da_outside ? (allow_dim_outside_ ? 127 : 0) : get_axis(axis)->get_axis_width();
  };
  TGridAxis* v = get_axis(da_vertical);
  for (TDimAxis axis : {da_vertical, da_horizontal, da_outside}) {
    const int a = axis_index(axis);
    TGridDims* dims = get_view()->get_dims();
    ForEachTitle(this, AxisDims(dims, axis, dims->get_axis_current_width(axis)),
                 [&](TGridDim*, TDimFilterItem* item, size_t at) {
                   const int i = static_cast<int>(at);
                   // A title past the limit is hidden and does not advance the row, so it adds
                   // nothing to the end the scroller is judged by.
                   if (i >= limit(axis)) {
                     item->Hide();
                     return;
                   }
                   // A row header title takes the width of its level, to line up with the column
                   // of values below it. Other titles take the width they ask for.
                   const int w = axis == da_vertical ? v->GetLevelSize(i) : item->get_title_width(true);
                   item->SetBounds(points[a].x, points[a].y, w, item->Height());
                   points[a].x = grid_extent(int64_t{points[a].x} + w);
                   item->Show();
                 });
  }
}

// A scroller needs a row that passes its frame and at least two titles. With the frame ending at
// 300 and the row at 340, three titles get one, a single title does not. Otherwise the scroller is
// rewound and hidden.
void TZervaGrid::UpdateDimScroller(TDimAxis axis, int end) {
  const TRect& frame = CalcFrames()[axis == da_horizontal ? gfHorzAxis : gfOutsideBar];
  if (frame.Right < end && get_view()->get_dims()->get_axis_current_width(axis) >= 2)
    update_dim_scroller(axis, -1, 1, frame.Right, frame.Top);
  else
    update_dim_scroller(axis, 0, 0, -1, -1);
}

// Negative arguments mean "leave as it is": the position, the visibility, or the place when right
// or top is negative. The scroller is made only when it has to be shown.
void TZervaGrid::update_dim_scroller(TDimAxis axis, int position, int visible, int right, int top) {
  dim_scroller_t* scroller = dim_scroller(axis, visible > 0);
  if (!scroller) return;
  const int height = get_element(veDimTitle)->get_height();
  if (right >= 0 && top >= 0)
    scroller->SetBounds(right - scroller->Width(), top, scroller->Width(), height);
  else
    scroller->SetHeight(height);
  if (position >= 0) scroller->SetPosition(position);
  if (axis == da_outside) {
    TZervaSlice* slice = get_view()->get_slice();
    // The highest position is the index of the last title, so scrolling cannot hide them all: four
    // titles give 3, an empty bar or no slice gives 0.
    scroller->SetMax(std::max(0, slice ? slice->get_dims()->GetAxisWidth(da_outside) - 1 : 0));
  } else {
    scroller->SetMax(std::max(0, get_axis(axis)->get_width()));
  }
  if (visible >= 0) {
    scroller->SetVisible(visible > 0);
    if (visible == 0) scroller->SetLeft(-100);
  }
  // A hidden scroller cannot be scrolled back by the user, so titles hidden by its position would
  // stay lost. It is rewound under the lock, then one layout shows them again. That layout finds
  // position 0 here and does not recurse further.
  if (!scroller->Visible() && scroller->Position() != 0) {
    {
      TTitleLock lock(title_pos_lock_);
      scroller->SetPosition(0);
    }
    UpdateFieldPositions();
  }
}

// Decides about the scrollers from measured title widths alone, without moving titles. It passes
// -1 as position, so a scroller that remains keeps its place.
void TZervaGrid::update_scrollers_on_size() {
  const TFrameRects& f = CalcFrames();
  int outside_end = f[gfOutsideBar].Left + (is_facts_list_visible() ? facts_list_->Width() + 5 : 0);
  int horz_end = f[gfHorzAxis].Left;
  int outside_items = 0, horz_items = 0;
  const int drill = get_view()->get_horizontal_axis()->get_drill_down_level();
  std::vector<TGridDim*> horz, outside;
  for (TGridDim* dim : AllDims(get_view()->get_dims())) {
    TSliceDim* sd = dim->get_parent_item();
    const TDimAxis axis = dim->get_axis();
    // Levels deeper than the drill-down level show no title and must not count towards the width
    // of the row.
    if (axis == da_horizontal && sd && sd->get_position() <= drill)
      horz.push_back(dim);
    else if (axis == da_outside && allow_dim_outside_)
      outside.push_back(dim);
  }
  ForEachTitle(this, horz, [&](TGridDim*, TDimFilterItem* item, size_t) {
    horz_end = grid_extent(int64_t{horz_end} + item->get_title_width(true));
    ++horz_items;
  });
  ForEachTitle(this, outside, [&](TGridDim*, TDimFilterItem* item, size_t) {
    outside_end = grid_extent(int64_t{outside_end} + item->get_title_width(true));
    ++outside_items;
  });
  if (f[gfOutsideBar].Right < outside_end && outside_items > 1)
    update_dim_scroller(da_outside, -1, 1, f[gfOutsideBar].Right, f[gfOutsideBar].Top);
  else
    update_dim_scroller(da_outside, -1, 0, -1, -1);
  if (f[gfHorzAxis].Right < horz_end && horz_items > 1)
    update_dim_scroller(da_horizontal, -1, 1, f[gfHorzAxis].Right, f[gfHorzAxis].Top);
  else
    update_dim_scroller(da_horizontal, -1, 0, -1, -1);
}
