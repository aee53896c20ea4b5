/*
 * Carries scroll data between callers and the window that owns a bar. The free functions turn a
 * request into a message: SB_CTL goes to the bar's own window, other bar numbers to a window with
 * bars on its edges, where TWindowScrollBars::Handle can answer. In both directions fMask selects
 * the fields, so a caller sets it before the call.
 */
#include "platform/controls/scroll_info.h"

#include <algorithm>

#include "platform/controls/window_system.h"

void MergeScrollInfo(SCROLLINFO& to, const SCROLLINFO& from) {
  if (from.fMask & SIF_RANGE) {
    to.nMin = from.nMin;
    to.nMax = std::max(from.nMin, from.nMax);
  }
  if (from.fMask & SIF_PAGE) to.nPage = from.nPage;
  if (from.fMask & SIF_POS) to.nPos = from.nPos;
  const int64_t page = to.nPage > 0 ? static_cast<int64_t>(to.nPage) - 1 : 0;
  // With range 0 to 100 and nPage 10, page is 9 and top is 91, so a position of 95 becomes 91. The
  // outer max keeps top from falling below nMin when the page exceeds the range, as std::clamp
  // needs ordered bounds.
  const int64_t top = std::max<int64_t>(to.nMin, static_cast<int64_t>(to.nMax) - page);
  to.nPos = static_cast<int>(std::clamp<int64_t>(to.nPos, to.nMin, top));
  to.nTrackPos = to.nPos;
}

void CopyScrollInfo(SCROLLINFO& into, const SCROLLINFO& from) {
  if (into.fMask & SIF_RANGE) {
    into.nMin = from.nMin;
    into.nMax = from.nMax;
  }
  if (into.fMask & SIF_PAGE) into.nPage = from.nPage;
  if (into.fMask & SIF_POS) into.nPos = from.nPos;
  if (into.fMask & SIF_TRACKPOS) into.nTrackPos = from.nTrackPos;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info) return 0;
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info));
  } else {
    SendMessage(hwnd, CM_SETWINDOWSCROLLINFO, static_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(info));
  }
  // Read back instead of returning info->nPos, because the receiver may have clamped it.
  return GetScrollPos(hwnd, bar);
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
  return SendMessage(hwnd, CM_GETWINDOWSCROLLINFO, static_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(info)) != 0;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  const int old = GetScrollPos(hwnd, bar);
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

bool TWindowScrollBars::Handle(TMessage& m) {
  if (m.Msg != CM_SETWINDOWSCROLLINFO && m.Msg != CM_GETWINDOWSCROLLINFO) return false;
  auto* info = reinterpret_cast<SCROLLINFO*>(m.LParam);
  const int bar = static_cast<int>(m.WParam);
  // A bad request still counts as handled, with Result FALSE; Bar would take SB_CTL or SB_BOTH for
  // the vertical bar.
  if (!info || (bar != SB_HORZ && bar != SB_VERT)) {
    m.Result = FALSE;
    return true;
  }
  if (m.Msg == CM_SETWINDOWSCROLLINFO)
    MergeScrollInfo(Bar(bar), *info);
  else
    CopyScrollInfo(*info, Bar(bar));
  m.Result = TRUE;
  return true;
}
