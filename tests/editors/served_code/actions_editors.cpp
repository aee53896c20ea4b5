#include "actions_editors.h"

#include "components/views/style_holder.h"
#include "components/views/zerva_stylesheet.h"
#include "editors/header_footer_frame.h"
#include "editors/page_container.h"
#include "editors/rule_editor_frame.h"
#include "editors/style_frame.h"
#include "editors/style_holder_editor_frame.h"
#include "editors/styles_and_rules_editor.h"
#include "editors/stylesheet_editor_frame.h"
#include "platform/classes/held.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/list_box.h"
#include "platform/controls/message_frame.h"
#include "platform/controls/win_const.h"
#include "tests/editors/called_events/grid_points.h"

namespace served_code {
namespace doing_editors {
namespace {

using Zervaeditors::TfrmPageContainer;

// The user in an editor's dialog: each step acts on what is still there,
// and nothing more is done once the dialog went.
class User {
 public:
  explicit User(TfrmPageContainer* dialog) : dialog_(dialog) {}

  bool there() const { return dialog_ != nullptr; }

  // The dialog's page of class T (null once the dialog went).
  template <class T>
  T* page() const {
    TfrmPageContainer* dialog = dialog_;
    if (!dialog) return nullptr;
    for (int i = 0; i < dialog->page_count(); ++i)
      if (auto* found = dynamic_cast<T*>(dialog->page(i))) return found;
    return nullptr;
  }

  // Clicks the tab of the page of class T.
  template <class T>
  void show() {
    T* wanted = page<T>();
    if (!wanted) return;
    TPageControl* tabs = dialog_->PropertyPages;
    int index = -1;
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (wanted->Parent() == tabs->Pages(i)) index = i;
    for (int x = 2; x < tabs->Width(); x += 4)
      if (tabs->IndexOfTabAt(x, 6) == index) return headless::click(headless::screen_point(tabs, x, 6));
  }

  // Clicks control (one of the dialog's, read while the dialog is there).
  void click(TButton* TfrmPageContainer::*control) {
    if (TfrmPageContainer* dialog = dialog_) press(dialog->*control);
  }
  void press(TControl* control) {
    if (there() && usable(control)) headless::click(grid_points::middle_of(control));
  }
  // The user moves the focus to control: the handling of a window message,
  // which ends quietly once what it serves went.
  static void focus(TWinControl* control) {
    HandleWindowMessage(control, [control] { control->SetFocus(); });
  }
  // Picks row of a list box or combo box as the user does: the focus, then
  // the keys that move to it.
  void pick(TWinControl* list, int row) {
    if (!there() || !usable(list)) return;
    focus(list);
    if (!there()) return;
    headless::press_key(VK_HOME);
    for (int i = 0; i < row && there(); ++i) headless::press_key(VK_DOWN);
  }
  void type(TCustomEdit* edit, const char* text) {
    if (!there() || !usable(edit)) return;
    focus(edit);
    if (!there()) return;
    edit->SelectAll();
    headless::type_text(text);
  }

  // Shown and enabled, as a user sees it (a page that forgot what it
  // showed hides and disables its controls).
  static bool usable(TControl* control) {
    if (auto* window = dynamic_cast<TWinControl*>(control)) return window->CanFocus();
    return control && control->Visible() && control->Enabled() && usable(control->Parent());
  }

  // How the dialog ended: Cancel once it went.
  TModalResult result() const {
    TfrmPageContainer* dialog = dialog_;
    return dialog ? dialog->ModalResult() : mrCancel;
  }

