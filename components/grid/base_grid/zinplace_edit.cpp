/*
 * Runs the edit window that lies over a grid's current cell and divides its input between the two.
 * UpdateContents pulls mask, text and limit from the grid, InternalMove and Hide place or remove
 * the window directly through SetWindowPos, and the key handlers offer keys to the grid or its
 * events before the edit acts on them. A key that has been used up is set to 0, and later steps
 * test for that. Without a grid the key handlers fall back to the inherited edit.
 */
#include "components/grid/base_grid/zinplace_edit.h"

#include "components/grid/base_grid/zcustom_grid.h"
#include "platform/controls/form.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

ZERVA_PUBLISHED(TZInplaceEdit)

inline constexpr uint32_t ES_MULTILINE = 0x0004;

TZInplaceEdit::TZInplaceEdit(TComponent* owner) : TCustomMaskEdit(owner) {
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
  SetAutoSelect(false);
}

void TZInplaceEdit::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style |= ES_MULTILINE;
}

bool TZInplaceEdit::EditCanModify() {
  return grid_ != nullptr && grid_->CanEditModify();
}

void TZInplaceEdit::UpdateContents() {
  if (grid_ == nullptr) return;
  loading_ = true;
  try {
    // The old text goes before the mask changes, so the new mask never meets the previous cell's
    // text.
    SetText("");
    SetEditMask(grid_->GetEditMask(grid_->Col(), grid_->Row()));
    SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    edit_limit_ = grid_->GetEditLimit();
    // A limit of 0 or below, such as -1, becomes a maximum length of 0, which the edit takes as no
    // limit.
    SetMaxLength(edit_limit_ > 0 ? edit_limit_ : 0);
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void TZInplaceEdit::Deselect() {
  SetSelStart(Text().Length());
}

void TZInplaceEdit::SetFocus() {
  if (HandleAllocated() && IsWindowVisible(Handle())) ::SetFocus(Handle());
}

void TZInplaceEdit::repaint_with_grid() {
  if (!HandleAllocated()) return;
  ValidateRect(Handle(), nullptr);
  ::InvalidateRect(Handle(), nullptr, TRUE);
  if (grid_ != nullptr && grid_->HandleAllocated()) {
    TRect r = BoundsRect();
    ValidateRect(grid_->Handle(), &r);
    ::InvalidateRect(grid_->Handle(), &r, FALSE);
  }
}

void TZInplaceEdit::BoundsChanged() {
  // An editor of 100 by 20 gets the text rectangle (2, 2, 98, 20). EM_SETRECTNP works only on
  // multiline edits, so this depends on the style added in CreateParams.
  TRect r = Rect(2, 2, Width() - 2, Height());
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  Perform(EM_SCROLLCARET);
}

void TZInplaceEdit::InternalMove(const TRect& rect, bool redraw) {
  if (rect.IsEmpty()) {
    Hide();
    return;
  }
  HWND h = Handle();
  // A window that was hidden needs painting whatever the caller asked, since SetWindowPos below
  // runs with SWP_NOREDRAW.
  redraw = redraw || !IsWindowVisible(h);
  // Runs before the move, while BoundsRect still gives the old place, so that the grid repaints
  // the area being uncovered.
  repaint_with_grid();
  SetWindowPos(h, nullptr, rect.Left, rect.Top, rect.Width(), rect.Height(),
               SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
  BoundsChanged();
  if (redraw) repaint_with_grid();
  if (grid_ != nullptr && grid_->Focused()) ::SetFocus(h);
}

void TZInplaceEdit::Hide() {
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  repaint_with_grid();
  // Read before the window is hidden, because it decides whether the grid gets the focus back.
  bool had_focus = Focused();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
  if (had_focus && grid_ != nullptr && grid_->HandleAllocated()) ::SetFocus(grid_->Handle());
}

// Needs grid_ to be set; KeyDown has already returned when it is null. The key is cleared whatever
// the grid did with it, so the edit does not act on it too.
void TZInplaceEdit::send_to_grid(uint16_t& key, TShiftState shift) {
  grid_->KeyDown(key, shift);
  key = 0;
}

void TZInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (grid_ == nullptr) {
    inherited::KeyDown(key, shift);
    return;
  }
  bool always = grid_->Options().Contains(goAlwaysShowEditor);
  bool ctrl = shift.Contains(ssCtrl);
  int len = Text().Length();
  int start = SelStart(), end = SelStart() + SelLength();
  int caret = end;
  bool left_side = caret == 0 && start == 0 && (end == 0 || end == len);
  // With 5 characters this holds for a bare caret at 5 and for a full selection from 0 to 5, but
  // not for a selection from 2 to 5.
  bool right_side = caret == len && (start == 0 || end == start) && end == len;
  switch (key) {
    case VK_TAB:
      if (!shift.Contains(ssAlt)) send_to_grid(key, shift);
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      send_to_grid(key, shift);
      break;
    case VK_LEFT:
    case VK_HOME:
      if (always && (ctrl || left_side)) send_to_grid(key, shift);
      break;
    case VK_RIGHT:
    case VK_END:
      if (always && (ctrl || right_side)) send_to_grid(key, shift);
      break;
    case VK_INSERT:
      if (!shift.Contains(ssShift) && !ctrl && !shift.Contains(ssAlt))
        send_to_grid(key, shift);
      else if (shift == TShiftState{ssShift} && !EditCanModify())
        key = 0;
      break;
    case VK_DELETE:
      // Ctrl+Delete belongs to the grid. Other forms of Delete would change the text, so they are
      // dropped where the cell may not be modified.
      if (ctrl)
        send_to_grid(key, shift);
      else if (!EditCanModify())
        key = 0;
      break;
    case kKeyF2:
      // The grid's handler sees F2 first and may clear it. If F2 remains, the return below avoids
      // calling the handler a second time.
      if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, key, shift);
      if (key == kKeyF2) {
        Deselect();
        return;
      }
      break;
    default:
      break;
  }
  if (key != 0) {
    if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, key, shift);
    // Names TCustomEdit directly, so the mask edit's own key handling is passed over here, unlike
    // on the path without a grid.
    if (key != 0) TCustomEdit::KeyDown(key, shift);
  }
}

