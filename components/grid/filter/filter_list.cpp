/*
 * Turns mouse, keyboard and typed characters into checks, selection and moves on the value store,
 * and draws the rows from it. Handlers work with shown positions and go through store_.value_of to
 * reach a value, since a mask can make the two differ. When the store reports a change, refresh
 * sets the item count, selects a default row and tells the panel. checked_count_ and
 * single_checked_ are caches in which -1 asks for a new look at the store, so code that changes
 * checks or order has to update or reset them.
 */
#include "components/grid/filter/filter_list.h"

#include <algorithm>
#include <utility>

#include "components/grid/filter/filter_draw.h"
#include "components/grid/filter/filter_edit.h"
#include "platform/classes/held.h"
#include "platform/controls/drag_manager.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/gdi_const.h"
#include "support/pvarn/utf8.h"

ZERVA_PUBLISHED(filter_list_t)

filter_list_t::filter_list_t(TDropDownFilterList* panel) : TCustomListBox(panel), panel_(panel) {
  SetStyle(lbVirtualOwnerDraw);
  SetBorderStyle(bsNone);
  SetParent(panel);
  SetAlign(alClient);
  // The store reports changes of mask, inversion and filter switch here. Inserting, moving or
  // clearing values does not call it, so those need an update bracket or a refresh of their own.
  store_.on_change = TClosure<void(int)>(this, &filter_list_t::refresh);
}

filter_list_t::~filter_list_t() = default;

