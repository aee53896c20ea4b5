// Menus: TMenuItem (a tree of items), TMainMenu (a form's menu bar) and
// TPopupMenu (a menu that opens at a point).
//
// An item owns nothing: items are components owned by the form (or by
// whoever creates them) and listed by their parent item; freeing an item
// takes it out of its parent. Radio items of one GroupIndex under one
// parent check exclusively. Every item has a Command number, unique in the
// process, that WM_COMMAND names. Popup asks the popup hook of
// dialog_hooks.h which item the user picks, then clicks it.
#pragma once

#include <vector>

#include "platform/classes/component.h"
#include "platform/controls/control.h"

using TShortCut = uint16_t;
// A short cut from a virtual key and shift keys (Shift 0x2000, Ctrl 0x4000, Alt 0x8000).
TShortCut ShortCut(uint16_t key, TShiftState shift);

class TMenu;

class TMenuItem : public TComponent {
  ZERVA_CLASS(TMenuItem, TComponent)
  explicit TMenuItem(TComponent* owner);
  void BeforeDestruction() override;
  ~TMenuItem() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& value) { caption_ = value; }
  // A "-" caption makes a separator line.
  bool IsLine() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the radio items of its group.
  void SetChecked(bool value);
  bool RadioItem() const { return radio_item_; }
  void SetRadioItem(bool value);
  uint8_t GroupIndex() const { return group_index_; }
  void SetGroupIndex(uint8_t value);
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool value) { auto_check_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  TShortCut ShortCut() const { return short_cut_; }
  void SetShortCut(TShortCut value) { short_cut_ = value; }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& value) { hint_ = value; }
  uint16_t Command() const { return command_; }

  // ---- children
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError outside 0..Count()-1.
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return parent_; }
  int IndexOf(const TMenuItem* item) const;
  // Adds item at the end (leaving its previous parent).
  void Add(TMenuItem* item) { Insert(Count(), item); }
  // EInvalidOperation "Menu inserted twice" when item is this item or above it.
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  void Delete(int index) { Remove(Items(index)); }
  // Frees every child item.
  void Clear();
  // The item (here or below) with that command, or null.
  TMenuItem* Find(uint16_t command);

  // Runs the item as a user's choice: AutoCheck toggles, then OnClick.
  // Disabled items do nothing.
  virtual void Click();
  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  friend class TMenu;
  AnsiString caption_;
  AnsiString hint_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // the menu whose root this item is
  std::vector<TMenuItem*> items_;
  TShortCut short_cut_ = 0;
  uint16_t command_;
  uint8_t group_index_ = 0;
  bool checked_ = false;
  bool radio_item_ = false;
  bool auto_check_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
};

class TMenu : public TComponent {
  ZERVA_CLASS(TMenu, TComponent)
  explicit TMenu(TComponent* owner);
  void BeforeDestruction() override;
  ~TMenu() override;

  // The root item; its children are the menu's entries.
  TMenuItem* Items() const { return items_; }
  TMenuItem* FindItem(uint16_t command) { return items_->Find(command); }
  // Clicks the item with that command; false when there is none.
  bool DispatchCommand(uint16_t command);
  // Clicks the enabled, visible item whose ShortCut the key makes (with
  // the shift keys now down); true when one did.
  bool IsShortCut(uint16_t key, TShiftState shift);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  TMenuItem* items_;
};

class TMainMenu : public TMenu {
  ZERVA_CLASS(TMainMenu, TMenu)
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
  ZERVA_CLASS(TPopupMenu, TMenu)
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}

  bool AutoPopup() const { return auto_popup_; }
  void SetAutoPopup(bool value) { auto_popup_ = value; }
  // The control whose context menu this is, while it opens.
  TComponent* PopupComponent() const { return popup_component_; }
  // Forgotten when value goes.
  void SetPopupComponent(TComponent* value);
  TPoint PopupPoint() const { return popup_point_; }
  // Opens at screen point (x, y): OnPopup, then the user's pick is clicked.
  virtual void Popup(int x, int y);

  TNotifyEvent OnPopup;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TComponent* popup_component_ = nullptr;
  TPoint popup_point_;
  bool auto_popup_ = true;
};