void TZInplaceEdit::KeyPress(char& key) {
  if (grid_ == nullptr) {
    inherited::KeyPress(key);
    return;
  }
  grid_->KeyPress(key);
  // The unsigned cast makes characters above 127 count as printable instead of negative.
  auto c = static_cast<unsigned char>(key);
  if (c >= 32 && !grid_->CanEditAcceptKey(key)) {
    key = 0;
    MessageBeep(0);
  }
  c = static_cast<unsigned char>(key);
  // Backspace, Ctrl+V, Ctrl+X and printable characters change the text and need permission. Ctrl+C
  // is 3 and passes, so copying works in a cell that cannot be modified.
  if ((c == 8 || c == 0x16 || c == 0x18 || c >= 32) && !EditCanModify()) key = 0;
  switch (key) {
    case '\r':
      if (SelStart() == 0 && SelLength() == Text().Length())
        Deselect();
      else
        SelectAll();
      key = 0;
      break;
    case '\t':
    case 27:
      key = 0;
      break;
    default:
      break;
  }
  if (key != 0) inherited::KeyPress(key);
}

void TZInplaceEdit::KeyUp(uint16_t& key, TShiftState shift) {
  if (grid_ != nullptr)
    grid_->KeyUp(key, shift);
  else
    inherited::KeyUp(key, shift);
}

void TZInplaceEdit::DblClick() {
  if (grid_ != nullptr) grid_->DblClick();
}

bool TZInplaceEdit::DoMouseWheel(TShiftState shift, int wheel_delta, TPoint mouse_pos) {
  return grid_ != nullptr && grid_->DoMouseWheel(shift, wheel_delta, mouse_pos);
}

void TZInplaceEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS: {
      // The grid stays its form's active control while its editor has the
      // focus: the editor's window does not tell the form of the editor.
      TCustomForm* form = GetParentForm(this);
      if (form != nullptr && grid_ != nullptr) {
        // The message goes on only if the form accepts the grid as its focused control. Calling
        // Dispatch skips the inherited WndProc and the form handling in it.
        if (form->SetFocusedControl(grid_)) Dispatch(m);
        return;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      // A press soon after the press on the grid that showed the editor
      // completes a double click.
      if (click_time_ != 0 && GetMessageTime() - click_time_ < GetDoubleClickTime())
        m.Msg = WM_LBUTTONDBLCLK;
      // The stored time serves one press only, so a third press is not turned into another double
      // click.
      click_time_ = 0;
      break;
    default:
      break;
  }
  inherited::WndProc(m);
}

void TZInplaceEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      // Also refuses edits that arrive as messages, such as from the context menu, and so never
      // pass through KeyPress.
      if (!EditCanModify()) return;
      break;
    case WM_GETDLGCODE:
      // The inherited call sets Result first; the Tab flag is then added to it, so that Tab
      // reaches KeyDown.
      inherited::Dispatch(m);
      if (grid_ != nullptr && grid_->Options().Contains(goTabs)) m.Result |= DLGC_WANTTAB;
      return;
    case CM_SHOWINGCHANGED:
      return;  // visibility follows the window only
    default:
      break;
  }
  inherited::Dispatch(m);
}
