// TZervaObjectEditor: the base of the components that open a dialog to edit
// another component. It holds the dialog's caption and the edited component,
// accepts only components of the classes get_possible_obj_classes names, and
// forgets the edited component when that one is destroyed. The dialog sits
// on the window given at construction, else on the nearest windowed owner's,
// else on the application's.
#pragma once

#include <utility>

#include "components/foundation/zerva_component.h"
#include "platform/classes/list.h"
#include "platform/controls/window_handle.h"

class TZervaObjectEditor : public TZervaComponent {
  ZERVA_CLASS(TZervaObjectEditor, TZervaComponent)

  explicit TZervaObjectEditor(TComponent* owner) : TZervaComponent(owner) {}
  TZervaObjectEditor(TComponent* owner, HWND parent_wnd) : TZervaComponent(owner), parent_wnd_(parent_wnd) {}

  // The window the dialog sits on: the one given at construction; else the
  // handle of the first TWinControl up the Owner chain (from the owner on);
  // else Application's handle, null when there is no Application.
  virtual HWND get_parent_wnd();

  const AnsiString& get_caption() const { return caption_; }
  virtual void set_caption(AnsiString caption) { caption_ = std::move(caption); }
  virtual bool store_caption() const = 0;

  // The edited object as a component (null when it is none).
  TComponent* get_zerva_component() const { return dynamic_cast<TComponent*>(object_); }
  // check_object first; the previous component stays when that raises.
  void set_zerva_component(TComponent* component);

  // Runs the editor on the edited object after check_object accepted it;
  // the editor's answer (true when it changed the object).
  bool Execute();
  // The editor's code rests on the object it edits.
  void RestsOn(TRestsOn& rests) const override;

  // Accepts null and objects of a class the editor accepts (a class list
  // searched from its end); otherwise EComponentError with message 1321.
  virtual void check_object(TObject* object);

 protected:
  // Runs the editor; true when it changed the edited object.
  virtual bool do_execute() = 0;
  virtual void get_possible_obj_classes(TClassList* classes) = 0;
  void notification(TComponent* component, TOperation operation) override;

 private:
  AnsiString caption_;
  TObject* object_ = nullptr;
  HWND parent_wnd_ = nullptr;
};
