/*
 * Connects an embedded style editor to the appearance style of one view fact. can_edit_object
 * chooses the fact, prepare_frame builds the editor, and update_cl_pp and update_cl_object then
 * use that editor unchecked, so it must exist before either runs. Edits come back through the
 * editor's two events.
 */
#include "editors/appearance_editor_frame.h"

#include "components/foundation/forms/stored_component.h"
#include "components/views/view_facts.h"
#include "editors/editors_message_table.h"
#include "editors/style_frame.h"
#include "platform/controls/size_constraints.h"
#include "platform/rtl/exception.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TAppearanceEditorFrame,
                Property("AutoSave", &TAppearanceEditorFrame::AutoSave, &TAppearanceEditorFrame::SetAutoSave))

TAppearanceEditorFrame::TAppearanceEditorFrame(TComponent* owner) : TframeCLPropBase(owner) {
  set_title_id(TXT_EDIT_TITLE_FA);
}

bool TAppearanceEditorFrame::AutoSave() const { return editor_ && editor_->AutoSave(); }

void TAppearanceEditorFrame::SetAutoSave(bool value) {
  if (editor_) editor_->SetAutoSave(value);
}

bool TAppearanceEditorFrame::can_edit_object(TObject* object) {
  // An object that is refused also clears the fact taken by an earlier call.
  fact_ = dynamic_cast<TViewFact*>(object);
  return fact_ != nullptr;
}

void TAppearanceEditorFrame::prepare_frame() {
  if (editor_) return;
  editor_ = CreateStored<TStyleEditFrame>(this, false);
  editor_->SetParent(this);
  editor_->SetAlign(alLeft);
  editor_->OnModified = TNotifyEvent(this, &TAppearanceEditorFrame::style_modified);
  editor_->OnStyleApplied = TNotifyEvent(this, &TAppearanceEditorFrame::style_applied);
  Constraints()->SetMinWidth(editor_->Width());
  Constraints()->SetMinHeight(editor_->Height());
}

void TAppearanceEditorFrame::update_cl_pp() {
  // The held pointer reads null once the fact is freed, so the editor is given no style rather
  // than a dangling one.
  TViewFact* fact = fact_;
  editor_->load_style(fact ? fact->get_appearance() : nullptr);
}

void TAppearanceEditorFrame::update_cl_object() {
  if (!editor_->query_leave()) throw EAbort("");
}

void TAppearanceEditorFrame::style_modified(TObject*) { Modified(); }

void TAppearanceEditorFrame::style_applied(TObject*) { mark_object_changed(); }

}  // namespace Zervaeditors
