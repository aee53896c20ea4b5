/*
 * Joins an edit with a drop-down list and keeps the item index, the shown text and the list's
 * marked row in step. Arrow keys, typed letters and clicks in the list end in UserSelect, which
 * sets the item through SetItemIndex and then fires the events. SetItemIndex alone stays quiet,
 * for calls from code. While the list is open the arrows move only drop_index_, and Enter makes it
 * the selection.
 */
#include "platform/controls/combo_box.h"

#include <algorithm>

#include "platform/classes/held.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TCustomComboBox)
ZERVA_PUBLISHED(TComboBox,
                Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8),
                Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight),
                Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems),
                Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0),
                Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false),
                Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown),
                Property("Text", &TControl::Text, &TControl::SetText),
                Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1),
                Property("OnChange", &TCustomEdit::OnChange),
                Property("OnSelect", &TCustomComboBox::OnSelect),
                Property("OnDropDown", &TCustomComboBox::OnDropDown),
                Property("OnCloseUp", &TCustomComboBox::OnCloseUp))

namespace {
// Shared by Paint and the hit test in MouseDown, so the drawn button and the strip that reacts to
// clicks stay the same.
constexpr int kButtonWidth = 17;
}

// The open list: a top-level window below the box, owned by it.
class TComboListWindow : public TCustomControl {
 public:
  explicit TComboListWindow(TCustomComboBox* combo) : TCustomControl(combo), combo_(combo) {
    SetControlStyle(ControlStyle() >> csDoubleClicks);
    TWinControl::SetVisible(false);
  }

  void Open() {
    // An empty list still opens one row high.
    const int rows = std::max(1, std::min(combo_->drop_down_count_, combo_->items_->Count()));
    const TPoint at = combo_->ClientToScreen({0, combo_->Height()});
    // The 2 extra pixels are the frame above and below the rows: 8 rows of 16 give a height of
    // 130.
    SetBounds(at.x, at.y, combo_->Width(), rows * combo_->item_height_ + 2);
    // Scrolls just far enough to show the marked item in the last row: with 20 items, 8 rows and
    // item 10 marked, top_ is 3. No mark (-1) gives -8, clamped to 0.
    top_ = std::clamp(combo_->drop_index_ - rows + 1, 0, std::max(0, combo_->items_->Count() - rows));
    Show();
    HandleNeeded();
    window_system::raise_window(Handle());
    Invalidate();
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_NOACTIVATE;  // a click in the list leaves the form active
  }

  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    TCustomControl::MouseUp(button, shift, x, y);
    // Takes off the top frame line before dividing: with top_ 3 and rows of 16, y 40 gives 39 / 16
    // = 2, so item 5.
    const int index = top_ + (y - 1) / combo_->item_height_;
    if (button != mbLeft || index < 0 || index >= combo_->items_->Count()) return;
    // Closing may free the box, and this list with it.
    const THeld<TCustomComboBox> combo(combo_);
    // Closing first means OnCloseUp comes before OnChange and OnSelect. That handler may change
    // the items, and UserSelect checks the index again.
    combo_->SetDroppedDown(false);
    if (combo) combo->UserSelect(index);
  }

  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clWindow);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(ClientRect());
    c->SetFont(combo_->Font());
    const int h = combo_->item_height_;
    for (int i = top_, y = 1; i < combo_->items_->Count() && y < ClientHeight() - 1; ++i, y += h) {
      const TRect r = Rect(1, y, ClientWidth() - 1, y + h);
      const bool marked = i == combo_->drop_index_;
      if (marked) {
        c->Brush()->SetColor(clHighlight);
        c->FillRect(r);
      }
      // Set for each row, because the marked row leaves its own colour in the canvas font.
      c->Font()->SetColor(marked ? clHighlightText : combo_->Font()->Color());
      control_paint::text(c, Rect(r.Left + 2, r.Top, r.Right, r.Bottom), combo_->items_->Strings(i),
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }

 private:
  TCustomComboBox* combo_;
  int top_ = 0;
};

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomEdit(owner), items_(new TStringList) {
  items_->OnChange = TNotifyEvent(this, &TCustomComboBox::items_changed);
  SetAutoSelect(true);
  SetBounds(0, 0, 145, 21);
}

