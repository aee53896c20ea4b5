// Mouse, keyboard and sizing in the pivot grid: presses from the grid, its
// data area and its title items resize fact columns and vertical titles
// (with XOR feedback lines), toggle header members and scroll an axis back;
// clicks become the grid's events; keys open the diagnostic window or end
// a resize; focus goes to the data area.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/view_cell.h"
#include "components/views/zerva_datapoint.h"
#include "platform/controls/cursor.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/messages.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_const.h"
#include "platform/graphics/gdi_object.h"

namespace {

bool key_held(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

// The mouse handlers store the position in grid coordinates, also for a press in a child. Click
// and DblClick get no coordinates and rely on this value, so it must be set before them.
void TZervaGrid::update_mouse_state(TControl* source, int x, int y, TShiftState shift) {
  last_mouse_pos_ = source == this || !source ? Point(x, y) : ScreenToClient(source->ClientToScreen(Point(x, y)));
  last_shift_ = shift;
}

// Returns true only when a resize began; MouseDown then leaves out the inherited handling. A
// double click or any other button ends a running resize instead.
bool TZervaGrid::mouse_down(TControl* source, TMouseButton button, TShiftState shift, int x, int y) {
  update_mouse_state(source, x, y, shift);
  if (shift.Contains(ssDouble) || shift.Contains(ssRight) || shift.Contains(ssMiddle) || button != mbLeft) {
    cancel_sizing();
    return false;
  }
  if (mouse_state_ != 0) return false;
  const TPoint pt = last_mouse_pos_;
  TGridAxisCellInfo info;
  switch (CalcGridState(pt, info)) {
    case gsSizing:
      start_sizing(pt);
      // Directs the following moves to the grid when the press came from a child.
      if (source != this) SetCaptureControl(this);
      return true;
    case gsButton: {
      if (source != this) break;
      const TViewAxisSection section = get_axis(info.axis)->GetViewSection(info.cell);
      if (key_held(VK_CONTROL)) {
        TViewDim* dim = get_view()->get_axis(info.axis)->get_dims(info.level);
        // With Ctrl the whole level follows the clicked section: it expands if that section is
        // collapsed at this level or above, otherwise it collapses. A collapsed section of level 1
        // clicked at level 1 expands the level; clicked at level 0 it collapses it.
        const bool collapse = !(section.get_collapsed() && section.get_drill_down_level() <= info.level);
        dim->Collapse(collapse, false);
      } else {
        section.collapse(info.level, 0);
      }
      break;
    }
    case gsScrollBack:
      if (source == this) ScrollAxis(info);
      break;
    case gsNone: {
      if (source != this || info_url_.empty()) break;
      const TRect corner{vert_bar_->Left(), horz_bar_->Top(), vert_bar_->Left() + vert_bar_->Width(),
                         horz_bar_->Top() + horz_bar_->Height()};
      if (corner.Contains(pt)) ShellExecuteA(nullptr, "open", info_url_.c_str(), nullptr, nullptr, 0);
      break;
    }
  }
  return false;
}

bool TZervaGrid::mouse_move(TControl* source, TShiftState shift, int x, int y) {
  update_mouse_state(source, x, y, shift);
  if (mouse_state_ != 1) return false;
  do_sizing(last_mouse_pos_.x);
  return true;
}

bool TZervaGrid::mouse_up(TControl* source, TMouseButton, TShiftState shift, int x, int y) {
  update_mouse_state(source, x, y, shift);
  return end_sizing();
}

void TZervaGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!mouse_down(this, button, shift, x, y)) TWRefControl::MouseDown(button, shift, x, y);
}

void TZervaGrid::MouseMove(TShiftState shift, int x, int y) {
  if (!mouse_move(this, shift, x, y)) TWRefControl::MouseMove(shift, x, y);
}

void TZervaGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!mouse_up(this, button, shift, x, y)) TWRefControl::MouseUp(button, shift, x, y);
}

// ---- sizing

