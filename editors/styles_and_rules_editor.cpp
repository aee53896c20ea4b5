/*
 * Sets up the framed editor for styles and rules: which pages it offers and which classes of
 * object it accepts. The page set pages_ decides which frame classes get_frames hands over; the
 * frames themselves do the editing.
 */
#include "editors/styles_and_rules_editor.h"

#include "components/foundation/message_catalogue.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"
#include "editors/appearance_editor_frame.h"
#include "editors/editors_message_table.h"
#include "editors/style_holder_editor_frame.h"
#include "editors/stylesheet_editor_frame.h"
#include "platform/classes/list.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TStylesAndRulesEditor,
                Property("AutoSave", &TStylesAndRulesEditor::AutoSave, &TStylesAndRulesEditor::SetAutoSave),
                Property("EnabledPages", &TStylesAndRulesEditor::EnabledPages, &TStylesAndRulesEditor::SetEnabledPages)
                    .Stored(&TStylesAndRulesEditor::pages_stored))

TStylesAndRulesEditor::TStylesAndRulesEditor(TComponent* owner) : TZervaFramedEditor(owner) {
  set_caption(Zervacube::LocalizeTextMessage(TXT_EDIT_TITLE_SR));
}

TStylesAndRulesEditor::TStylesAndRulesEditor(TComponent* owner, HWND parent_wnd)
    : TZervaFramedEditor(owner, parent_wnd) {
  set_caption(Zervacube::LocalizeTextMessage(TXT_EDIT_TITLE_SR));
}

// Only a caption that differs from the default text in the current language counts as worth
// storing, so a default one can follow a change of language.
bool TStylesAndRulesEditor::store_caption() const {
  return get_caption() != Zervacube::LocalizeTextMessage(TXT_EDIT_TITLE_SR);
}

// The order of the tests fixes the order of the classes, whatever order the pages were enabled in:
// fact appearance, style holder, stylesheet. An empty set adds none.
void TStylesAndRulesEditor::get_frames(TClassList* classes) {
  if (pages_.Contains(cppFactAppearanceSettings)) classes->Add(TAppearanceEditorFrame::StaticClass());
  if (pages_.Contains(cppStyleHolderSettings)) classes->Add(TStyleHolderEditorFrame::StaticClass());
  if (pages_.Contains(cppStylesheetSettings)) classes->Add(TStylesheetEditorFrame::StaticClass());
}

// The list doesn't depend on the enabled pages: a view fact is named here even when the appearance
// page is off.
void TStylesAndRulesEditor::get_possible_obj_classes(TClassList* classes) {
  for (TMetaClass* cls : {TZervaGrid::StaticClass(), TZervaView::StaticClass(), TZervaStyleHolder::StaticClass(),
                          TZervaStylesheet::StaticClass(), TStyleRule::StaticClass(), TZervaStyle::StaticClass(),
                          TViewFact::StaticClass()})
    classes->Add(cls);
}

}  // namespace Zervaeditors
