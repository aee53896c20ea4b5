/*
 * A scroll bar control that keeps its range, page and position in its own fields and mirrors them
 * to its window. SetParams and SetPageSize check new values, store them and pass them on through
 * send_info; Dispatch merges incoming scroll information into info_, which Paint draws from.
 * Scroll notifications go through DoScroll, which works out the new position, calls OnScroll and
 * then sets it.
 */
#include "platform/controls/scroll_bar.h"

#include <algorithm>

#include "platform/controls/control_paint.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/exception.h"

ZERVA_PUBLISHED(TScrollBar,
                Property("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal),
                Property("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100),
                Property("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0),
                Property("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0),
                Property("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0),
                Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1),
                Property("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1),
                Property("OnChange", &TScrollBar::OnChange),
                Property("OnScroll", &TScrollBar::OnScroll))

namespace {
constexpr const char* SScrollBarRange = "Scroll bar property out of range";
}

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 121, 17);
}

void TScrollBar::SetKind(TScrollBarKind value) {
  if (value == kind_) return;
  kind_ = value;
  // Turning the bar swaps its sides, so 121 by 17 becomes 17 by 121. During loading the bounds are
  // left as they are.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  // The direction is a window style set in CreateParams, so an existing window has to be made
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBar::send_info(UINT mask) {
  // Without a window the fields alone hold the values; CreateWnd sends them all once there is one.
  if (!HandleAllocated()) return;
  SCROLLINFO info;
  info.fMask = mask;
  info.nMin = min_;
  info.nMax = max_;
  info.nPage = static_cast<UINT>(page_size_);
  info.nPos = position_;
  SetScrollInfo(Handle(), SB_CTL, &info, TRUE);
}

// Both checks come before any assignment, so a throw leaves the bar unchanged. A position outside
// the range is clamped, not refused. All fields are stored before Change runs, so OnChange sees
// the new values together.
void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min) throw EInvalidOperation(SScrollBarRange);
  if (page_size_ > 0 && static_cast<int64_t>(max) - min + 1 < page_size_) throw EInvalidOperation(SScrollBarRange);
  position = std::clamp(position, min, max);
  const bool range_changed = min != min_ || max != max_;
  const bool moved = position != position_;
  min_ = min;
  max_ = max;
  position_ = position;
  if (range_changed) send_info(SIF_RANGE);
  if (moved) {
    send_info(SIF_POS);
    Change();
  }
}

void TScrollBar::SetPageSize(int value) {
  if (value == page_size_) return;
  // The page may cover the whole range, counting both ends: 0..100 allows up to 101. The sum is
  // 64-bit because max_ - min_ can overflow an int.
  if (value < 0 || static_cast<int64_t>(max_) - min_ + 1 < value) throw EInvalidOperation(SScrollBarRange);
  page_size_ = value;
  send_info(SIF_PAGE);
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::CreateParams(TCreateParams& params) {
  // The inherited call comes first, as the lines below adjust what it filled in.
  TCustomControl::CreateParams(params);
  params.WinClassName = "SCROLLBAR";
  params.Style |= kind_ == sbVertical ? 1u : 0u;  // SBS_VERT
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TScrollBar::CreateWnd() {
  TCustomControl::CreateWnd();
  send_info(SIF_ALL);
}

void TScrollBar::Scroll(TScrollCode code, int pos) {
  int new_pos = pos;
  DoScroll(code, new_pos);
}

// pos matters on entry only for scPosition and scTrack; the other codes start from position_. It
// leaves clamped to the range, so a line up at min_ stays there. OnScroll runs while position_
// still has its old value.
void TScrollBar::DoScroll(TScrollCode code, int& pos) {
  int target = position_;
  switch (code) {
    case scLineUp: target = position_ - small_change_; break;
    case scLineDown: target = position_ + small_change_; break;
    case scPageUp: target = position_ - large_change_; break;
    case scPageDown: target = position_ + large_change_; break;
    case scPosition:
    case scTrack: target = pos; break;
    case scTop: target = min_; break;
    case scBottom: target = max_; break;
    case scEndScroll: break;
  }
  pos = std::clamp(target, min_, max_);
  if (OnScroll) OnScroll(this, code, pos);
  SetPosition(pos);
}

void TScrollBar::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case SBM_SETSCROLLINFO:
      if (const auto* info = reinterpret_cast<const SCROLLINFO*>(m.LParam)) MergeScrollInfo(info_, *info);
      m.Result = info_.nPos;
      return;
    case SBM_GETSCROLLINFO:
      if (auto* info = reinterpret_cast<SCROLLINFO*>(m.LParam)) {
        CopyScrollInfo(*info, info_);
        m.Result = TRUE;
      }
      return;
    case SBM_GETPOS:
      m.Result = info_.nPos;
      return;
    case CN_HSCROLL:
    case CN_VSCROLL: {
      TWMScroll s{m};
      const int code = s.ScrollCode();
      // Codes outside this range are ignored, which keeps the cast to TScrollCode to the SB_
      // values it is meant for.
      if (code >= SB_LINEUP && code <= SB_ENDSCROLL) {
        int pos = s.Pos();
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) pos = info_.nTrackPos = s.Pos();
        DoScroll(static_cast<TScrollCode>(code), pos);
      }
      m.Result = 0;
      return;
    }
    default:
      TCustomControl::Dispatch(m);
  }
}

void TScrollBar::Paint() { control_paint::scroll_bar(Canvas(), ClientRect(), kind_ == sbVertical, info_, Enabled()); }
