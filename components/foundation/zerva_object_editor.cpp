/*
 * Ties an editor component to the object it edits and finds the window for its dialog.
 * set_zerva_component checks and stores the object and asks for notice of its removal, on which
 * notification clears the pointer. Execute checks the object again and then hands over to the
 * subclass's do_execute.
 */
#include "components/foundation/zerva_object_editor.h"

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/controls/application.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/exception.h"

ZERVA_PUBLISHED(TZervaObjectEditor)

HWND TZervaObjectEditor::get_parent_wnd() {
  if (parent_wnd_) return parent_wnd_;
  for (TComponent* c = Owner(); c; c = c->Owner())
    if (auto* window = dynamic_cast<TWinControl*>(c)) return window->Handle();
  return Application ? Application->Handle() : nullptr;
}

void TZervaObjectEditor::set_zerva_component(TComponent* component) {
  if (component) check_object(component);
  // Setting the same component again stops here, so the notification is not requested twice.
  if (object_ == component) return;
  if (auto* previous = dynamic_cast<TComponent*>(object_)) previous->RemoveFreeNotification(this);
  object_ = component;
  if (component) component->FreeNotification(this);
}

// The editor serves the object it edits: when code the dialog runs frees
// it, the application's call ends with the error naming its class.
bool TZervaObjectEditor::Execute() {
  check_object(object_);
  // A named local, so that the frame lasts until do_execute has returned.
  const TServedFrame served(this);
  return do_execute();
}

void TZervaObjectEditor::RestsOn(TRestsOn& rests) const {
  rests.serve(this);
  if (object_) object_->RestsOn(rests);
}

void TZervaObjectEditor::check_object(TObject* object) {
  if (!object) return;
  TClassList classes;
  get_possible_obj_classes(&classes);
  // Descendants of a listed class pass too; an empty list refuses everything but null.
  for (int i = classes.Count() - 1; i >= 0; --i)
    if (object->InheritsFrom(classes.Items(i))) return;
  const TVarRec args[] = {Name()};
  throw EComponentError(Zervacube::FormatTextMessage(ERR_EDITOR_INVALID_OBJECT, args, 0));
}

void TZervaObjectEditor::notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == object_) object_ = nullptr;
}
