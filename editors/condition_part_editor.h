// The condition frames of the rule editor (rule_editor_frame.h): one frame
// edits the condition of the rule being edited. TConditionPartEditor is the
// base; TNonEditConditionFrame serves the true and false conditions, which
// have nothing to edit; the frames of the other kinds live in
// condition_frames.h.
//
// A condition frame is owned by its rule editor and reaches the condition
// through a weak reference: the condition belongs to the rule editor's
// internal stylesheet, and an access after it was freed raises
// EDeletedObject. Every change of a control is written into the condition
// at once and reported with the rule editor's rule_changed.
#pragma once

#include "components/foundation/forms/form_templates.h"
#include "components/foundation/forms/zerva_base_frame.h"
#include "components/foundation/weak_reference.h"
#include "components/views/zerva_condition.h"
#include "platform/classes/held.h"

namespace Zervaeditors {

class TRuleEditorFrame;

// Its stored texts come in the current language.
class TConditionPartEditor : public Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame> {
  ZERVA_CLASS(TConditionPartEditor, Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame>)
  explicit TConditionPartEditor(TComponent* owner);

  // Every control holds a value that could be stored.
  virtual bool condition_valid() = 0;
  // A new condition of cls, owned by the rule editor's internal stylesheet,
  // becomes the edited one and is loaded.
  virtual void new_condition(TMetaClass* cls);
  // cond (or none) becomes the edited condition and is loaded.
  virtual void edit_condition(TZervaCondition* cond);
  bool can_edit_condition(TObject* object) { return object && can_edit_class(object->ClassType()); }
  virtual bool can_edit_class(TMetaClass* cls) = 0;

  // The edited condition; EDeletedObject when it was freed, null when none
  // was given.
  TZervaCondition* condition() const;

 protected:
  virtual void load_condition() = 0;
  virtual TZervaCondition* make_condition(TMetaClass* cls, TComponent* owner);
  // The owning rule editor (null for a frame made elsewhere).
  TRuleEditorFrame* rule_editor() const;
  // Tells the rule editor of a change.
  void rule_changed();
  // While the controls are loaded their events write nothing.
  bool is_loading() const { return loading_ > 0; }
  // (Code it runs may free the frame: then there is nothing to undo.)
  class TLoading {
   public:
    explicit TLoading(TConditionPartEditor* frame) : frame_(frame) { ++frame->loading_; }
    ~TLoading() {
      if (TConditionPartEditor* frame = frame_) --frame->loading_;
    }
    TLoading(const TLoading&) = delete;
    TLoading& operator=(const TLoading&) = delete;

   private:
    THeld<TConditionPartEditor> frame_;
  };

 private:
  int loading_ = 0;
  WRefPassive::TWeakRefBase<TZervaCondition> condition_;
  bool has_condition_ = false;
};

// The true and false conditions: nothing to edit; the empty layout.
class TNonEditConditionFrame : public TConditionPartEditor {
  ZERVA_CLASS(TNonEditConditionFrame, TConditionPartEditor)
  using TConditionPartEditor::TConditionPartEditor;

  bool condition_valid() override { return true; }
  // Exactly TTrueCondition or TFalseCondition.
  bool can_edit_class(TMetaClass* cls) override;

 protected:
  void load_condition() override {}
};

// A frame bound to condition class T: accepts T and its subclasses and
// makes new conditions of class T.
template <class T, class Base = TConditionPartEditor>
class TSpecificConditionEditorFrame : public Base {
 public:
  using Base::Base;
  bool can_edit_class(TMetaClass* cls) override { return cls && cls->InheritsFrom(T::StaticClass()); }

 protected:
  TZervaCondition* make_condition(TMetaClass*, TComponent* owner) override { return new T(owner); }
};

}  // namespace Zervaeditors
