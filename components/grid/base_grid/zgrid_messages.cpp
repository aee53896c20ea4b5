// TZCustomGrid: the window messages it handles itself (dialog codes,
// characters that start the editor, focus, cursor, scrolling, the selection
// timer, cancel mode, font and showing changes).
#include "components/grid/base_grid/zcustom_grid.h"
#include "components/grid/base_grid/zinplace_edit.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

void TZCustomGrid::set_cursor(TMessage& m) {
  TWMSetCursor sc{m};
  if (sc.HitTest() == HTCLIENT) {
    // A local copy, so that looking for a boundary under the mouse does not put the grid into a
    // sizing state. During a real sizing the test is skipped and the cursor stays, wherever the
    // mouse is.
    TZGridState state = grid_state_;
    if (state == gsNormal) {
      TZGridDrawInfo info;
      CalcDrawInfo(info);
      int index, pos, ofs;
      CalcSizingState(hit_test_.x, hit_test_.y, state, index, pos, ofs, info);
    }
    if (state == gsRowSizing || state == gsColSizing) {
      SetCurrentCursor(state == gsRowSizing ? crVSplit : crHSplit);
      m.Result = 1;
      return;
    }
  }
  inherited::Dispatch(m);
}

void TZCustomGrid::Dispatch(TMessage& m) {
  // The scroll bar helper is asked first, and a message it handles goes no further.
  if (bars_.Handle(m)) return;
  switch (m.Msg) {
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS;
      // Tab and character input are left to normal dialog handling when whole rows are selected.
      if (!options_.Contains(goRowSelect)) {
        if (options_.Contains(goTabs)) m.Result |= DLGC_WANTTAB;
        if (options_.Contains(goEditing)) m.Result |= DLGC_WANTCHARS;
      }
      return;
    case WM_CHAR: {
      auto ch = static_cast<unsigned char>(m.WParam & 0xFF);
      // Backspace and characters from 32 up open the editor and are passed on to it; other control
      // characters, such as Return and Escape, take the inherited path.
      if (options_.Contains(goEditing) && (ch == 8 || ch >= 32)) {
        ShowEditorChar(static_cast<char>(ch));
        return;
      }
      break;
    }
    case WM_COMMAND:
      // Each change the user types is stored in the cell at once. Changes made while the editor is
      // loading are left out, or loading a cell would write to it.
      if (HIWORD(m.WParam) == EN_CHANGE && inplace_edit_ != nullptr &&
          inplace_edit_->HandleAllocated() &&
          reinterpret_cast<HWND>(m.LParam) == inplace_edit_->Handle() && !inplace_edit_->Loading())
        UpdateText();
      break;
    case WM_KILLFOCUS: {
      inherited::Dispatch(m);
      InvalidateRect(Selection());
      HWND to = TWMFocus{m}.FocusedWnd();
      // Focus going to the grid's own editor must leave it on screen. Otherwise only its window is
      // hidden: editor_mode_ and the cell are kept, so UpdateEdit can show it again when focus
      // returns.
      if (inplace_edit_ != nullptr &&
          (!inplace_edit_->HandleAllocated() || to != inplace_edit_->Handle()))
        inplace_edit_->Hide();
      return;
    }
    case WM_SETFOCUS: {
      inherited::Dispatch(m);
      HWND from = TWMFocus{m}.FocusedWnd();
      // Focus coming back from the editor needs no repaint and no reload.
      if (inplace_edit_ == nullptr || !inplace_edit_->HandleAllocated() ||
          from != inplace_edit_->Handle()) {
        InvalidateRect(Selection());
        UpdateEdit();
      }
      return;
    }
    case WM_LBUTTONDOWN:
      // After the press, which may have shown the editor under the mouse.
      inherited::Dispatch(m);
      if (inplace_edit_ != nullptr) inplace_edit_->SetClickTime(GetMessageTime());
      return;
    case WM_NCHITTEST:
      // Kept in client coordinates for set_cursor, whose message carries no position.
      hit_test_ = ScreenToClient(TWMNCHitTest{m}.Pos());
      break;
    case WM_SETCURSOR:
      set_cursor(m);
      return;
    case WM_SIZE:
      inherited::Dispatch(m);
      UpdateScrollRange();
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      TWMScroll s{m};
      ModifyScrollBar(m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, s.ScrollCode(), s.Pos());
      m.Result = 0;
      return;
    }
    case WM_TIMER:
      if (m.WParam == kSelectionTimer) {
        on_timer();
        return;
      }
      break;
    case WM_CANCELMODE:
      cancel_mode();
      break;
    case CM_CANCELMODE:
      // The editor is told first; this is the one difference from WM_CANCELMODE above.
      if (inplace_edit_ != nullptr) inplace_edit_->Perform(CM_CANCELMODE, m.WParam, m.LParam);
      cancel_mode();
      break;
    case CM_FONTCHANGED:
      inherited::Dispatch(m);
      if (inplace_edit_ != nullptr) inplace_edit_->SetFont(Font());
      return;
    case CM_CTL3DCHANGED:
      inherited::Dispatch(m);
      RecreateWnd();
      return;
    case CM_DESIGNHITTEST: {
      TPoint p = PointFromLParam(m.LParam);
      TZGridDrawInfo info;
      CalcDrawInfo(info);
      TZGridState state;
      int index, pos, ofs;
      // The answer is 1 only over a boundary that can be sized. In the designer CalcSizingState
      // adds design_options_boost_ to the options.
      CalcSizingState(p.x, p.y, state, index, pos, ofs, info);
      m.Result = state != gsNormal ? 1 : 0;
      return;
    }
    case CM_WANTSPECIALKEY:
      // Return is claimed while editing is allowed, so that dialog handling does not take it.
      if (options_.Contains(goEditing) && LOWORD(m.WParam) == VK_RETURN) {
        m.Result = 1;
        return;
      }
      break;
    case CM_SHOWINGCHANGED:
      inherited::Dispatch(m);
      if (Showing()) UpdateScrollRange();
      return;
    default:
      break;
  }
  inherited::Dispatch(m);
}

void TZCustomGrid::DoExit() {
  inherited::DoExit();
  // Unlike the loss of focus above, leaving the control also clears editor_mode_ and writes the
  // text back, so the editor stays closed on return until it is asked for.
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
}
