/*
 * Takes a condition into the frame and reports changes out of it. new_condition makes one and
 * passes it to edit_condition, which keeps a weak reference and then loads the controls. Changes
 * go to the owning rule editor, if there is one.
 */
#include "editors/condition_part_editor.h"

#include "editors/rule_editor_frame.h"
#include "components/views/zerva_stylesheet.h"
#include "components/foundation/zerva_enums.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TConditionPartEditor)
ZERVA_PUBLISHED(TNonEditConditionFrame)

TConditionPartEditor::TConditionPartEditor(TComponent* owner) : inherited(owner) {}

// The flag tells "none given", which returns null, from a condition that was freed, where get
// raises EDeletedObject.
TZervaCondition* TConditionPartEditor::condition() const { return has_condition_ ? condition_.get() : nullptr; }

void TConditionPartEditor::new_condition(TMetaClass* cls) {
  TRuleEditorFrame* editor = rule_editor();
  edit_condition(make_condition(cls, editor ? editor->internal_stylesheet() : nullptr));
}

void TConditionPartEditor::edit_condition(TZervaCondition* cond) {
  condition_ = WRefPassive::TWeakRefBase<TZervaCondition>(cond);
  has_condition_ = cond != nullptr;
  // Comes last because the frames' load_condition reads the condition stored above.
  load_condition();
}

TZervaCondition* TConditionPartEditor::make_condition(TMetaClass* cls, TComponent* owner) {
  return static_cast<TZervaCondition*>(ZCreateComponent(cls, owner));
}

TRuleEditorFrame* TConditionPartEditor::rule_editor() const { return dynamic_cast<TRuleEditorFrame*>(Owner()); }

void TConditionPartEditor::rule_changed() {
  if (TRuleEditorFrame* editor = rule_editor()) editor->rule_changed();
}

// Compares exact classes, so a subclass of either is refused, unlike in
// TSpecificConditionEditorFrame.
bool TNonEditConditionFrame::can_edit_class(TMetaClass* cls) {
  return cls == TTrueCondition::StaticClass() || cls == TFalseCondition::StaticClass();
}

}  // namespace Zervaeditors
