/*
 * Draws and scrolls a list of equal-height rows and tracks one selected row, with a check-box
 * variant that keeps a state and an enabled flag per row. Row count and text come from items_, or
 * for a virtual list from count_ and OnData. Changes to either source reach ItemsChanged(), which
 * drops a selection past the end, refreshes the scroll bar and repaints. Hit-testing, painting and
 * scrolling share the geometry of ItemsRect() and VisibleRows(). Mouse, keys and LB_ messages move
 * the selection through SetItemIndex() and the first row through SetTopIndex().
 */
#include "platform/controls/list_box.h"

#include <algorithm>

#include "platform/controls/control_paint.h"
#include "platform/graphics/gdi.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TCustomListBox)
ZERVA_PUBLISHED(TListBox,
                Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle),
                Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight),
                Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems),
                Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false),
                Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard),
                Property("OnDrawItem", &TCustomListBox::OnDrawItem),
                Property("OnData", &TCustomListBox::OnData))
ZERVA_PUBLISHED(TCheckListBox,
                Property("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false),
                Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle),
                Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight),
                Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems),
                Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false),
                Property("OnClickCheck", &TCheckListBox::OnClickCheck))

namespace {
constexpr int kBarWidth = 17;
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), items_(new TStringList) {
  items_->OnChange = TNotifyEvent(this, &TCustomListBox::items_changed);
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

// Detached first, so that a change reported while the strings are torn down cannot call into a
// list box that is being destroyed.
TCustomListBox::~TCustomListBox() { items_->OnChange = TNotifyEvent(); }

void TCustomListBox::items_changed(TObject*) { ItemsChanged(); }

void TCustomListBox::ItemsChanged() {
  if (item_index_ >= Count()) item_index_ = -1;
  UpdateScroll();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  style_ = value;
  // The style can switch the source of Count(), so the selection and scroll range must be checked
  // against the new count.
  ItemsChanged();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  // Styles other than bsSingle become bsNone. The border takes 2 pixels on each side, which can
  // change the number of visible rows, hence the scroll update.
  border_style_ = value == bsSingle ? bsSingle : bsNone;
  UpdateScroll();
  Invalidate();
}

int TCustomListBox::Count() const { return Virtual() ? count_ : items_->Count(); }

void TCustomListBox::SetCount(int value) {
  // Ignored unless the list is virtual, since otherwise the strings determine the count. Negative
  // values become 0.
  if (!Virtual()) return;
  count_ = std::max(0, value);
  ItemsChanged();
}

void TCustomListBox::Clear() {
  if (Virtual()) SetCount(0);
  items_->Clear();
  item_index_ = -1;
  top_index_ = 0;
  ItemsChanged();
}

// Accepts -1 for no selection; other values out of range leave the selection as it was. Does not
// call Click(), which the mouse and key handlers do themselves.
void TCustomListBox::SetItemIndex(int value) {
  if (value < -1 || value >= Count() || value == item_index_) return;
  item_index_ = value;
  if (value >= 0) {
    if (value < top_index_) SetTopIndex(value);
    else if (value >= top_index_ + VisibleRows()) SetTopIndex(value - VisibleRows() + 1);
  }
  Invalidate();
}

void TCustomListBox::SetTopIndex(int value) {
  // The last page stays full: 20 rows with 5 visible allow a top index of at most 15. A list that
  // fits entirely stays at 0.
  const int top = std::clamp(value, 0, std::max(0, Count() - VisibleRows()));
  if (top == top_index_) return;
  top_index_ = top;
  UpdateScroll();
  Invalidate();
}

void TCustomListBox::SetItemHeight(int value) {
  // Heights must stay above zero because VisibleRows() and ItemAtPos() divide by the height.
  if (value <= 0) return;
  item_height_ = value;
  ItemsChanged();
}

TRect TCustomListBox::ItemsRect() const {
  TRect r = ClientRect();
  if (border_style_ == bsSingle) r = InflateRect(r, -2, -2);
  if (scroll_visible()) r.Right -= kBarWidth;
  return r;
}

// Repeats the border arithmetic instead of calling ItemsRect(), which asks scroll_visible() and so
// would come back here without end. Counts whole rows and answers at least 1: a 97-pixel client
// height with a border and 16-pixel rows gives 93 / 16 = 5.
int TCustomListBox::VisibleRows() const {
  TRect r = ClientRect();
  if (border_style_ == bsSingle) r = InflateRect(r, -2, -2);
  return std::max(1, r.Height() / item_height_);
}

bool TCustomListBox::scroll_visible() const { return Count() > VisibleRows(); }

// An index out of range gives an empty rectangle. A valid row that is scrolled away still gets its
// position, above or below the visible area: with top index 3 and height 16, row 1 starts 32
// pixels above the first visible row.
TRect TCustomListBox::ItemRect(int index) const {
  if (index < 0 || index >= Count()) return TRect();
  const TRect r = ItemsRect();
  const int y = r.Top + (index - top_index_) * item_height_;
  return Rect(r.Left, y, r.Right, y + item_height_);
}

// Points on the border or scroll bar give -1. Below the last row the answer is -1 if existing is
// set, else Count(), the place after the end.
int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
  const TRect r = ItemsRect();
  if (!r.Contains(p)) return -1;
  const int index = top_index_ + (p.y - r.Top) / item_height_;
  if (index < Count()) return index;
  return existing ? -1 : Count();
}

