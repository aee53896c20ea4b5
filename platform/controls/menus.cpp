/*
 * Keeps menus as trees of items that point both ways, parent to children and child to parent, and
 * turns a command number, a key press or a popup pick into a click on one item. Every menu has a
 * private root item without an owner, whose children are the visible entries. Insert and Remove
 * change both directions of a link together, and teardown cuts the links before an item goes, so
 * no parent or child keeps a pointer to it. DispatchCommand, IsShortCut and Popup differ in how
 * they find the item, but all end in its Click.
 */
#include "platform/controls/menus.h"

#include <algorithm>
#include <atomic>

#include "platform/controls/dialog_hooks.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

// The Default values equal the initial values of the fields in the class; change the two together.
ZERVA_PUBLISHED(TMenuItem,
                Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false),
                Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
                Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false),
                Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false),
                Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true),
                Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0),
                Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint),
                Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false),
                Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0),
                Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true),
                Property("OnClick", &TMenuItem::OnClick))
ZERVA_PUBLISHED(TMenu)
ZERVA_PUBLISHED(TMainMenu)
ZERVA_PUBLISHED(TPopupMenu,
                Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true),
                Property("OnPopup", &TPopupMenu::OnPopup))

namespace {

constexpr const char* SMenuReinserted = "Menu inserted twice";
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

uint16_t next_command() {
  static std::atomic<uint16_t> next{0};
  // The atomic increment gives items created on different threads different numbers, starting at
  // 1.
  uint16_t c = ++next;
  if (c == 0) c = ++next;  // 0 names no command
  return c;
}

}  // namespace

// Only the low byte of key is kept, so it cannot run into the shift bits: key 0x53 with Ctrl and
// Shift gives 0x6053.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
  TShortCut s = key & 0xFF;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(next_command()) {}

void TMenuItem::BeforeDestruction() {
  Destroying();
  if (parent_) parent_->Remove(this);
  // Children outlive this item because their owner holds them, so they must forget it here.
  for (TMenuItem* child : items_) child->parent_ = nullptr;
  items_.clear();
  TComponent::BeforeDestruction();
}

TMenuItem::~TMenuItem() {
  // After BeforeDestruction has run, parent_ is null and items_ empty, and both steps do nothing.
  if (parent_) parent_->Remove(this);
  for (TMenuItem* child : items_) child->parent_ = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
  return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // The walk up to the root refuses a cycle, and runs before anything is unlinked, so a throw
  // leaves both trees as they were.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EInvalidOperation(SMenuReinserted);
  if (item->parent_) item->parent_->Remove(item);
  // Clamped after the removal, which may have shortened this very list: adding the first of 3
  // children again asks for index 3, but only 0..2 remain, so it lands at 2.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  // An item that arrives checked takes the check from the radio items of its group here.
  if (item->checked_ && item->radio_item_) item->SetChecked(true);
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* last = items_.back();
    // Unlinking before Free makes the list shorter on every pass, so the loop ends.
    Remove(last);
    last->Free();
  }
}

TMenuItem* TMenuItem::Find(uint16_t command) {
  if (command_ == command) return this;
  for (TMenuItem* child : items_)
    if (TMenuItem* found = child->Find(command)) return found;
  return nullptr;
}

void TMenuItem::SetChecked(bool value) {
  checked_ = value;
  // Unchecking leaves the siblings alone, so a group may have no checked item.
  if (!value || !radio_item_ || !parent_) return;
  for (TMenuItem* sibling : parent_->items_)
    if (sibling != this && sibling->radio_item_ && sibling->group_index_ == group_index_) sibling->checked_ = false;
}

void TMenuItem::SetRadioItem(bool value) {
  radio_item_ = value;
  if (value && checked_) SetChecked(true);
}

void TMenuItem::SetGroupIndex(uint8_t value) {
  group_index_ = value;
  if (radio_item_ && checked_) SetChecked(true);
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // A click never unchecks a radio item; others flip. The state changes before OnClick, so the
  // handler sees the new one.
  if (auto_check_) SetChecked(radio_item_ ? true : !checked_);
  if (OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A top-level entry names the menu, not the ownerless root item; SetParentComponent accepts
  // either kind of parent.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TMenuItem* child : items_)
    if (child->Owner() == root) proc(child);
}

// ---- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

void TMenu::BeforeDestruction() {
  if (items_) {
    // The entries belong to their owner; the root only lists them.
    while (items_->Count() > 0) items_->Remove(items_->Items(items_->Count() - 1));
    // Sets items_ to null, so the destructor skips its own pass.
    FreeAndNil(items_);
  }
  TComponent::BeforeDestruction();
}

TMenu::~TMenu() {
  if (items_) {
    while (items_->Count() > 0) items_->Remove(items_->Items(items_->Count() - 1));
    FreeAndNil(items_);
  }
}

bool TMenu::DispatchCommand(uint16_t command) {
  TMenuItem* item = command ? FindItem(command) : nullptr;
  // The root has a command number too, but is no entry. A disabled item still counts as found,
  // though its Click does nothing.
  if (!item || item == items_) return false;
  item->Click();
  return true;
}

bool TMenu::IsShortCut(uint16_t key, TShiftState shift) {
  const TShortCut wanted = ::ShortCut(key, shift);
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* item = stack.back();
    stack.pop_back();
    // Skipping an item here also skips everything below it.
    if (!item->Enabled() || !item->Visible()) continue;
    // Items without a short cut hold 0, so a wanted value of 0 must match none.
    if (item != items_ && item->ShortCut() == wanted && wanted != 0) {
      item->Click();
      return true;
    }
    // Pushed last to first, so the first child is popped next and the earliest match in menu order
    // wins.
    for (int i = item->Count() - 1; i >= 0; --i) stack.push_back(item->Items(i));
  }
  return false;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { items_->GetChildren(proc, root); }

// ---- TPopupMenu

void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (value == popup_component_) return;
  // The old component's registration is dropped before the new one is made, leaving one at most.
  if (popup_component_) popup_component_->RemoveFreeNotification(this);
  popup_component_ = value;
  if (value) value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == popup_component_) popup_component_ = nullptr;
}

void TPopupMenu::Popup(int x, int y) {
  // Stored first, so an OnPopup handler can read PopupPoint.
  popup_point_ = {x, y};
  if (OnPopup) OnPopup(this);
  TComponent* chosen = RunPopupMenu(this, x, y);
  // The cast gives null when nothing was picked; the root, disabled items and separator lines are
  // not clicked either.
  if (auto* item = dynamic_cast<TMenuItem*>(chosen); item && item != Items() && item->Enabled() && !item->IsLine())
    item->Click();
}
