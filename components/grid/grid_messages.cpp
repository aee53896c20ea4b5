// The pivot grid's own window messages: where background erasing goes, the
// repainting of the right- and bottom-aligned parts when the size changes,
// the re-layout after WM_SIZE and when the window is made, and the scroll
// bars' input.
#include <algorithm>

#include "components/grid/grid_axis.h"
#include "components/grid/grid_data_area.h"
#include "components/grid/grid_drag_object.h"
#include "components/grid/zerva_grid.h"
#include "platform/controls/messages.h"
#include "platform/controls/win_const.h"

// Erasing ends here without the base class. WM_WINDOWPOSCHANGED is examined first and then still
// falls through to the base class at the end.
void TZervaGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      WMEraseBkgnd(m);
      return;
    case WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(m);
      break;
    // The base class handles the new size first, so the layout and the scroll bars are updated
    // after it.
    case WM_SIZE:
      TWRefControl::Dispatch(m);
      UpdateLayout(false);
      update_scrollers_on_size();
      return;
    default:
      break;
  }
  TWRefControl::Dispatch(m);
}

void TZervaGrid::CreateWnd() {
  TWRefControl::CreateWnd();
  UpdateAppearance();
}

// Any sender other than horz_bar_ counts as the vertical bar. An inactive view ignores scrolling.
void TZervaGrid::ScrollScroll(TObject* sender, TScrollCode code, int& pos) {
  if (!get_view()->get_active()) return;
  data_area_->scroll_bar_scroll(sender == horz_bar_ ? da_horizontal : da_vertical, code, pos);
}

// Compares the coming size with Width() and Height(), so it has to run before those take the new
// values. Stale frames hold -1 everywhere and would give useless strips, hence the is_actual()
// test.
void TZervaGrid::WMWindowPosChanged(TMessage& m) {
  const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(m.LParam);
  if (wp == nullptr || (wp->flags & SWP_NOSIZE) || !HandleAllocated() || !frames_.is_actual()) return;
  const TFrameRects& f = frames_;
  const int w = wp->cx;
  const int h = wp->cy;
  const int edge = edge_;
  TRect corner{f[gfDataArea].Right, f[gfDataArea].Bottom, f[gfDataArea].Right, f[gfDataArea].Bottom};
  const bool footer = f[gfFooter] != kNoFrame;
  if (w != Width()) {
    const TRect& f4 = f[gfHorzAxis];
    // Shrinking into the axis counts as growing: with Right 100, hbar_height_ 16 and edge 2,
    // widths below 119 start at 97, while a shrink to 150 starts at 129.
    const bool grows = w > Width() || w < hbar_height_ + edge + f4.Right + 1;
    const int from = (grows ? f4.Right : w - hbar_height_ - edge) - 3;
    InvalidateFrame(TRect{from, f4.Top, w, f4.Bottom + 1});
    // Starts from the smaller width: going from 300 to 250 with edge 2 repaints from 246.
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
      if (h < Height()) strip.Top = std::min(strip.Top, f[gfFooter].Top);
    }
    InvalidateFrame(strip);
    corner.Top = strip.Top;
    corner.Bottom = strip.Bottom;
    corner.Right = w;
  }
  // By now corner has been stretched to the changed strips, so a change of both sizes repaints
  // where they meet.
  if (!corner.IsEmpty()) InvalidateFrame(corner);
}
