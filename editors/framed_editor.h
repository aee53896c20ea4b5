// TZervaFramedEditor: an object editor whose dialog is one modal page
// container (page_container.h) with the frame classes the concrete editor
// names as its pages. Each execution makes and frees its own dialog; nothing
// of it survives but what the pages wrote into the edited object.
#pragma once

#include "components/foundation/zerva_object_editor.h"

class TClassList;

namespace Zervaeditors {

class TZervaFramedEditor : public TZervaObjectEditor {
  ZERVA_CLASS(TZervaFramedEditor, TZervaObjectEditor)
  explicit TZervaFramedEditor(TComponent* owner) : TZervaObjectEditor(owner) {}
  TZervaFramedEditor(TComponent* owner, HWND parent_wnd) : TZervaObjectEditor(owner, parent_wnd) {}

  bool AutoSave() const { return auto_save_; }
  void SetAutoSave(bool value) { auto_save_ = value; }
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }
  // Published "Caption": stored only when store_caption says so.
  AnsiString Caption() const { return get_caption(); }
  void SetCaption(AnsiString value) { set_caption(std::move(value)); }
  bool caption_stored() const { return store_caption(); }

  // get_frames; EOLAPComponentError 6521 when it names none.
  void GetEditorFrameClasses(TClassList* classes);
  // Runs the dialog; true when a page changed the object (OK with a
  // write-back, Apply, a tab change that wrote a page, or a page action).
  // The dialog is freed on every path; its errors pass on.
  bool show_editor();

 protected:
  bool do_execute() override { return show_editor(); }
  // The frame classes of the dialog, in tab order.
  virtual void get_frames(TClassList* classes) = 0;

 private:
  bool auto_save_ = false;
  int help_context_ = 0;
};

}  // namespace Zervaeditors
