// The pivot grid's own window messages: its message table (focus passed to
// the data area, the cursor over sizing edges and buttons, the dialog code,
// hover checks, the part of the grid title items may paint in, colour and
// font changes, menu keys), its window's styles, where background erasing
// goes, the repainting of the right- and bottom-aligned parts when the size
// changes, the re-layout after WM_SIZE and when the window is made, and the
// scroll bars' input.
#include <algorithm>

#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/foundation/symbol_bitmap.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/menu_keys.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/controls/cursor.h"
#include "platform/controls/messages.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

void TZervaGrid::WndProc(TMessage& m) {
  // At design time the drag message goes straight to the message table,
  // past the title drag handling.
  if (m.Msg == CM_DRAG && ComponentState().Contains(csDesigning)) {
    Dispatch(m);
    return;
  }
  TWRefControl::WndProc(m);
}

// Cases that return have dealt with the message themselves; those that break do their share first
// and then go on to the inherited dispatch at the bottom.
void TZervaGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      WMEraseBkgnd(m);
      return;
    case WM_WINDOWPOSCHANGED:
      // Runs before the inherited handling, because it compares the new size with Width() and
      // Height(), which still hold the old one.
      WMWindowPosChanged(m);
      break;
    case WM_SIZE:
      // Here the inherited handling comes first, so that the layout is worked out for the new
      // size.
      TWRefControl::Dispatch(m);
      UpdateLayout(false);
      update_scrollers_on_size();
      return;
    case WM_SETFOCUS:
      if (IsControlShowing(data_area_)) {
        ::SetFocus(data_area_->Handle());
        m.Result = 0;
        return;
      }
      break;
    case WM_SETCURSOR:
      WMSetCursor(m);
      return;
    case WM_NCHITTEST:
      Zervautils::refresh_child_hover(this);
      break;
    case WM_GETDLGCODE:
      m.Result = 0x11;  // arrows, and 0x10 as the grid always asked
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      WMScroll(m);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      TakeFocus();
      break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
      if (m.LParam == reinterpret_cast<LPARAM>(this)) Zervautils::refresh_child_hover(this);
      break;
    case OCM_GETCLIENTRECT:
      if (auto* r = reinterpret_cast<TRect*>(m.LParam)) {
        // Answers in screen coordinates: from the grid's top left corner to the right edge of the
        // horizontal axis and the top of the data area.
        const TFrameRects& f = CalcFrames();
        const TPoint top_left = ClientToScreen(Point(0, 0));
        const TPoint bottom_right = ClientToScreen(Point(f[gfHorzAxis].Right, f[gfDataArea].Top));
        *r = TRect{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
        m.Result = 1;
      }
      return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED: {
      // The data area keeps its own colour, which the inherited handling
      // would replace by the grid's.
      const TColor unused = get_unused_data_area_color();
      TWRefControl::Dispatch(m);
      data_area_->SetColor(unused);
      UpdateLayout(true);
      return;
    }
    case CM_CURSORCHANGED:
      data_area_->SetCursor(Cursor());
      break;
    case CM_DESIGNHITTEST:
      m.Result = 0;
      return;
    case CN_KEYDOWN: {
      TWMKey key{m};
      m.Result = IsControlMenuKey(this, key) ? 1 : 0;
      return;
    }
    default:
      break;
  }
  TWRefControl::Dispatch(m);
}