namespace {

// The bytes of the UTF-8 sequence that lead begins (1 for any other byte).
size_t announced_length(unsigned char lead) {
  // 0xC0, 0xC1 and bytes from 0xF5 up begin no valid UTF-8 sequence, so they count as single
  // bytes.
  return lead >= 0xF0 && lead < 0xF5   ? 4
         : lead >= 0xE0 && lead < 0xF0 ? 3
         : lead >= 0xC2 && lead < 0xE0 ? 2
                                       : 1;
}

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

void filter_list_t::type_byte(unsigned char byte) {
  // A character comes one byte per message: the bytes that its first byte
  // announces are gathered before it is matched. A byte that cannot go on
  // with them leaves those gathered to stand alone.
  if (!typed_.empty() && !is_continuation(byte)) find_typed();
  typed_ += static_cast<char>(byte);
  // For example, 0xC3 announces two bytes and waits; 0xA9 then completes the character and starts
  // the search.
  if (typed_.size() >= announced_length(static_cast<unsigned char>(typed_[0]))) find_typed();
}

void filter_list_t::find_typed() {
  const AnsiString typed = std::exchange(typed_, AnsiString());
  // Each character in turn: a well-formed sequence, else one byte alone.
  for (size_t i = 0; i < typed.size();) {
    const size_t start = i;
    char32_t c;
    utf8::next(typed, i, c);
    // find_prefix throws when its start is not below the shown count, which 0 is not in an empty
    // list.
    if (store_.shown_count() == 0) continue;
    const int p = store_.find_prefix(typed.substr(start, i - start), 0);
    if (p >= 0) SetItemIndex(p);
  }
}

void filter_list_t::refresh(int) {
  if (update_lock_) return;
  // Showing the values calls code that may free this list (or its panel,
  // which owns it).
  const THeld<filter_list_t> self(this);
  if (HandleAllocated()) {
    const int shown = store_.shown_count();
    SetCount(shown);
    if (self && shown != 0) select_default();
  }
  if (self) panel_->filter_changed();
}

void filter_list_t::select_default() {
  if (!radio_mode_) {
    SetItemIndex(0);
    return;
  }
  // The chosen value may be hidden by the mask; its position is then -1 and row 0 is selected
  // instead. With no choice made, row 0 is selected only while a mask narrows the list.
  const int v = single_checked();
  if (v < 0) {
    SetItemIndex(store_.shows_index() ? 0 : -1);
    return;
  }
  const int p = store_.position_of(v);
  SetItemIndex(p < 0 ? 0 : p);
}

int filter_list_t::content_width() {
  checked_count_ = -1;
  checked_count();
  TCanvas* c = Canvas();
  c->SetFont(Font());
  int widest = 0;
  // Measures every value, shown or not, so the width does not depend on the mask. DrawItem starts
  // the text at ItemHeight() + 2, so the 5 leaves 3 pixels to its right.
  for (int v = 0; v < store_.value_count(); ++v) widest = std::max(widest, c->TextWidth(store_.value(v).text));
  return ItemHeight() + widest + 5;
}

void filter_list_t::set_check_raw(int value, bool b) {
  filter_value_t& v = store_.value(value);
  if (v.unchecked == !b) return;
  v.unchecked = !b;
  if (b) single_checked_ = value;
  // An unknown count must stay unknown: adding 1 to -1 would give 0, which looks like a valid
  // count.
  if (checked_count_ >= 0) checked_count_ += b ? 1 : -1;
}

void filter_list_t::set_check(int position, bool b) {
  const int v = store_.value_of(position);
  if (!store_.value(v).unchecked == b) return;
  if (!radio_mode_) {
    set_check_raw(v, b);
  } else {
    if (!b) return;  // a single choice cannot be cleared
    // Read before the new value is set, because set_check_raw overwrites single_checked_ and the
    // old choice could no longer be found.
    const int old = single_checked();
    if (old >= 0) {
      set_check_raw(old, false);
      // The old choice may be hidden by the mask, and then has no row to repaint.
      const int p = store_.position_of(old);
      if (p >= 0) repaint_position(p);
    }
    set_check_raw(v, true);
  }
  repaint_position(position);
}

// Changes shown values only; those the mask hides keep their checks. In radio mode clearing is
// refused and each check replaces the one before, so sel_check_all, running from the last row up,
// ends with row 0 chosen.
void filter_list_t::check_all(select_t what) {
  single_checked_ = -1;
  for (int p = store_.shown_count(); p-- > 0;) {
    bool b = what == sel_check_all;
    if (what == sel_invert) b = store_.value(store_.value_of(p)).unchecked;
    set_check(p, b);
  }
}

int filter_list_t::first_checked() const {
  for (int v = 0; v < static_cast<int>(store_.value_count()); ++v) {
    if (!store_.value(v).unchecked) return v;
  }
  return -1;
}

int filter_list_t::checked_count() {
  if (checked_count_ < 0) {
    int n = 0;
    for (int v = 0; v < store_.value_count(); ++v) n += store_.value(v).unchecked ? 0 : 1;
    checked_count_ = n;
  }
  return checked_count_;
}

int filter_list_t::single_checked() {
  // The count is asked first, so once it is cached a list with nothing checked costs no search.
  if (single_checked_ < 0 && checked_count() > 0) single_checked_ = first_checked();
  return single_checked_;
}

void filter_list_t::reset_caches() {
  checked_count_ = -1;
  single_checked_ = -1;
}

void filter_list_t::value_inserted(bool checked) {
  if (checked_count_ >= 0 && checked) ++checked_count_;
  // An insertion shifts the values after it, so the remembered index may now name another value.
  single_checked_ = -1;
}

void filter_list_t::move_item(int from, int to) {
  if (from == -1) from = ItemIndex();
  const int count = store_.shown_count();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  // The move is told to code that may free this list.
  const THeld<filter_list_t> self(this);
  // The panel is given value indexes, not positions: with values 2, 5 and 7 shown, moving row 0 to
  // row 2 passes 2 and 7.
  panel_->do_move(store_.value_of(from), store_.value_of(to));
  if (!self) return;
  SetItemIndex(to);
  Invalidate();
  single_checked_ = -1;
}

void filter_list_t::set_radio_mode(bool b) {
  radio_mode_ = b;
  single_checked_ = -1;
  Invalidate();
}

void filter_list_t::toggle(int position, bool bulk) {
  const bool checked = !store_.value(store_.value_of(position)).unchecked;
  if (bulk) {
    // Closing the bracket runs refresh, which tells the panel and puts the selection on the
    // default row.
    filter_list_t::update_t u(this);
    check_all(checked ? sel_uncheck_all : sel_check_all);
  } else {
    set_check(position, !checked);
  }
}

void filter_list_t::repaint_position(int position) {
  if (HandleAllocated()) {
    const TRect r = ItemRect(position);
    if (!r.IsEmpty()) Invalidate();
  }
}

TRect filter_list_t::ClientRect() const {
  TRect r = TCustomListBox::ClientRect();
  if (r.Bottom > 0) r.Bottom -= 1;  // the line under the list
  return r;
}

void filter_list_t::Paint() {
  TCustomListBox::Paint();
  TCanvas* c = Canvas();
  c->Pen()->SetColor(clBlack);
  // This is the pixel row that ClientRect leaves out: at height 100 the items end at y 98 and the
  // line lies at y 99.
  c->MoveTo(0, Height() - 1);
  c->LineTo(Width(), Height() - 1);
}

void filter_list_t::CreateWnd() {
  TCustomListBox::CreateWnd();
  // refresh cannot set the item count before there is a window handle, so it is run again once the
  // window exists.
  refresh(0);
}

void filter_list_t::DrawItem(int index, const TRect& rect, TOwnerDrawState) {
  TCanvas* c = Canvas();
  c->FillRect(rect);
  // While an update bracket is open the item count can lag behind the store, so a row may be asked
  // for that has no value.
  if (index < 0 || index >= store_.shown_count()) return;
  const filter_value_t& v = store_.value(store_.value_of(index));
  const int h = ItemHeight();
  const TColor text_color = v.hidden ? clBtnShadow : c->Font()->Color();
  c->Font()->SetColor(text_color);
  TRect t = Rect(rect.Left + h + 2, rect.Top, rect.Right, rect.Bottom);
  c->Brush()->SetStyle(bsClear);
  draw_text(c, v.text.c_str(), v.text.Length(), 0, t);
  // With an item height of 16 and a row at 0, 0, the square spans 2 to 14 and the text starts at x
  // 18.
  TRect sq = InflateRect(Rect(rect.Left, rect.Top, rect.Left + h, rect.Bottom), -2, -2);
  if (!radio_mode_) {
    c->Pen()->SetColor(v.hidden ? clBtnShadow : Font()->Color());
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->Rectangle(sq);
    if (!v.unchecked) {
      // LineTo leaves out its end point. For a square from 2 to 14 the strokes run from 4, 4 to
      // 11, 11 and from 11, 4 to 4, 11, which makes the cross symmetrical.
      c->MoveTo(sq.Left + 2, sq.Top + 2);
      c->LineTo(sq.Right - 2, sq.Bottom - 2);
      c->MoveTo(sq.Right - 3, sq.Top + 2);
      c->LineTo(sq.Left + 1, sq.Bottom - 2);
    }
    return;
  }
  if (!check_font_) {
    check_font_ = std::make_unique<TFont>();
    check_font_->SetName("Windings");
    check_font_->SetCharset(SYMBOL_CHARSET);
  }
  TFont saved;
  // A copy of the row's font is put back at the end, so that later text is not drawn in the symbol
  // font.
  saved.Assign(c->Font());
  check_font_->SetHeight(sq.Height() + 2);
  check_font_->SetColor(text_color);
  c->SetFont(check_font_.get());
  const char symbol = static_cast<char>(v.unchecked ? 0xA1 : 0xA4);
  c->Brush()->SetStyle(bsClear);
  draw_text(c, &symbol, 1, FDT_CENTER | FDT_TOP, sq);
  c->SetFont(&saved);
}

void filter_list_t::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomListBox::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const int p = ItemAtPos({x, y}, true);
  // The inherited handler has already moved the selection; a click counts only if its row really
  // became the current one.
  if (p < 0 || p != ItemIndex()) return;
  const bool dbl = shift.Contains(ssDouble);
  const int h = ItemHeight();
  // With an item height of 16, a single click at x below 16 toggles the box. From x 17 on, a
  // double click toggles and a single click may start a drag; x 16 does nothing.
  if (!dbl && x < h) {
    toggle(p, shift.Contains(ssCtrl));
  } else if (dbl && x >= h + 1) {
    toggle(p, shift.Contains(ssCtrl));
  } else if (!dbl && x >= h + 1 && panel_->AllowChangeOrder()) {
    // The drag starts only after the mouse has moved 2 pixels, so a plain click stays a click.
    BeginDrag(false, 2);
  }
}

