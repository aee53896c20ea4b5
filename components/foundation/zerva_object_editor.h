// TZervaObjectEditor: the base of the components that open a dialog to edit
// another component. It holds the dialog's caption and the edited component,
// accepts only components of the classes get_possible_obj_classes names, and
// forgets the edited component when that one is destroyed.
#pragma once

#include "components/foundation/zerva_component.h"
#include <utility>

#include "platform/classes/list.h"

class TZervaObjectEditor : public TZervaComponent {
  ZERVA_CLASS(TZervaObjectEditor, TZervaComponent)

  explicit TZervaObjectEditor(TComponent* owner) : TZervaComponent(owner) {}

  const AnsiString& get_caption() const { return caption_; }
  virtual void set_caption(AnsiString caption) { caption_ = std::move(caption); }
  virtual bool store_caption() const = 0;

  // The edited object as a component (null when it is none).
  TComponent* get_zerva_component() const { return dynamic_cast<TComponent*>(object_); }
  // check_object first; the previous component stays when that raises.
  void set_zerva_component(TComponent* component);

  // Accepts null and objects of a class the editor accepts (a class list
  // searched from its end); otherwise EComponentError with message 1321.
  virtual void check_object(TObject* object);

 protected:
  // Runs the editor.
  virtual void do_execute() = 0;
  virtual void get_possible_obj_classes(TClassList* classes) = 0;
  void notification(TComponent* component, TOperation operation) override;

 private:
  AnsiString caption_;
  TObject* object_ = nullptr;
};