bool TZervaGrid::find_sizing_item(const TPoint& pt, SizingInfo* info) {
  const TFrameRects& f = CalcFrames();
  const TRect client = ClientRect();
  const int limit = client.Right - hbar_height_;
  TGridView* view = get_view();
  if (f[gfVertAxis].Contains(pt)) {
    TRect zone = f[gfVertAxis];
    zone.Top = f[gfDataArea].Top - get_element(veDimTitle)->get_height() - 2;
    zone.Bottom = f[gfVertCells].Bottom;
    if (!zone.Contains(pt)) return false;
    const int levels = view->get_vertical_axis()->get_drill_down_level() + 1;
    for (int i = 0; i < levels; ++i) {
      auto* dim = static_cast<TGridDim*>(view->get_dims()->GetDim(da_vertical, i));
      TDimFilterItem* item = dim->get_control();
      const int d = item->Left() + item->Width();
      const bool beyond = d > limit;
      // An edge is caught within 1 pixel: 200 answers to 199 up to 201. One beyond the limit is
      // also caught within 3 pixels of the limit, so a title reaching out of view can still be
      // narrowed.
      if (std::abs(d - pt.x) >= 2 && !(beyond && std::abs(limit - pt.x) < 4)) continue;
      if (info) {
        info->dim = dim;
        info->fact = nullptr;
        info->start = item->Left();
        info->minimum = item->get_title_width(false);
        info->position = beyond ? pt.x : d;
      }
      return true;
    }
    return false;
  }
  TRect zone = f[gfDataCells];
  zone.Top = is_facts_heading_visible() ? f[gfFactsHeading].Top
                                        : f[gfHorzCells].Bottom - get_element(veDimValue)->get_height();
  if (!zone.Contains(pt)) return false;
  TGridAxis* h = get_axis(da_horizontal);
  const int length = h->get_length();
  int left = f[gfDataCells].Left;
  for (int cell = h->first_cell(); cell < length; ++cell) {
    const int c = grid_extent(int64_t{left} + h->GetCellSize(cell));
    // Edges are added up from the first visible cell, left to right, so the search can stop at the
    // first one past the mouse or the limit.
    if (c > std::min(limit, pt.x + 2)) break;
    if (pt.x - 2 < c && c < pt.x + 3) {
      if (info) {
        info->fact = GetFactAtNdx(cell);
        info->dim = nullptr;
        info->start = left;
        info->position = c;
      }
      return true;
    }
    left = c;
  }
  return false;
}

// Draws by inverting, so a second call with the same values removes the lines. Callers have to
// draw once before changing sizing_ and, if the resize goes on, once after; an odd call leaves
// lines on the screen.
void TZervaGrid::draw_sizing_feedback() {
  if (!HandleAllocated() || !data_area_) return;
  const int b0 = sizing_.position + sizing_.delta;
  // Below the minimum width the line stays at the minimum: with start 100 and minimum 40 a mouse
  // at 120 draws it at 140. From 3 pixels left of the start it follows the mouse again, and a
  // release there changes no width.
  const int b = b0 > sizing_.start - 3 && b0 < sizing_.start + sizing_.minimum ? sizing_.start + sizing_.minimum : b0;
  const int start_line = static_cast<int>(std::trunc(sizing_.start - 0.55));
  const int top = data_area_->Top();
  const int height = data_area_->Height();
  // A 50 % checkerboard of 8 x 8 pixels, rows padded to 16 bits.
  static const uint16_t rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pattern);
  HDC dc = GetDC(Handle());
  if (dc) {
    HGDIOBJ saved = SelectObject(dc, brush);
    PatBlt(dc, start_line, top, 1, height, PATINVERT);
    PatBlt(dc, b - 1, top, 3, height, PATINVERT);
    // The brush has to leave the context before it can be deleted.
    SelectObject(dc, saved);
    ReleaseDC(Handle(), dc);
  }
  DeleteObject(brush);
  DeleteObject(pattern);
}

void TZervaGrid::start_sizing(const TPoint& pt) {
  ::SetCursor(CursorHandle(crHSplit));
  mouse_state_ = 1;
  sizing_ = SizingInfo{};
  // If nothing is found here, sizing_ names neither fact nor dimension and end_sizing just
  // cancels.
  find_sizing_item(pt, &sizing_);
  draw_sizing_feedback();
}

void TZervaGrid::do_sizing(int x) {
  if (mouse_state_ != 1) return;
  // Removes the old lines while delta still has the value they were drawn with.
  draw_sizing_feedback();
  sizing_.delta = x - sizing_.position;
  draw_sizing_feedback();
}

bool TZervaGrid::cancel_sizing() {
  if (mouse_state_ != 1) return false;
  // Erases the lines, so it must come before sizing_ is reset.
  draw_sizing_feedback();
  sizing_ = SizingInfo{};
  mouse_state_ = 0;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  // Makes WMSetCursor choose the cursor anew, now that mouse_state_ no longer forces the sizing
  // one.
  if (HandleAllocated()) Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), 0x200001);
  return true;
}

