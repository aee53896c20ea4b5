// Scroll information of scroll-bar controls (SB_CTL) and of the scroll bars
// that windows carry on their edges (SB_HORZ, SB_VERT), under the Win32 names.
//
// SB_CTL goes to the scroll bar's window as SBM_SETSCROLLINFO /
// SBM_GETSCROLLINFO, so that a replaced WindowProc sees it. A window's own
// bars are kept by the control that draws them (TWindowScrollBars, below),
// which answers CM_SETWINDOWSCROLLINFO / CM_GETWINDOWSCROLLINFO; a window
// without bars answers FALSE to GetScrollInfo. Main thread only.
#pragma once

#include "platform/controls/win_const.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/win32.h"

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Scroll request codes of WM_HSCROLL / WM_VSCROLL.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;

// WParam: SB_HORZ or SB_VERT; LParam: the SCROLLINFO*; Result: TRUE when
// the window has such a bar.
inline constexpr UINT CM_SETWINDOWSCROLLINFO = CM_BASE + 200;
inline constexpr UINT CM_GETWINDOWSCROLLINFO = CM_BASE + 201;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

// Sets the fields fMask names (the position is kept inside the range);
// answers the position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// Fills the fields info->fMask names; FALSE when there is no such bar.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int GetScrollPos(HWND hwnd, int bar);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);

// Applies the fields of from that from.fMask names to to, keeping nPos
// within [nMin, nMax - max(nPage - 1, 0)].
void MergeScrollInfo(SCROLLINFO& to, const SCROLLINFO& from);
// Copies the fields into.fMask names from from.
void CopyScrollInfo(SCROLLINFO& into, const SCROLLINFO& from);

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// The two edge scroll bars of a control that scrolls its content; the
// control calls Handle from its Dispatch.
class TWindowScrollBars {
 public:
  SCROLLINFO& Bar(int bar) { return bar == SB_HORZ ? horz_ : vert_; }
  // True when m was a scroll-info message (answered).
  bool Handle(TMessage& m);

 private:
  SCROLLINFO horz_;
  SCROLLINFO vert_;
};
