#include "editors/framed_editor.h"

#include "components/foundation/forms/stored_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "editors/editors_message_table.h"
#include "editors/page_container.h"
#include "platform/classes/list.h"
#include "platform/controls/application.h"
#include "platform/rtl/call_out.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TZervaFramedEditor,
                Property("Caption", &TZervaFramedEditor::Caption, &TZervaFramedEditor::SetCaption)
                    .Stored(&TZervaFramedEditor::caption_stored),
                Property("ZervaComponent", &TZervaFramedEditor::get_zerva_component,
                         &TZervaFramedEditor::set_zerva_component),
                Property("HelpContext", &TZervaFramedEditor::HelpContext, &TZervaFramedEditor::SetHelpContext)
                    .Default(0))

void TZervaFramedEditor::GetEditorFrameClasses(TClassList* classes) {
  get_frames(classes);
  if (classes->Count() == 0) throw EOLAPComponentError(ERR_NO_FRAME_DEFINED);
}

bool TZervaFramedEditor::show_editor() {
  HWND owner_window = get_parent_wnd();
  const unsigned long changes = TCallOutCheckpoint::NotedChanges();
  TOwnedPtr<TfrmPageContainer> dialog(
      CreateStored<TfrmPageContainer>(static_cast<TComponent*>(Application), auto_save_, owner_window));
  dialog->SetCaption(get_caption());
  try {
    dialog->execute_editor(this, changes);
  } catch (...) {
    // The application's code freed the dialog: its own ending ends nothing
    // of the editor's, which goes on as after Cancel once what the editor
    // serves is asked.
    if (dialog || !HandlingServedEnding()) throw;
    TCallOutCheckpoint::AskCode();
    return false;
  }
  // OK alone is no change: only what the pages wrote or did counts.
  const bool changed = dialog->applied() || dialog->object_changed();
  // Freed here rather than by the owning pointer's destructor: freeing it
  // tells what showed its pages, whose code may end the operation.
  dialog.reset();
  return changed;
}

}  // namespace Zervaeditors
