// Pivoting the grid by dragging dimension titles: starting a title's drag,
// where a drop would land (another title, the horizontal header, the outside
// bar, or the left edge of the data area while no dimension is vertical),
// the slice's placement rules, the mark on the dragged title, the veto of
// OnMoveDimension and the move of the slice dimension.
#include "components/foundation/node_component.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/zerva_slice.h"

namespace {

TSliceDim* slice_dim_of(TDimFilterItem* item) {
  TSliceDim* sdim = item->dim()->get_parent_item();
  if (!sdim) TCubeField::bad_parent();
  return sdim;
}

}  // namespace

TDimFilterItem* TZervaGrid::get_drag_dim() const {
  return drag_object_ ? static_cast<TDimFilterItem*>(drag_object_->Control) : nullptr;
}

// Also ends the drag when the slice dimension has gone, so a caller that needs the title must
// fetch it beforehand, as can_permutate does.
TSliceDim* TZervaGrid::dragged_slice_dim() {
  TDimFilterItem* item = get_drag_dim();
  if (!item) return nullptr;
  // The title stays until the grid lays out again; its dimension tells.
  TSliceDim* sdim = item->dim()->get_parent_item();
  if (!sdim) item->EndDrag(false);
  return sdim;
}

bool TZervaGrid::do_dimtitle_mousedown(TViewDim* dim, TMouseButton button, TShiftState shift, int x, int y) {
  // Set equality: Shift or Ctrl held along with the left button makes this false, and no drag
  // starts.
  if (button != mbLeft || shift != TShiftState{ssLeft}) return false;
  TDimFilterItem* item = static_cast<TGridDim*>(dim)->get_control();
  const TPoint pt = ScreenToClient(item->ClientToScreen(Point(x, y)));
  if (CalcGridState(pt) == gsSizing || !allow_pivot_) return false;
  const TRect client = ClientRect();
  // Leaves out a strip along the right and bottom edges: with a client width of 400 and
  // hbar_height_ 17, x from 384 on starts no drag.
  if (pt.x >= client.Width() + 1 - hbar_height_ || pt.y >= client.Height() + 1 - vbar_width_) return false;
  item->SetControlState(item->ControlState() >> csLButtonDown);
  item->BeginDrag(false, 2);
  return true;
}

void TZervaGrid::start_permutate(TDimFilterItem* item, TDragObject*& drag_object) {
  retired_drag_.reset();
  drag_object_ = std::make_unique<TZervaDragObject>(item);
  drag_object = drag_object_.get();
}

void TZervaGrid::end_permutate(TDimFilterItem*) {
  // The drag object may still be on the call stack (it reports the end of
  // the drag): it is kept until the next drag or the grid's end.
  retired_drag_ = std::move(drag_object_);
  reset_dragging();
}

// Turns a mouse point into an axis, a position and a side of the target. Only the grid itself and
// a title are targets; anything else leaves the axis da_invisible and the answer false. Over the
// bare grid the position is -1, over a title it is that dimension's own.
bool TZervaGrid::get_move_position(TObject* target, TObject* source, int x, int y, move_pos_t& result) {
  TGridView* view = get_view();
  const bool valid = view->get_slice() && source && source == drag_object_.get() && get_drag_dim() && target;
  result = move_pos_t{da_invisible, 0, false, valid};
  if (!valid) return false;
  TDimAxis axis = da_invisible;
  if (target == this) {
    const TFrameRects& f = CalcFrames();
    TRect outside = f[gfOutsideBar];
    if (is_facts_list_visible()) outside.Left += facts_list_->Width() + 5;
    outside.Bottom -= 2;
    const bool horizontal_dims = view->get_horizontal_axis()->get_width() > 0;
    // Height of the strip at the top of the horizontal header that takes drops: a title's height
    // when there are horizontal dimensions, otherwise the first level of the horizontal axis, or 9
    // pixels when neither axis has any width.
    const int b = horizontal_dims                              ? get_element(veDimTitle)->get_height()
                  : view->get_vertical_axis()->get_width() > 0 ? get_axis(da_horizontal)->GetLevelSize(0)
                                                               : 9;
    TRect horizontal = f[gfHorzAxis];
    horizontal.Right = f[gfDataArea].Right;
    horizontal.Bottom = horizontal.Top + b;
    TRect vertical = f[gfDataArea];
    vertical.Left -= 5;
    vertical.Top = f[gfHorzAxis].Top + b;
    vertical.Right = 9;
    result.position = -1;
    const TPoint pt{x, y};
    if (f[gfHorzAxis] != kNoFrame && horizontal.Contains(pt))
      axis = da_horizontal;
    else if (f[gfOutsideBar] != kNoFrame && outside.Contains(pt))
      axis = allow_dim_outside_ ? da_outside : da_invisible;
    else if (f[gfDataArea] != kNoFrame && vertical.Contains(pt))
      axis = view->get_vertical_axis()->get_width() == 0 ? da_vertical : da_invisible;
  } else if (auto* item = dynamic_cast<TDimFilterItem*>(target)) {
    // A title whose slice dimension went is no place to land.
    TSliceDim* sdim = item->dim()->get_parent_item();
    if (!sdim) return false;
    axis = item->dim()->get_axis();
    result.position = sdim->get_position();
    // Compared with half the title's width: on a title 100 wide, x = 50 still means before it and
    // 51 after it.
    result.after = item->Width() / 2 < x;
  }
  // The axis so far is the one seen on screen; in a transposed view it is swapped to the slice's.
  if (view->get_transposed() && (axis == da_vertical || axis == da_horizontal)) axis = GetOppositeAxis(axis);
  result.axis = axis;
  return axis != da_invisible;
}

