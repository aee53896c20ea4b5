// TAppearanceEditorFrame: the page of the styles-and-rules editor that edits
// the appearance style of a view fact in an embedded style editor without
// title field (style_frame.h). The page owns the editor; the fact and its
// style belong to the view, whose code may free the fact while the page is
// open: the page then shows and writes nothing.
#pragma once

#include "editors/prop_frame_base.h"
#include "platform/classes/held.h"

class TViewFact;
class TZervaStyle;

namespace Zervaeditors {

class TStyleEditFrame;

class TAppearanceEditorFrame : public TframeCLPropBase {
  ZERVA_CLASS(TAppearanceEditorFrame, TframeCLPropBase)
  explicit TAppearanceEditorFrame(TComponent* owner);

  // True for a view fact; its appearance style is edited.
  bool can_edit_object(TObject* object) override;
  TStyleEditFrame* style_editor() const { return editor_; }
  bool AutoSave() const;
  void SetAutoSave(bool value);

 protected:
  void update_cl_pp() override;
  // A refused leave aborts the write-back silently.
  void update_cl_object() override;
  void prepare_frame() override;

 private:
  void style_modified(TObject* sender);
  void style_applied(TObject* sender);

  TStyleEditFrame* editor_ = nullptr;
  THeld<TViewFact> fact_;
};

}  // namespace Zervaeditors