AnsiString TCustomListBox::ItemText(int index) {
  if (index < 0 || index >= Count()) return AnsiString();
  if (Virtual()) {
    AnsiString data;
    if (OnData) OnData(this, index, data);
    return data;
  }
  return items_->Strings(index);
}

void TCustomListBox::UpdateScroll() {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  // With the last row as maximum and the visible rows as page, the furthest position is 19 - 5 + 1
  // = 15 for 20 rows, the same limit SetTopIndex() applies.
  info.nMax = std::max(0, Count() - 1);
  info.nPage = static_cast<UINT>(VisibleRows());
  info.nPos = top_index_;
  MergeScrollInfo(bars_.Bar(SB_VERT), info);
}

void TCustomListBox::Resize() {
  TCustomControl::Resize();
  // A taller list shows more rows, so the old top may now be too far down: for 20 rows, growing
  // from 5 to 8 visible lowers the limit from 15 to 12.
  top_index_ = std::clamp(top_index_, 0, std::max(0, Count() - VisibleRows()));
  UpdateScroll();
}

// A handler replaces the default drawing entirely. Otherwise the row is filled with the brush that
// Paint() has set for its state, and DT_NOPREFIX makes an ampersand show as itself.
void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas* c = Canvas();
  c->FillRect(rect);
  control_paint::text(c, Rect(rect.Left + TextIndent(), rect.Top, rect.Right, rect.Bottom), ItemText(index),
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, Enabled());
}

void TCustomListBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  if (border_style_ == bsSingle)
    control_paint::sunken_box(c, r, Color());
  else {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  const TRect items = ItemsRect();
  if (scroll_visible())
    control_paint::scroll_bar(c, Rect(items.Right, items.Top, items.Right + kBarWidth, items.Bottom), true,
                              bars_.Bar(SB_VERT), Enabled());
  const TRect clip = c->ClipRect();
  // One row beyond the full ones, to cover a partly visible row at the bottom.
  const int last = std::min(Count(), top_index_ + VisibleRows() + 1);
  for (int i = top_index_; i < last; ++i) {
    const TRect ir = ItemRect(i);
    // Skips rows outside the area to repaint, which also saves calling OnDrawItem or OnData for
    // them.
    if (ir.Bottom <= std::max(clip.Top, items.Top) || ir.Top >= std::min(clip.Bottom, items.Bottom)) continue;
    TOwnerDrawState state;
    if (i == item_index_) state << odSelected;
    if (i == item_index_ && Focused()) state << odFocused;
    if (!Enabled()) state << odDisabled;
    // Font and brush are set again for each row, because a selected row changes the colours and a
    // draw handler may change more.
    c->SetFont(Font());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : Color());
    if (state.Contains(odSelected)) c->Font()->SetColor(clHighlightText);
    // The clip keeps a row or its draw handler off the border and scroll bar; restoring the
    // context removes it before the next row.
    const int saved = SaveDC(c->Handle());
    IntersectClipRect(c->Handle(), items.Left, items.Top, items.Right, items.Bottom);
    DrawItem(i, ir, state);
    RestoreDC(c->Handle(), saved);
    if (state.Contains(odFocused)) c->DrawFocusRect(ir);
  }
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    const int index = ItemAtPos({x, y}, true);
    if (index >= 0 && index != item_index_) {
      SetItemIndex(index);
      Click();
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::KeyDown(uint16_t& key, TShiftState shift) {
  // The inherited handler comes first; if it sets key to 0, the switch below falls to default and
  // the list does not move.
  TCustomControl::KeyDown(key, shift);
  const int count = Count();
  if (count == 0) return;
  int target = item_index_;
  // A page is one row less than is visible, so one row stays in view as context, but at least 1.
  const int page = std::max(1, VisibleRows() - 1);
  switch (key) {
    // With nothing selected, Up picks the first row; Down also reaches it, as -1 + 1 = 0.
    case VK_UP: target = item_index_ < 0 ? 0 : item_index_ - 1; break;
    case VK_DOWN: target = item_index_ + 1; break;
    case VK_PRIOR: target = item_index_ - page; break;
    case VK_NEXT: target = item_index_ + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return;
  }
  // Marks the key as used even when the selection is already at the end and cannot move.
  key = 0;
  target = std::clamp(target, 0, count - 1);
  if (target == item_index_) return;
  SetItemIndex(target);
  Click();
}

void TCustomListBox::Dispatch(TMessage& m) {
  if (bars_.Handle(m)) {
    // The bar already holds the new position; SetTopIndex() brings the rows to it.
    if (m.Msg == CM_SETWINDOWSCROLLINFO) SetTopIndex(bars_.Bar(SB_VERT).nPos);
    return;
  }
  switch (m.Msg) {
    case LB_GETCOUNT: m.Result = Count(); return;
    case LB_SETCOUNT: SetCount(static_cast<int>(m.WParam)); m.Result = 0; return;
    case LB_GETCURSEL: m.Result = item_index_; return;
    // The cast through intptr_t keeps -1 intact, which clears the selection. The result is the
    // selection in force afterwards, so a refused index answers with the old one.
    case LB_SETCURSEL: SetItemIndex(static_cast<int>(static_cast<intptr_t>(m.WParam))); m.Result = item_index_; return;
    case LB_GETTOPINDEX: m.Result = top_index_; return;
    case LB_SETTOPINDEX: SetTopIndex(static_cast<int>(m.WParam)); return;
    case LB_GETITEMHEIGHT: m.Result = item_height_; return;
    case LB_SETITEMHEIGHT: SetItemHeight(static_cast<int>(LOWORD(static_cast<uintptr_t>(m.LParam)))); return;
    case LB_GETHORIZONTALEXTENT: m.Result = horizontal_extent_; return;
    case LB_SETHORIZONTALEXTENT: SetHorizontalExtent(static_cast<int>(m.WParam)); return;
    case LB_GETITEMRECT:
      if (auto* r = reinterpret_cast<TRect*>(m.LParam)) *r = ItemRect(static_cast<int>(m.WParam));
      m.Result = static_cast<int>(m.WParam) < Count() ? 1 : -1;
      return;
    case LB_ITEMFROMPOINT: {
      const int index = ItemAtPos(PointFromLParam(m.LParam), true);
      // Outside the rows the high word is 1 and the low word holds the last index: for 5 rows the
      // result is 0x10004.
      m.Result = index >= 0 ? index : MAKELPARAM(std::max(0, Count() - 1), 1);
      return;
    }
    case WM_VSCROLL:
    case CN_VSCROLL: {
      TWMScroll s{m};
      int top = top_index_;
      switch (s.ScrollCode()) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= VisibleRows(); break;
        case SB_PAGEDOWN: top += VisibleRows(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = s.Pos(); break;
        case SB_TOP: top = 0; break;
        // Past the end on purpose: SetTopIndex() limits this and the other steps to the valid
        // range.
        case SB_BOTTOM: top = Count(); break;
        default: break;
      }
      SetTopIndex(top);
      return;
    }
    // Asks dialog navigation to leave arrow keys and characters to the list.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(m);
      Invalidate();
      return;
    default:
      TCustomControl::Dispatch(m);
  }
}

// ---- TCheckListBox

void TCheckListBox::ItemsChanged() {
  // Sized before the inherited part runs, so the states match the new count by the time the list
  // repaints.
  states_.resize(static_cast<size_t>(Count()));
  TCustomListBox::ItemsChanged();
}

void TCheckListBox::check_index(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
}

int TCheckListBox::State(int index) const {
  check_index(index);
  // A row that states_ does not cover yet counts as unchecked; ItemEnabled() likewise takes it as
  // enabled.
  return static_cast<size_t>(index) < states_.size() ? states_[index].state : 0;
}

bool TCheckListBox::Checked(int index) const { return State(index) == 1; }

void TCheckListBox::SetState(int index, int value) {
  check_index(index);
  states_.resize(static_cast<size_t>(Count()));
  // States are 0 unchecked, 1 checked and 2 grayed; values outside are pulled to the nearest, so 5
  // becomes 2.
  states_[index].state = static_cast<uint8_t>(std::clamp(value, 0, 2));
  Invalidate();
}

void TCheckListBox::SetChecked(int index, bool value) { SetState(index, value ? 1 : 0); }

bool TCheckListBox::ItemEnabled(int index) const {
  check_index(index);
  return static_cast<size_t>(index) < states_.size() ? states_[index].enabled : true;
}

void TCheckListBox::SetItemEnabled(int index, bool value) {
  check_index(index);
  states_.resize(static_cast<size_t>(Count()));
  states_[index].enabled = value;
  Invalidate();
}

void TCheckListBox::toggle(int index) {
  // Tests the range itself, because State() and ItemEnabled() throw for a bad index and the space
  // key may arrive with nothing selected.
  if (index < 0 || index >= Count() || !ItemEnabled(index)) return;
  const int s = State(index);
  // With AllowGrayed the cycle is 0, 2, 1, 0; without it 0, 1, 0. A grayed row goes to checked in
  // both cases.
  SetState(index, s == 0 ? (allow_grayed_ ? 2 : 1) : s == 2 ? 1 : 0);
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Found before the inherited handler runs, since selecting a partly visible row scrolls the list
  // and the same point would then hit another row.
  const int index = ItemAtPos({x, y}, true);
  TCustomListBox::MouseDown(button, shift, x, y);
  if (button == mbLeft && index >= 0 && x - ItemsRect().Left < TextIndent()) toggle(index);
}

void TCheckListBox::KeyPress(char& key) {
  TCustomListBox::KeyPress(key);
  if (key == ' ') {
    toggle(ItemIndex());
    // Space is used up here, also when no row could be toggled.
    key = 0;
  }
}

void TCheckListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  TCanvas* c = Canvas();
  TCustomListBox::DrawItem(index, rect, state);
  const TColor brush = c->Brush()->Color();
  // Centres the 13-pixel box in the row: a height of 17 leaves (17 - 13) / 2 = 2 pixels above it.
  // The brush colour is put back afterwards, as the box is drawn on the same canvas.
  control_paint::check_box(c, rect.Left + 2, rect.Top + (rect.Height() - 13) / 2, State(index),
                           Enabled() && ItemEnabled(index));
  c->Brush()->SetColor(brush);
}