bool TZervaGrid::can_permutate(TObject* target, TObject* source, int x, int y) {
  move_pos_t pos{da_vertical, -1, false, true};
  bool allowed = false;
  TDimFilterItem* item = get_drag_dim();
  TSliceDim* sdim = dragged_slice_dim();
  if (get_view()->get_slice() && source && source == drag_object_.get() && sdim && target && target != item &&
      get_move_position(target, source, x, y, pos)) {
    sdim->CanMoveTo(pos.axis, pos.position, pos.after, pos);
    allowed = pos.allowed;
  } else {
    // get_move_position can fail with allowed still true, when the point lies on no axis, and
    // update_draging would then mark the title.
    pos.allowed = false;
  }
  update_draging(pos);
  return allowed;
}

// The title is read before EndDrag. can_permutate keeps its position to itself, so
// get_move_position runs a second time to fill pos here, and reset_dragging takes off the mark
// that can_permutate has just set.
void TZervaGrid::make_permutation(TObject* target, TObject* source, int x, int y) {
  TDimFilterItem* item = get_drag_dim();
  if (item) item->EndDrag(false);
  move_pos_t pos;
  if (!can_permutate(target, source, x, y) || !get_move_position(target, source, x, y, pos)) return;
  reset_dragging();
  slice_dim_of(item)->CanMoveTo(pos.axis, pos.position, pos.after, pos);
  Permute(item, pos.axis, pos.position, pos.after);
}

// Moves the title's slice dimension and tells whether it did. False means that OnMoveDimension
// refused or that the dimension was freed in the handler; an error of the move passes through.
bool TZervaGrid::Permute(TDimFilterItem* item, TDimAxis axis, int position, bool after) {
  TViewDim* dim = item->dim();
  TSliceDim* sdim = slice_dim_of(item);
  // Positions are counted as if the dragged dimension were already taken out. On one axis, moving
  // 0 to after 2 gives 2 - 1 + 1 = 2; moving 3 to after 1 skips the first step and gives 2.
  if (sdim->get_axis() == axis && sdim->get_position() < position) --position;
  if (after) ++position;
  bool allow = true;
  // The handler, and the code the move calls, may free the slice.
  const TGoingFlag sdim_going(sdim);
  if (OnMoveDimension) {
    // The handler gets the axis as seen on screen, so the slice's axis is swapped back for a
    // transposed view.
    const bool transposed = get_view()->get_transposed() && (axis == da_vertical || axis == da_horizontal);
    OnMoveDimension(this, dim, transposed ? GetOppositeAxis(axis) : axis, position, allow);
  }
  if (!allow || sdim_going.going()) return false;
  TSliceDims* dims = static_cast<TSliceDims*>(sdim->Collection());
  const TGoingFlag dims_going(dims);
  dims->BeginUpdate();
  try {
    sdim->MoveTo(axis, position);
  } catch (...) {
    // The error must not leave the collection in an open update, but a collection that is going is
    // not touched.
    if (!dims_going.going()) dims->EndUpdate();
    throw;
  }
  dims->EndUpdate();
  return true;
}

// Marks the dragged title while the drop is allowed and clears the other titles. Only a title
// whose mark changes is redrawn, as this runs on every DragOver of the grid's own drag.
void TZervaGrid::update_draging(const move_pos_t& pos) {
  TDimFilterItem* dragged = get_drag_dim();
  TGridDims* dims = get_view()->get_dims();
  for (int i = 0; i < dims->Count(); ++i) {
    TDimFilterItem* item = dims->Items(i)->control_if_any();
    if (!item) continue;
    const bool mark = item == dragged && pos.allowed;
    if (item->dragging == mark) continue;
    item->dragging = mark;
    item->Invalidate();
  }
}

// Does not ask which title is dragged, so it also works from end_permutate, where drag_object_ is
// already empty.
void TZervaGrid::reset_dragging() {
  TGridDims* dims = get_view()->get_dims();
  for (int i = 0; i < dims->Count(); ++i) {
    TDimFilterItem* item = dims->Items(i)->control_if_any();
    if (!item || !item->dragging) continue;
    item->dragging = false;
    item->Invalidate();
  }
}

// Drags from elsewhere, and the grid's own once its title is gone, go to the base class.
void TZervaGrid::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  if (source && source == drag_object_.get() && get_drag_dim())
    accept = can_permutate(this, source, x, y);
  else
    TWRefControl::DragOver(source, x, y, state, accept);
}

void TZervaGrid::DragDrop(TObject* source, int x, int y) {
  if (source && source == drag_object_.get() && get_drag_dim())
    make_permutation(this, source, x, y);
  else
    TWRefControl::DragDrop(source, x, y);
}
