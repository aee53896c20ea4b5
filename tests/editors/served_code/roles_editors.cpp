#include "roles_editors.h"

#include "components/views/builtin_styles.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_stylesheet.h"
#include "editors/page_container.h"
#include "editors/style_holder_editor_frame.h"
#include "editors/styles_and_rules_editor.h"
#include "editors/stylesheet_editor_frame.h"
#include "platform/classes/held.h"
#include "platform/controls/window_system.h"

namespace served_code {
namespace found_editors {
namespace {

// The first component of class T the scene's form owns (the editors'
// actions make them), or null.
template <class T>
T* owned(Scene& s) {
  if (!s.alive(s.form)) return nullptr;
  for (int i = 0; i < s.form->ComponentCount(); ++i)
    if (auto* part = dynamic_cast<T*>(s.form->Components(i))) return part;
  return nullptr;
}

// The page of class T of an editor's dialog on the screen (none once it
// started going), or null.
template <class T>
T* open_page() {
  for (HWND top : window_system::top_level_windows())
    if (auto* dialog = dynamic_cast<Zervaeditors::TfrmPageContainer*>(FindControl(top));
        dialog && THeld<Zervaeditors::TfrmPageContainer>(dialog))
      for (int i = 0; i < dialog->page_count(); ++i)
        if (auto* page = dynamic_cast<T*>(dialog->page(i))) return page;
  return nullptr;
}

TStyleRule* page_rule(Scene&) {
  auto* page = open_page<Zervaeditors::TStylesheetEditorFrame>();
  return page ? page->current_rule() : nullptr;
}

TZervaStyle* page_style(Scene&) {
  auto* page = open_page<Zervaeditors::TStyleHolderEditorFrame>();
  return page ? page->current_style() : nullptr;
}

// The last rule of the scene's stylesheet that is not the page's current.
TStyleRule* other_rule(Scene& s) {
  TZervaStylesheet* sheet = owned<TZervaStylesheet>(s);
  if (!sheet) return nullptr;
  TStyleRule* current = page_rule(s);
  for (int i = sheet->get_rules().Count() - 1; i >= 0; --i)
    if (sheet->get_rules().get_item(i) != current) return sheet->get_rules().get_item(i);
  return nullptr;
}

// The last style of the scene's holder that is not the page's current.
TZervaStyle* other_style(Scene& s) {
  TZervaStyleHolder* holder = owned<TZervaStyleHolder>(s);
  if (!holder) return nullptr;
  TZervaStyle* current = page_style(s);
  for (int i = holder->count() - 1; i >= 0; --i)
    if (holder->style(i) != current) return holder->style(i);
  return nullptr;
}

// Through the collection's Delete, or deleted.
void remove_rule(TObject* item, bool use_delete) {
  auto* rule = static_cast<TStyleRule*>(item);
  if (use_delete)
    delete rule;
  else
    rule->collection()->Delete(rule->index());
}

// Through its holder's remove, or deleted.
void remove_style(TObject* item, bool use_delete) {
  auto* style = static_cast<TZervaStyle*>(item);
  if (use_delete) {
    delete style;
    return;
  }
  for (TZervaStyleHolder* holder : TZervaBuiltinStyles::Self()->holders().list())
    if (holder->owns(style)) return holder->remove(style);
}

}  // namespace
}  // namespace found_editors

std::vector<Role> EditorRoles() {
  using namespace found_editors;
  return {
      {"stylesheet", [](Scene& s) -> TComponent* { return owned<TZervaStylesheet>(s); }},
      {"style_holder", [](Scene& s) -> TComponent* { return owned<TZervaStyleHolder>(s); }},
      {"rules_editor", [](Scene& s) -> TComponent* { return owned<Zervaeditors::TStylesAndRulesEditor>(s); }},
      {"page_rule", nullptr, page_rule, remove_rule},
      {"other_rule", nullptr, other_rule, remove_rule},
      {"page_style", nullptr, page_style, remove_style},
      {"other_style", nullptr, other_style, remove_style},
  };
}

}  // namespace served_code
