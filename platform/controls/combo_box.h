// TComboBox: an edit (or, with csDropDownList, a fixed choice) with a list
// of items that drops down below it.
//
// ItemIndex set from code changes Text but fires no event; a user's choice
// (arrows, a click on the drop-down button then Enter, typing in an
// editable box) fires OnChange, and OnSelect for a choice from the list.
// In csDropDownList style a typed character selects the next item that
// starts with it. DroppedDown fires OnDropDown / OnCloseUp and shows the
// list in a window of its own below the box, where a click chooses an item.
#pragma once

#include "platform/controls/edit.h"

ZERVA_ENUM(TComboBoxStyle, uint8_t, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);

inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;

class TComboListWindow;

class TCustomComboBox : public TCustomEdit {
  ZERVA_CLASS(TCustomComboBox, TCustomEdit)
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TStrings* Items() { return items_.get(); }
  void SetItems(TStrings* value) { items_->Assign(value); }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  int ItemIndex() const { return item_index_; }
  // Selects an item and shows its text (-1: none, and no text); no event.
  void SetItemIndex(int value);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool value) { items_->SetSorted(value); }
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int value) { drop_down_count_ = std::max(1, value); }
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int value) { item_height_ = std::max(1, value); }
  bool DroppedDown() const { return dropped_down_; }
  void SetDroppedDown(bool value);
  // The open list's window (null until first dropped down).
  TCustomControl* ListWindow() const;

  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  void Dispatch(TMessage& Message) override;

 protected:
  // A user's choice of item index: selects it, fires OnChange and OnSelect.
  void UserSelect(int index);
  void Change() override;
  bool AcceptEdit(const AnsiString& text) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Paint() override;

 private:
  friend class TComboListWindow;
  void items_changed(TObject* sender);
  void show_item_text();

  TOwnedPtr<TStringList> items_;
  TComboBoxStyle style_ = csDropDown;
  int item_index_ = -1;
  int drop_down_count_ = 8;
  int item_height_ = 16;
  int drop_index_ = -1;  // the item marked in the open list
  bool dropped_down_ = false;
  bool quiet_ = false;
  TComboListWindow* list_ = nullptr;  // owned by the box
};

class TComboBox : public TCustomComboBox {
  ZERVA_CLASS(TComboBox, TCustomComboBox)
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};
