/*
 * Sets up the framed editor for the header and footer of a pivot grid. The set of enabled pages
 * decides which frame classes get_frames names, and the base class builds the dialog from them;
 * both constructors start with the localized title.
 */
#include "editors/header_footer_editor.h"

#include "components/foundation/message_catalogue.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "editors/editors_message_table.h"
#include "editors/header_footer_frame.h"
#include "platform/classes/list.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(THeaderFooterEditor,
                Property("EnabledPages", &THeaderFooterEditor::EnabledPages, &THeaderFooterEditor::SetEnabledPages)
                    .Stored(&THeaderFooterEditor::pages_stored))

THeaderFooterEditor::THeaderFooterEditor(TComponent* owner) : TZervaFramedEditor(owner) {
  set_caption(Zervacube::LocalizeTextMessage(TXT_EDIT_TITLE_HF));
}

THeaderFooterEditor::THeaderFooterEditor(TComponent* owner, HWND parent_wnd)
    : TZervaFramedEditor(owner, parent_wnd) {
  set_caption(Zervacube::LocalizeTextMessage(TXT_EDIT_TITLE_HF));
}

void THeaderFooterEditor::set_page_visible(TZHeaderFooterEditorPage page, bool visible) {
  // Values outside the enumeration must not reach the set.
  if (page != cppHeaderSettings && page != cppFooterSettings) return;
  if (visible)
    pages_ << page;
  else
    pages_ >> page;
}

bool THeaderFooterEditor::store_caption() const {
  // Compared with the title in the language current at the time of asking, so an untouched title
  // is not stored.
  return get_caption() != Zervacube::LocalizeTextMessage(TXT_EDIT_TITLE_HF);
}

void THeaderFooterEditor::get_possible_obj_classes(TClassList* classes) {
  classes->Add(TZervaGrid::StaticClass());
}

// Tab order is fixed, header before footer, whatever the order of enabling. With both pages
// disabled the list stays empty and GetEditorFrameClasses raises ERR_NO_FRAME_DEFINED.
void THeaderFooterEditor::get_frames(TClassList* classes) {
  if (pages_.Contains(cppHeaderSettings)) classes->Add(TframeHeader::StaticClass());
  if (pages_.Contains(cppFooterSettings)) classes->Add(TframeFooter::StaticClass());
}

}  // namespace Zervaeditors
