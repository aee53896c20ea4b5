// The events of the standard controls beyond those every control has:
// changes typed or scrolled, items drawn and asked for, check boxes, lists
// that drop down, pages, up-down buttons, menus and the report engine's
// combo edit; fired by the user's input where the stand-in has it.
#include "control_scene.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/list_box.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "platform/report/engine_controls.h"

namespace called_events::standard_controls {
namespace {

using controls::focus;
using controls::paint;
using controls::place;
using controls::point_in;
using controls::sender_control;
using controls::set_up;

template <class T>
T* sender_as(Scene& scene) {
  return static_cast<T*>(scene.sender);
}

// ---- typing and scrolling

void type_a(Scene& s) {
  focus(s);
  headless::press_key('A');
}

// The bar's arrow clicked: the bar tells its parent, as a native bar does.
void scroll_line(Scene& s) {
  auto* bar = sender_as<TScrollBar>(s);
  SendMessage(bar->Parent()->Handle(), bar->Kind() == sbVertical ? WM_VSCROLL : WM_HSCROLL, SB_LINEDOWN,
              reinterpret_cast<LPARAM>(bar->Handle()));
}

// ---- lists

void with_items(TControl* c) {
  TStrings* items = nullptr;
  if (auto* list = dynamic_cast<TCustomListBox*>(c)) items = list->Items();
  if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) items = combo->Items();
  items->Add("one");
  items->Add("two");
}

void set_up_owner_draw(Scene& s, TMetaClass* cls) {
  place(s, cls, [](TControl* c) {
    with_items(c);
    static_cast<TCustomListBox*>(c)->SetStyle(lbOwnerDrawFixed);
  });
}

void set_up_virtual(Scene& s, TMetaClass* cls) {
  place(s, cls, [](TControl* c) {
    auto* list = static_cast<TCustomListBox*>(c);
    list->SetStyle(lbVirtual);
    list->SetCount(3);
  });
}

void set_up_items(Scene& s, TMetaClass* cls) { place(s, cls, with_items); }

void repaint(Scene& s) {
  sender_control(s)->Invalidate();
  paint(s);
}

// ---- the combo box

TPoint drop_button(Scene& s) {
  const TControl* c = sender_control(s);
  return point_in(s, c->Width() - 8, c->Height() / 2);
}

void set_up_dropped(Scene& s, TMetaClass* cls) {
  place(s, cls, with_items);
  sender_as<TCustomComboBox>(s)->SetDroppedDown(true);
}

// The second item of the open list clicked.
void pick_from_list(Scene& s) {
  TCustomControl* list = sender_as<TCustomComboBox>(s)->ListWindow();
  headless::click(headless::screen_point(list, 5, 1 + 16 + 8));
}

// ---- pages

void set_up_pages(Scene& s, TMetaClass* cls) {
  place(s, cls, [](TControl* c) {
    auto* pages = static_cast<TPageControl*>(c);
    for (const char* caption : {"One", "Two"}) {
      auto* page = new TTabSheet(pages->Owner());
      page->SetCaption(caption);
      page->SetPageControl(pages);
    }
  });
}

void click_second_tab(Scene& s) {
  auto* pages = sender_as<TPageControl>(s);
  for (int x = 0; x < pages->Width(); ++x)
    if (pages->IndexOfTabAt(x, 10) == 1) {
      headless::click(point_in(s, x + 2, 10));
      return;
    }
}

// ---- menus: a popup menu on a panel of a form, opened by the right button

TPanel* popup_panel(TCustomForm* form, TPopupMenu* menu) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 120, 60);
  panel->SetPopupMenu(menu);
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  return panel;
}

void set_up_popup(Scene& s, TMetaClass* cls) {
  auto* form = s.root(new TForm(nullptr));
  auto* menu = static_cast<TPopupMenu*>(cls->CreateInstance(form));
  popup_panel(form, menu);
  s.sender = menu;
}

// The user picks the item from the menu.
void set_up_menu_item(Scene& s, TMetaClass* cls) {
  auto* form = s.root(new TForm(nullptr));
  auto* menu = new TPopupMenu(form);
  auto* item = static_cast<TMenuItem*>(cls->CreateInstance(form));
  item->SetCaption("Pick");
  menu->Items()->Add(item);
  popup_panel(form, menu);
  headless::set_popup_handler([item](TComponent*, TPoint) { return item; });
  s.sender = item;
}

void right_click_panel(Scene& s) {
  auto* form = static_cast<TCustomForm*>(s.sender->Owner());
  const TControl* panel = form->Controls(0);
  headless::click(headless::screen_point(panel, 20, 20), mbRight);
}

const Firers standard_control_firers({
    {TScrollBar::StaticClass(), "OnScroll", set_up, scroll_line, true},
    {TScrollBar::StaticClass(), "OnChange", set_up, scroll_line, true},
    // The edits, memos, combo boxes and the engine's combo edit.
    {TCustomEdit::StaticClass(), "OnChange", set_up, type_a, true, true},
    {TCustomRichEdit::StaticClass(), "OnChange", set_up, type_a, true, true},
    {TCustomRichEdit::StaticClass(), "OnSelectionChange", set_up,
     [](Scene& s) {
       focus(s);
       headless::press_key(VK_END);
     },
     true, true},
    {TCustomListBox::StaticClass(), "OnDrawItem", set_up_owner_draw, repaint, true, true},
    {TCustomListBox::StaticClass(), "OnData", set_up_virtual, repaint, true, true},
    // A click on the first item's check box.
    {TCheckListBox::StaticClass(), "OnClickCheck", set_up_items,
     [](Scene& s) { headless::click(point_in(s, 8, 10)); }, true, true},
    {TCustomComboBox::StaticClass(), "OnDropDown", set_up_items, [](Scene& s) { headless::click(drop_button(s)); },
     true, true},
    {TCustomComboBox::StaticClass(), "OnCloseUp", set_up_dropped, [](Scene& s) { headless::click(drop_button(s)); },
     true, true},
    {TCustomComboBox::StaticClass(), "OnSelect", set_up_dropped, pick_from_list, true, true},
    // A click on the upper button.
    {TUpDown::StaticClass(), "OnChanging", set_up,
     [](Scene& s) { headless::click(point_in(s, sender_control(s)->Width() / 2, 3)); }, true, true},
    {TPageControl::StaticClass(), "OnChanging", set_up_pages, click_second_tab, true, true},
    {TPageControl::StaticClass(), "OnChange", set_up_pages, click_second_tab, true, true},
    {TPopupMenu::StaticClass(), "OnPopup", set_up_popup, right_click_panel, true, true},
    {TMenuItem::StaticClass(), "OnClick", set_up_menu_item, right_click_panel, true, true},
    // The stand-in draws no button on the edit: its click is the call, the
    // handling of the edit's message.
    {TfrComboEdit::StaticClass(), "OnButtonClick", set_up,
     [](Scene& s) { sender_as<TfrComboEdit>(s)->ButtonClick(); }, true, true},
});

}  // namespace
}  // namespace called_events::standard_controls