 private:
  THeld<TfrmPageContainer> dialog_;
};

// ---- the styles-and-rules editor

// The styles of the editor's actions: a holder with the styles Big and
// Small, a stylesheet on it with a rule for each, which the grid's view and
// the external view show, and a styles-and-rules editor on the object that
// target picks. The user answers Yes to every question (save, overwrite).
std::function<void(Scene&)> styles_on(TComponent* (*target)(Scene&, TZervaStylesheet*, TZervaStyleHolder*)) {
  return [target](Scene& s) {
    auto* holder = new TZervaStyleHolder(s.form);
    holder->SetName("Styles");
    TZervaStyle* big = holder->add("Big");
    big->get_bkcolor().set_value(0x00C8F0C8);
    TZervaStyle* small = holder->add("Small");
    small->get_bkcolor().set_value(0x00C0C0FF);
    auto* sheet = new TZervaStylesheet(s.form);
    sheet->set_styleholder(holder);
    sheet->get_rules().Add(big, std::make_unique<TComparatorCondition>(10, co_GE));
    sheet->get_rules().Add(small, std::make_unique<TRangeCondition>(1, 5, TValueBounds{vb_Lower}));
    s.grid->get_view()->set_stylesheet(sheet);
    s.view->set_stylesheet(sheet);
    auto* editor = new Zervaeditors::TStylesAndRulesEditor(s.form);
    editor->set_zerva_component(target(s, sheet, holder));
    headless::set_message_box_handler([](const headless::TMessageBoxCall&) { return IDYES; });
  };
}

TComponent* on_grid(Scene& s, TZervaStylesheet*, TZervaStyleHolder*) { return s.grid; }
TComponent* on_view(Scene& s, TZervaStylesheet*, TZervaStyleHolder*) { return s.view; }
TComponent* on_holder(Scene&, TZervaStylesheet*, TZervaStyleHolder* holder) { return holder; }
TComponent* on_sheet(Scene&, TZervaStylesheet* sheet, TZervaStyleHolder*) { return sheet; }

// Runs the scene's styles-and-rules editor with user in its dialog.
std::function<void(Scene&)> rules_editor(std::function<void(User&)> user) {
  return [user](Scene& s) {
    s.in_editor = [user](TfrmPageContainer* dialog) {
      User u(dialog);
      user(u);
      return u.result();
    };
    for (int i = 0; i < s.form->ComponentCount(); ++i)
      if (auto* editor = dynamic_cast<Zervaeditors::TStylesAndRulesEditor*>(s.form->Components(i)))
        return static_cast<void>(editor->Execute());
  };
}

// The rules page: a new rule, the first rule chosen, moved down and up,
// deleted, the standard rules, then OK.
void rules_page(User& u) {
  using Page = Zervaeditors::TStylesheetEditorFrame;
  u.show<Page>();
  if (Page* page = u.page<Page>()) u.press(page->bnAdd);
  if (Page* page = u.page<Page>()) u.pick(page->RuleList, 0);
  if (Page* page = u.page<Page>()) u.press(page->bnMoveDown);
  if (Page* page = u.page<Page>()) u.press(page->bnMoveUp);
  if (Page* page = u.page<Page>()) u.press(page->bnDelete);
  if (Page* page = u.page<Page>()) u.press(page->bnPopulateStandardRules);
  u.click(&TfrmPageContainer::btnOK);
}

// The rule editor: another style and kind of condition for the current
// rule, tested, saved, changed again and reverted; Apply, then Cancel.
void rule_editor(User& u) {
  using Page = Zervaeditors::TStylesheetEditorFrame;
  u.show<Page>();
  auto rules = [&u]() -> Zervaeditors::TRuleEditorFrame* {
    Page* page = u.page<Page>();
    return page ? page->rule_editor() : nullptr;
  };
  if (auto* r = rules()) u.pick(r->cbStyleName, 1);
  if (auto* r = rules()) u.press(r->bnTest);
  if (auto* r = rules()) u.press(r->bnSave);
  if (auto* r = rules()) u.pick(r->cbConditionType, 0);
  if (auto* r = rules()) u.press(r->bnRevert);
  if (auto* r = rules()) u.pick(r->cbConditionType, 1);
  u.click(&TfrmPageContainer::btnApply);
  u.click(&TfrmPageContainer::btnCancel);
}

// The holder page: a new style, the first style chosen and deleted, the
// built-in and the standard styles, then OK.
void holder_page(User& u) {
  using Page = Zervaeditors::TStyleHolderEditorFrame;
  u.show<Page>();
  if (Page* page = u.page<Page>()) u.press(page->bnAdd);
  if (Page* page = u.page<Page>()) u.pick(page->StyleList, 0);
  if (Page* page = u.page<Page>()) u.press(page->bnDelete);
  if (Page* page = u.page<Page>()) u.press(page->bnPopulateBuiltinStyles);
  if (Page* page = u.page<Page>()) u.press(page->bnPopulateStandardStyles);
  u.click(&TfrmPageContainer::btnOK);
}

// The style editor: a format for the current style, tested, saved,
// another format reverted, a third left modified for the tab change to the
// rules page to save; then Cancel.
void style_editor(User& u) {
  using Page = Zervaeditors::TStyleHolderEditorFrame;
  u.show<Page>();
  auto style = [&u]() -> Zervaeditors::TStyleEditFrame* {
    Page* page = u.page<Page>();
    return page ? page->style_editor() : nullptr;
  };
  if (auto* e = style()) u.press(e->cbEnableFormat);
  if (auto* e = style()) u.type(e->edFormat, "0.0");
  if (auto* e = style()) u.press(e->bnTest);
  if (auto* e = style()) u.press(e->bnSave);
  if (auto* e = style()) u.type(e->edFormat, "0.00");
  if (auto* e = style()) u.press(e->bnRevert);
  if (auto* e = style()) u.type(e->edFormat, "#,##0");
  u.show<Zervaeditors::TStylesheetEditorFrame>();
  u.click(&TfrmPageContainer::btnCancel);
}

// ---- the header/footer editor

// The header page: the header above the title, its colour from the
// colour dialog, Apply; the footer page: shown, then Cancel.
void header_footer_pages(User& u) {
  using Header = Zervaeditors::TframeHeader;
  u.show<Header>();
  if (Header* page = u.page<Header>()) u.press(page->rbAbove);
  if (Header* page = u.page<Header>()) u.press(page->bnBkColor);
  if (Header* page = u.page<Header>()) u.press(page->cbUseOnExport);
  u.click(&TfrmPageContainer::btnApply);
  u.show<Zervaeditors::TframeFooter>();
  u.click(&TfrmPageContainer::btnCancel);
}

// What an editor's run serves: the editor and the object it edits.
std::vector<const TObject*> rules_editor_serves(Scene& s) {
  if (!s.alive(s.form)) return {};
  for (int i = 0; i < s.form->ComponentCount(); ++i)
    if (auto* editor = dynamic_cast<Zervaeditors::TStylesAndRulesEditor*>(s.form->Components(i)))
      return {editor, editor->get_zerva_component()};
  return {};
}

std::vector<const TObject*> header_footer_serves(Scene& s) {
  if (!s.alive(s.editor)) return {};
  return {s.editor, s.editor->get_zerva_component()};
}

Action editor_call(const char* name, std::function<void(User&)> user,
                   std::function<void(Scene&)> set_up) {
  return {name, false, rules_editor(std::move(user)), std::move(set_up), rules_editor_serves};
}

}  // namespace
}  // namespace doing_editors

std::vector<Action> EditorActions() {
  using namespace doing_editors;
  return {
      editor_call("rules_page", rules_page, styles_on(on_grid)),
      editor_call("rule_editor", rule_editor, styles_on(on_view)),
      editor_call("holder_page", holder_page, styles_on(on_holder)),
      editor_call("style_editor", style_editor, styles_on(on_sheet)),
      {"header_footer_pages", false,
       [](Scene& s) {
         s.in_editor = [](TfrmPageContainer* dialog) {
           User u(dialog);
           header_footer_pages(u);
           return u.result();
         };
         s.editor->Execute();
       },
       nullptr, header_footer_serves},
  };
}

}  // namespace served_code