bool TZervaGrid::end_sizing() {
  if (mouse_state_ != 1) return false;
  if (!sizing_.fact && !sizing_.dim) {
    cancel_sizing();
    return false;
  }
  // Copied because cancel_sizing, which removes the lines and the capture, also clears sizing_.
  const SizingInfo s = sizing_;
  cancel_sizing();
  // Position 200, start 100 and a move of 30 give a width of 130.
  int w = s.position + s.delta - s.start;
  // Released at or left of the start: the width stays as it was, but the release still counts as
  // used.
  if (w <= 0) return true;
  w = std::max(w, s.minimum);
  if (s.fact) {
    // The dragged extent includes the grid line, the fact's stored width does not.
    w -= get_line_width();
    if (w != s.fact->get_width()) {
      s.fact->set_estimated_width(0);
      s.fact->set_min_width(w);
      s.fact->set_width(w);
    }
  } else if (get_view()->get_slice()) {
    TDimFilterItem* item = s.dim->get_control();
    // A width set by the user goes before the title's own; comparing with it saves a new layout
    // when nothing changed.
    const int current = item->user_width() > 0 ? item->user_width() : item->get_title_width(true);
    if (current != w) {
      item->set_user_width(w);
      update_field_widths();
      LayoutChanged(0x3E);
    }
  }
  return true;
}

// ---- clicks

void TZervaGrid::Click() { do_click(false); }

void TZervaGrid::DblClick() { do_click(true); }

void TZervaGrid::do_click(bool dbl) {
  if (update_count_ > 0 || view_chain_updating()) return;
  if (CalcGridState(last_mouse_pos_) != gsNone) return;
  const TGridArea area(this, last_mouse_pos_);
  switch (area.kind()) {
    case gakDimCell: {
      const TDimValueEvent& event = dbl ? OnDimValueDblClick : OnDimValueClick;
      // A view closed since the grid was laid out (by code the press called)
      // has no members to tell of.
      if (!event || !get_view()->get_active()) return;
      TGridAxis* axis = area.get_axis();
      const TViewAxisSection section = axis->GetViewSection(area.column());
      const int n = section.get_datapoint().get_cardinality();
      // Rows below the section's last member count as that member: with 2 members, row 3 is passed
      // as 1.
      event(this, section, std::min(area.row(), n - 1));
      return;
    }
    case gakFactTitle: {
      const TFactHeadingEvent& event = dbl ? OnFactHeadingDblClick : OnFactHeadingClick;
      if (event) event(this, area.get_fact(), area.column());
      return;
    }
    default:
      if (dbl)
        TWRefControl::DblClick();
      else
        TWRefControl::Click();
  }
}

// Returns true only when a handler was called; an update in progress, no handler or invalid
// coordinates give false.
bool TZervaGrid::do_datacell_click(int col, int row, bool dbl) {
  if (update_count_ > 0 || view_chain_updating()) return false;
  const TFactCellEvent& event = dbl ? OnFactCellDblClick : OnFactCellClick;
  if (!event) return false;
  const TGridCell cell(this, col, row);
  if (!cell.IsValidCoordinates()) return false;
  event(this, cell);
  return true;
}

void TZervaGrid::do_dimtitle_click(TViewDim* dim, bool dbl) {
  const TDimTitleEvent& event = dbl ? OnDimTitleDblClick : OnDimTitleClick;
  if (event) event(this, dim);
}

// ---- keys and focus

void TZervaGrid::KeyDown(uint16_t& key, TShiftState shift) {
  KeyDownHandler(this, key, shift);
  TWRefControl::KeyDown(key, shift);
}

void TZervaGrid::KeyDownHandler(TObject* source, uint16_t& key, TShiftState shift) {
  if (get_view()->get_active() && key_held(VK_MENU) && key_held(VK_LWIN) && key == VK_F12) {
    ShowStatistic();
  } else if ((source == this || source == data_area_) && key == VK_ESCAPE) {
    cancel_sizing();
  }
  // Keys of the data area raise the grid's event here; the grid's own go on to the inherited
  // KeyDown instead, so this line leaves them out.
  if (source == data_area_ && OnKeyDown) OnKeyDown(this, key, shift);
}

void TZervaGrid::TakeFocus() {
  if (!IsControlShowing(this) || ComponentState().Contains(csDesigning)) return;
  // Leaves the focus alone when the data area has it, prefers the data area when that is showing,
  // and otherwise takes it for the grid itself.
  if (data_area_->Focused()) return;
  if (IsControlShowing(data_area_))
    data_area_->SetFocus();
  else if (!Focused())
    SetFocus();
}

void TZervaGrid::DoEnter() {
  TWRefControl::DoEnter();
  if (IsControlShowing(data_area_)) data_area_->SetFocus();
}