void filter_list_t::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  (void)source;
  (void)state;
  const int p = ItemAtPos({x, y}, true);
  accept = panel_->AllowChangeOrder() && p != ItemIndex();
}

void filter_list_t::DragDrop(TObject* source, int x, int y) {
  (void)source;
  int p = ItemAtPos({x, y}, true);
  // A drop below the last row counts as a drop on it: with 5 rows shown, p becomes 4. In an empty
  // list it stays -1, which move_item ignores.
  if (p < 0) p = store_.shown_count() - 1;
  move_item(-1, p);
}

void filter_list_t::KeyDown(uint16_t& key, TShiftState shift) {
  if (shift == TShiftState{}) {
    switch (key) {
      case VK_SPACE:
        if (ItemIndex() >= 0) toggle(ItemIndex(), false);
        key = 0;
        return;
      case VK_MULTIPLY:
      case VK_ADD:
      case VK_SUBTRACT: {
        filter_list_t::update_t u(this);
        check_all(key == VK_MULTIPLY ? sel_invert : key == VK_ADD ? sel_check_all : sel_uncheck_all);
        key = 0;
        return;
      }
      default:
        break;
    }
  }
  if (shift == TShiftState{ssCtrl} && (key == VK_UP || key == VK_DOWN)) {
    if (panel_->AllowChangeOrder() && ItemIndex() >= 0) {
      move_item(-1, ItemIndex() + (key == VK_UP ? -1 : 1));
    }
    // The key is consumed even when the target row is out of range, so the selection does not move
    // instead. No member is touched here, as move_item may have freed the list; key belongs to the
    // caller.
    key = 0;
    return;
  }
  if (panel_->HandleChildKeyDown(key, shift)) {
    key = 0;
    return;
  }
  TCustomListBox::KeyDown(key, shift);
}

void filter_list_t::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CHAR: {
      const auto code = static_cast<unsigned char>(Message.WParam);
      // Space and control codes go to the inherited handler; Space has already toggled the row in
      // KeyDown.
      if (code > 32) {
        type_byte(code);
        Message.Result = 1;
        return;
      }
      break;
    }
    case WM_GETDLGCODE:
      // Asks for arrows, Tab and characters, which dialog navigation would otherwise take before
      // KeyDown sees them.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      return;
    case CN_KEYDOWN:
      // Zero means not consumed, so the key goes on as an ordinary WM_KEYDOWN and reaches KeyDown.
      Message.Result = 0;
      return;
    case WM_NCHITTEST:
      TCustomListBox::Dispatch(Message);
      Zervautils::refresh_child_hover(panel_);
      return;
    case WM_KILLFOCUS:
      TCustomListBox::Dispatch(Message);
      panel_->on_kill_focus(FindControl(TWMFocus{Message}.FocusedWnd()));
      return;
    default:
      break;
  }
  TCustomListBox::Dispatch(Message);
}