// Unhooked first, so that the list can't call items_changed while the box is being destroyed.
TCustomComboBox::~TCustomComboBox() { items_->OnChange = TNotifyEvent(); }

void TCustomComboBox::items_changed(TObject*) {
  // The range check has to come first, as the next test reads the item at this index.
  if (item_index_ >= items_->Count()) item_index_ = -1;
  // Deleting or inserting may move the shown item: follow its text.
  if (item_index_ >= 0 && items_->Strings(item_index_) != Text()) item_index_ = items_->IndexOf(Text());
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  // Typed text can't stay in a fixed choice: it gives way to the selected item's text, or to
  // nothing when no item is selected.
  if (value == csDropDownList) show_item_text();
  Invalidate();
}

void TCustomComboBox::show_item_text() {
  // Change returns at once while this is set, so text put in from here fires no OnChange.
  quiet_ = true;
  const TUndoUnlessGone quieted(this, [this] { quiet_ = false; });
  SetText(item_index_ >= 0 ? items_->Strings(item_index_) : AnsiString());
}

void TCustomComboBox::SetItemIndex(int value) {
  if (value < -1 || value >= items_->Count()) value = -1;
  // Stored before show_item_text, which reads the index to find the text.
  item_index_ = value;
  // What hears of the new text may free the box.
  const THeld<TCustomComboBox> self(this);
  show_item_text();
  if (!self) return;
  SelectAll();
  Invalidate();
}

void TCustomComboBox::UserSelect(int index) {
  if (index < 0 || index >= items_->Count()) return;
  // Worked out before SetItemIndex overwrites both the index and the text. Choosing the same item
  // again skips OnChange but still fires OnSelect.
  const bool changed = index != item_index_ || Text() != items_->Strings(index);
  const THeld<TCustomComboBox> self(this);
  SetItemIndex(index);
  if (!self) return;
  if (changed) Change();
  if (OnSelect) OnSelect(this);
}

void TCustomComboBox::Change() {
  if (quiet_ || ComponentState().Contains(csLoading)) return;
  TCustomEdit::Change();
}

bool TCustomComboBox::AcceptEdit(const AnsiString& text) {
  if (style_ == csDropDownList) return false;
  // The index follows the typing: the item whose text matches, or -1 when none does.
  item_index_ = items_->IndexOf(text);
  return true;
}

void TCustomComboBox::SetDroppedDown(bool value) {
  // Lets callers close without asking first: losing the focus with the list already closed fires
  // no OnCloseUp.
  if (value == dropped_down_) return;
  // Runs before the list opens, so a handler can fill the items and Open will count them.
  if (value && OnDropDown) OnDropDown(this);
  // Set before the window shows or hides, so a nested call with the same value returns at the
  // check above.
  dropped_down_ = value;
  // The list's window may run handlers that free the box.
  const THeld<TCustomComboBox> self(this);
  if (value) {
    drop_index_ = item_index_;
    // Made on the first drop-down, then hidden and shown again.
    if (!list_) list_ = new TComboListWindow(this);
    list_->Open();
  } else if (list_) {
    list_->Hide();
  }
  if (!self) return;
  if (!value && OnCloseUp) OnCloseUp(this);
  Invalidate();
}

TCustomControl* TCustomComboBox::ListWindow() const { return list_; }

void TCustomComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  const int count = items_->Count();
  if ((key == VK_DOWN || key == VK_UP) && shift.Contains(ssAlt)) {
    SetDroppedDown(!dropped_down_);
    // A key set to 0 counts as used up.
    key = 0;
    return;
  }
  if (dropped_down_) {
    switch (key) {
      case VK_DOWN:
        drop_index_ = std::min(count - 1, drop_index_ + 1);
        if (list_) list_->Invalidate();
        break;
      case VK_UP:
        drop_index_ = std::max(0, drop_index_ - 1);
        if (list_) list_->Invalidate();
        break;
      case VK_RETURN: {
        // Copied before closing, whose handlers could open the list again and move the mark. If
        // nothing was marked this is -1, which UserSelect ignores.
        const int chosen = drop_index_;
        const THeld<TCustomComboBox> self(this);
        SetDroppedDown(false);
        if (!self) return;
        UserSelect(chosen);
        if (!self) return;
        break;
      }
      case VK_ESCAPE: {
        const THeld<TCustomComboBox> self(this);
        SetDroppedDown(false);
        if (!self) return;
        break;
      }
      default: TCustomEdit::KeyDown(key, shift); return;
    }
    key = 0;
    Invalidate();
    return;
  }
  // -2 stands for no move, since -1 can be a real target: Up from item 0 gives it, and the clamp
  // at the end turns it into 0.
  int target = -2;
  switch (key) {
    case VK_DOWN: target = item_index_ + 1; break;
    case VK_UP: target = item_index_ < 0 ? 0 : item_index_ - 1; break;
    case VK_HOME:
      // In an editable box Home and End go on to the edit instead.
      if (style_ == csDropDownList) target = 0;
      break;
    case VK_END:
      if (style_ == csDropDownList) target = count - 1;
      break;
    default: break;
  }
  if (target == -2 || count == 0) {
    TCustomEdit::KeyDown(key, shift);
    return;
  }
  key = 0;
  UserSelect(std::clamp(target, 0, count - 1));
}

void TCustomComboBox::KeyPress(char& key) {
  // The cast keeps characters above 127 from counting as negative. Control characters go to the
  // edit.
  if (style_ == csDropDownList && static_cast<unsigned char>(key) >= 32) {
    const int count = items_->Count();
    for (int step = 1; step <= count; ++step) {
      // Starts after the current item, wraps round and tries the current one last: with 4 items
      // and item 2 selected the order is 3, 0, 1, 2. From -1 it starts at item 0.
      const int i = (std::max(item_index_, -1) + step) % count;
      const AnsiString& s = items_->Strings(i);
      if (!s.empty() && AnsiUpperCase(s.substr(0, 1)) == AnsiUpperCase(AnsiString(1, key))) {
        UserSelect(i);
        break;
      }
    }
    // The character is used up even when no item starts with it.
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

void TCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The focus moving and the list's window run handlers that may free the
  // box.
  const THeld<TCustomComboBox> self(this);
  if (button == mbLeft && CanFocus() && !Focused()) SetFocus();
  if (!self) return;
  // A fixed choice opens from a click anywhere. An editable box needs the button strip: from x 126
  // at a client width of 145, which is where Paint puts the button's left edge.
  if (button == mbLeft && (style_ == csDropDownList || x >= ClientWidth() - kButtonWidth - 2))
    SetDroppedDown(!dropped_down_);
  if (self) TCustomEdit::MouseDown(button, shift, x, y);
}

void TCustomComboBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CB_GETCOUNT: m.Result = items_->Count(); return;
    case CB_GETCURSEL: m.Result = item_index_; return;
    // The cast through intptr_t brings back a negative index such as -1. The result is the index
    // really set, so one out of range answers -1.
    case CB_SETCURSEL: SetItemIndex(static_cast<int>(static_cast<intptr_t>(m.WParam))); m.Result = item_index_; return;
    case CB_SHOWDROPDOWN: SetDroppedDown(m.WParam != 0); m.Result = 1; return;
    case CB_GETDROPPEDSTATE: m.Result = dropped_down_; return;
    case WM_KILLFOCUS:
      SetDroppedDown(false);
      break;
    default: break;
  }
  TCustomEdit::Dispatch(m);
}

void TCustomComboBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  control_paint::sunken_box(c, r, Enabled() ? Color() : clBtnFace);
  const TRect button = Rect(r.Right - 2 - kButtonWidth, r.Top + 2, r.Right - 2, r.Bottom - 2);
  control_paint::button_face(c, button, dropped_down_);
  control_paint::arrow(c, button, 1, Enabled());
  c->SetFont(Font());
  TRect text = Rect(r.Left + 4, r.Top + 2, button.Left - 1, r.Bottom - 2);
  // With no text to edit, the highlighted item is what shows that a fixed choice has the focus.
  if (style_ == csDropDownList && Focused()) {
    c->Brush()->SetColor(clHighlight);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect(text.Left - 1, text.Top + 1, text.Right, text.Bottom - 1));
    c->Font()->SetColor(clHighlightText);
  }
  control_paint::text(c, text, Text(), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, Enabled());
}
