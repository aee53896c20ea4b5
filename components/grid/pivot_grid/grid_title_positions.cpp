// Placement of the pivot grid's title items (outside bar, horizontal title
// row, above the row headers), of the facts list, and of the two scrollers
// that scroll titles which do not fit.
#include <algorithm>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/dim_scroller.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"

namespace {

int axis_index(TDimAxis axis) { return axis == da_vertical ? 0 : axis == da_horizontal ? 1 : 2; }

// Holds the title-position lock for a scope.
class TTitleLock {
 public:
  explicit TTitleLock(int& lock) : lock_(lock) { ++lock_; }
  ~TTitleLock() { --lock_; }
  TTitleLock(const TTitleLock&) = delete;
  TTitleLock& operator=(const TTitleLock&) = delete;

 private:
  int& lock_;
};

}  // namespace

dim_scroller_t* TZervaGrid::dim_scroller(TDimAxis axis, bool create) {
  dim_scroller_t*& scroller = dim_scrollers_[axis == da_outside ? 0 : 1];
  if (!scroller && create) {
    scroller = new dim_scroller_t(this);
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

void TZervaGrid::UpdateFieldPositions() {
  const TFrameRects& f = CalcFrames();
  TPoint points[3] = {
      {f[gfVertAxis].Left, f[gfDataArea].Top - get_element(veDimTitle)->get_height()},
      {f[gfHorzAxis].Left, f[gfHorzAxis].Top},
      {f[gfOutsideBar].Left, f[gfOutsideBar].Top},
  };
  const bool list_visible = is_facts_list_visible();
  if (list_visible) {
    facts_list_->SetBounds(points[2].x, points[2].y, facts_list_->Width(), facts_list_->Height());
    facts_list_->ResetWidth();
    points[2].x = facts_list_->Width() + 5;
    facts_list_->Show();
  } else if (facts_list_) {
    facts_list_->Hide();
    facts_list_->SetLeft(-1000);
  }
  const TPoint horz_start = points[1];
  const TPoint outside_start = points[2];
  UpdateDimPositions(points);
  {
    TTitleLock lock(title_pos_lock_);
    UpdateDimScroller(da_outside, points[2].x);
    UpdateDimScroller(da_horizontal, points[1].x);
  }
  if (dim_offset(da_outside) == 0 && dim_offset(da_horizontal) == 0) return;
  int x[2] = {horz_start.x, list_visible ? facts_list_->Width() + 5 : outside_start.x};
  TGridDims* dims = get_view()->get_dims();
  const TDimAxis axes[2] = {da_horizontal, da_outside};
  for (int a = 0; a < 2; ++a) {
    dim_scroller_t* scroller = dim_scroller(axes[a], false);
    if (!scroller) continue;
    const int width = dims->get_axis_current_width(axes[a]);
    for (int i = 0; i < width; ++i) {
      TDimFilterItem* item = static_cast<TGridDim*>(dims->GetDim(axes[a], i))->get_control();
      if (!item->Visible()) continue;
      if (i < scroller->Position()) {
        item->Hide();
      } else {
        item->SetLeft(x[a]);
        x[a] = grid_extent(int64_t{x[a]} + item->Width());
      }
    }
  }
}

void TZervaGrid::UpdateDimPositions(TPoint points[3]) {
  TGridView* view = get_view();
  TGridDims* dims = view->get_dims();
  bool all_invisible = true;
  for (int i = 0; i < dims->Count(); ++i) {
    TGridDim* dim = dims->Items(i);
    if (dim->get_axis() == da_invisible) {
      TDimFilterItem* item = dim->get_control();
      item->Hide();
      item->SetLeft(-item->Width());
    } else {
      all_invisible = false;
    }
  }
  if (all_invisible) return;
  const int limits[3] = {get_axis(da_vertical)->get_axis_width(), get_axis(da_horizontal)->get_axis_width(),
                         allow_dim_outside_ ? 127 : 0};
  TGridAxis* v = get_axis(da_vertical);
  for (TDimAxis axis : {da_vertical, da_horizontal, da_outside}) {
    const int a = axis_index(axis);
    const int width = dims->get_axis_current_width(axis);
    for (int i = 0; i < width; ++i) {
      TDimFilterItem* item = static_cast<TGridDim*>(dims->GetDim(axis, i))->get_control();
      if (i >= limits[a]) {
        item->Hide();
        continue;
      }
      // Measuring and placing it call code that may free it.
      const TGoingFlag item_going(item);
      const int w = axis == da_vertical ? v->GetLevelSize(i) : item->get_title_width(true);
      if (!item_going.going()) item->SetBounds(points[a].x, points[a].y, w, item->Height());
      points[a].x = grid_extent(int64_t{points[a].x} + w);
      if (!item_going.going()) item->Show();
    }
  }
}

void TZervaGrid::UpdateDimScroller(TDimAxis axis, int end) {
  const TRect& frame = CalcFrames()[axis == da_horizontal ? gfHorzAxis : gfOutsideBar];
  if (frame.Right < end && get_view()->get_dims()->get_axis_current_width(axis) >= 2)
    update_dim_scroller(axis, -1, 1, frame.Right, frame.Top);
  else
    update_dim_scroller(axis, 0, 0, -1, -1);
}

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
    scroller->SetMax(std::max(0, slice ? slice->get_dims()->GetAxisWidth(da_outside) - 1 : 0));
  } else {
    scroller->SetMax(std::max(0, get_axis(axis)->get_width()));
  }
  if (visible >= 0) {
    scroller->SetVisible(visible > 0);
    if (visible == 0) scroller->SetLeft(-100);
  }
  if (!scroller->Visible() && scroller->Position() != 0) {
    {
      TTitleLock lock(title_pos_lock_);
      scroller->SetPosition(0);
    }
    UpdateFieldPositions();
  }
}

void TZervaGrid::update_scrollers_on_size() {
  const TFrameRects& f = CalcFrames();
  int outside_end = f[gfOutsideBar].Left + (is_facts_list_visible() ? facts_list_->Width() + 5 : 0);
  int horz_end = f[gfHorzAxis].Left;
  int outside_items = 0, horz_items = 0;
  TGridView* view = get_view();
  TGridDims* dims = view->get_dims();
  const int drill = view->get_horizontal_axis()->get_drill_down_level();
  for (int i = 0; i < dims->Count(); ++i) {
    TGridDim* dim = dims->Items(i);
    TSliceDim* sd = dim->get_parent_item();
    const TDimAxis axis = dim->get_axis();
    if (axis == da_horizontal && sd && sd->get_position() <= drill) {
      horz_end = grid_extent(int64_t{horz_end} + dim->get_control()->get_title_width(true));
      ++horz_items;
    } else if (axis == da_outside && allow_dim_outside_) {
      outside_end = grid_extent(int64_t{outside_end} + dim->get_control()->get_title_width(true));
      ++outside_items;
    }
  }
  if (f[gfOutsideBar].Right < outside_end && outside_items > 1)
    update_dim_scroller(da_outside, -1, 1, f[gfOutsideBar].Right, f[gfOutsideBar].Top);
  else
    update_dim_scroller(da_outside, -1, 0, -1, -1);
  if (f[gfHorzAxis].Right < horz_end && horz_items > 1)
    update_dim_scroller(da_horizontal, -1, 1, f[gfHorzAxis].Right, f[gfHorzAxis].Top);
  else
    update_dim_scroller(da_horizontal, -1, 0, -1, -1);
}