void TZervaGrid::CreateParams(TCreateParams& params) {
  TWRefControl::CreateParams(params);
  // Assigned, not added, so redraw-on-resize class styles do not get through: a size change does
  // not repaint the whole window, and WMWindowPosChanged has to invalidate the parts that move.
  params.WindowClass.style = CS_DBLCLKS;
  params.Style |= WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
  params.ExStyle |= WS_EX_CONTROLPARENT;
  if (border_style_ == zbsSingle) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TZervaGrid::CreateWnd() {
  TWRefControl::CreateWnd();
  // The window has the scroll bar styles from CreateParams, but its own bars are hidden at once;
  // the grid scrolls by horz_bar_ and vert_bar_. This needs the handle, so it follows the
  // inherited call.
  ShowScrollBar(Handle(), SB_BOTH, false);
  UpdateAppearance();
}

void TZervaGrid::WMSetCursor(TMessage& m) {
  const HWND wnd = reinterpret_cast<HWND>(m.WParam);
  const bool own = wnd == Handle() && !ComponentState().Contains(csDesigning) && LOWORD(m.LParam) == HTCLIENT;
  const bool area = data_area_->HandleAllocated() && wnd == data_area_->Handle();
  if (!own && !area) {
    TWRefControl::Dispatch(m);
    return;
  }
  // The message carries no position, so the cursor's is fetched and turned into grid coordinates,
  // also when the message concerns the data area.
  TPoint pt;
  GetCursorPos(&pt);
  pt = ScreenToClient(pt);
  // While an edge is dragged the sizing cursor stays, wherever the mouse is.
  const TGridState state = mouse_state_ != 0 ? gsSizing : CalcGridState(pt);
  TCursor cursor = crDefault;
  bool chosen = false;
  if (state == gsSizing) {
    cursor = crHSplit;
    chosen = true;
  } else if (state == gsButton || state == gsScrollBack) {
    cursor = crHandPoint;
    chosen = true;
  } else {
    const TRect client = ClientRect();
    const TFrameRects& f = CalcFrames();
    const int footer = f[gfFooter] != kNoFrame ? f[gfFooter].Height() : 0;
    const int b = client.Bottom - footer;
    // Here b is the line above the footer. With a client bottom of 300, a footer of 20 and a bar
    // height of 16 the band runs from 262 to 280.
    const TRect bottom{client.Left, b - hbar_height_ - 2, client.Right, b};
    const TRect right{f[gfHorzAxis].Right, f[gfHorzAxis].Top, client.Right, b};
    if (bottom.Contains(pt) || right.Contains(pt)) {
      const TRect corner{f[gfHorzAxis].Right, b - hbar_height_ - 2, client.Right, b};
      cursor = !info_url_.empty() && corner.Contains(pt) ? crHandPoint : Cursor();
      chosen = true;
    }
  }
  if (!chosen) {
    TWRefControl::Dispatch(m);
    return;
  }
  ::SetCursor(CursorHandle(cursor));
  m.Result = 1;
}

void TZervaGrid::WMScroll(TMessage& m) {
  const bool single_column = m.Msg == WM_HSCROLL && get_axis(da_horizontal)->get_length() == 1;
  // A zero LParam means the window's own scroll message rather than one from a scroll bar control;
  // it is handed to the data area, except sideways when there is a single column.
  if (m.LParam == 0 && !single_column) data_area_->Perform(m.Msg, m.WParam, m.LParam);
  TWRefControl::Dispatch(m);
}

void TZervaGrid::ScrollScroll(TObject* sender, TScrollCode code, int& pos) {
  if (!get_view()->get_active()) return;
  data_area_->scroll_bar_scroll(sender == horz_bar_ ? da_horizontal : da_vertical, code, pos);
}

void TZervaGrid::WMWindowPosChanged(TMessage& m) {
  const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(m.LParam);
  if (wp == nullptr || (wp->flags & SWP_NOSIZE) || !HandleAllocated() || !frames_.is_actual()) return;
  const TFrameRects& f = frames_;
  const int w = wp->cx;
  const int h = wp->cy;
  const int edge = edge_;
  // Starts empty at the data area's lower right corner; each changed dimension stretches it, and
  // it is invalidated at the end only if it is no longer empty.
  TRect corner{f[gfDataArea].Right, f[gfDataArea].Bottom, f[gfDataArea].Right, f[gfDataArea].Bottom};
  const bool footer = f[gfFooter] != kNoFrame;
  if (w != Width()) {
    const TRect& f4 = f[gfHorzAxis];
    // Also true when the new width can no longer hold the axis and the bar. Then the repaint
    // starts at the axis' right edge, otherwise at the bar's new place: shrinking from 500 to 400
    // with a bar of 16, an edge of 1 and the axis ending at 300 starts at 380.
    const bool grows = w > Width() || w < hbar_height_ + edge + f4.Right + 1;
    const int from = (grows ? f4.Right : w - hbar_height_ - edge) - 3;
    InvalidateFrame(TRect{from, f4.Top, w, f4.Bottom + 1});
    // Taken from the smaller of the two widths, so that the old border is repainted too when the
    // grid grows.
    const TRect strip{std::min(w, Width()) - edge - 2, 0, w, h};
    InvalidateFrame(strip);
    if (f[gfTitle] != kNoFrame) {
      const TRect& t = f[gfTitle];
      const int left = title_->get_alignment() == taLeftJustify ? strip.Left - 4 : t.Left;
      InvalidateFrame(TRect{left, t.Top, w, t.Bottom - 2});
    }
    if (f[gfHeader] != kNoFrame) InvalidateFrame(TRect{f[gfHeader].Left, f[gfHeader].Top, w, f[gfHeader].Bottom - 2});
    if (footer) InvalidateFrame(TRect{f[gfFooter].Left, f[gfFooter].Top + 2, w, f[gfFooter].Bottom});
    corner.Left = strip.Left;
    corner.Right = strip.Right;
    corner.Bottom = h;
  }
  if (h != Height()) {
    const TRect& f2 = f[gfVertAxis];
    const int limit = footer ? f[gfFooter].Bottom : f2.Bottom + edge + vbar_width_ + 3;
    const bool grows = h > Height() || h < limit;
    const int from = (grows ? f2.Bottom : h - (edge + vbar_width_)) - 3;
    TRect strip{f2.Left, from, f2.Right + 2, h};
    if (footer) {
      strip.Right = std::max(strip.Right, f[gfFooter].Right);
      // A shrinking grid carries its footer up, so the strip begins no lower than the footer's old
      // top.
      if (h < Height()) strip.Top = std::min(strip.Top, f[gfFooter].Top);
    }
    InvalidateFrame(strip);
    corner.Top = strip.Top;
    corner.Bottom = strip.Bottom;
    corner.Right = w;
  }
  if (!corner.IsEmpty()) InvalidateFrame(corner);
}
