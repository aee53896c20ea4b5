// TRuleEditorFrame: edits one style rule of a stylesheet, its kind of
// condition with that condition's settings (through a condition frame,
// condition_part_editor.h) and the style it applies. It never edits the
// rule directly: it works on a copy (the working rule), lets the user test
// the copy on the real rule, save it (the copy becomes the new fallback, the
// backup rule) or revert the real rule to the fallback.
//
// The frame owns its internal stylesheet (which holds the backup and working
// rules and the conditions being edited) and its condition frame; the edited
// rule belongs to its stylesheet, and the styles listed belong to their
// holders: code may free any of them while the frame shows them, and the
// frame then forgets them. The frame listens on the working rule's style: a
// change refreshes the sample, the style's destruction clears it from the
// working rule. Main thread only.
#pragma once

#include "components/foundation/forms/form_templates.h"
#include "components/foundation/forms/zerva_base_frame.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/weak_reference.h"
#include <vector>

#include "components/views/zerva_stylesheet.h"
#include "platform/classes/component.h"
#include "platform/classes/held.h"
#include "platform/rtl/closure.h"

class TButton;
class TComboBox;
class TLabel;
class TPanel;

namespace Zervaeditors {

class TConditionPartEditor;

using TRuleChangeEvent = TClosure<void(TObject* sender, TStyleRule* rule)>;

// Its stored texts come in the current language.
class TRuleEditorFrame : public Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame> {
  ZERVA_CLASS(TRuleEditorFrame, Zervautils::form_localizer_t<Zervacube::TZervaBaseFrame>)
  explicit TRuleEditorFrame(TComponent* owner);
  ~TRuleEditorFrame() override;
  // Stops listening before the controls go.
  void BeforeDestruction() override;

  // Shows rule (the page's way to select one). A modified rule is left
  // through query_leave_rule first when rule is another one; false when
  // that refuses (nothing changes then).
  bool load_rule(TStyleRule* rule);
  // Not modified: true. Otherwise asks whether to save: Cancel false, Yes
  // save_rule, No revert_rule.
  bool query_leave_rule();
  // The real rule takes the working rule's condition and style; false with
  // a message when the condition's settings are invalid. Stays modified.
  bool test_rule();
  // test_rule, then the working rule becomes the new fallback; clean.
  bool save_rule();
  // The real rule goes back to the fallback; clean.
  bool revert_rule();
  // A condition frame or the style list changed the working rule.
  void rule_changed();

  bool modified() const { return modified_; }
  // The rule being edited (null when none, or when it was freed).
  TStyleRule* edited_rule() const;
  TStyleRule* working_rule() const { return working_; }
  TConditionPartEditor* condition_frame() const { return condition_frame_; }
  TZervaStylesheet* internal_stylesheet() const { return internal_; }

  // Handlers bound by the stored form.
  void ConditionTypeChange(TObject* sender);
  void StyleNameChange(TObject* sender);
  void bnTestClick(TObject* sender);
  void bnSaveClick(TObject* sender);
  void bnRevertClick(TObject* sender);

  TLabel* Label2 = nullptr;
  TComboBox* cbConditionType = nullptr;
  TPanel* ConditionPanel = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* cbStyleName = nullptr;
  TPanel* StyleTestPanel = nullptr;
  TButton* bnTest = nullptr;
  TButton* bnRevert = nullptr;
  TButton* bnSave = nullptr;

  // The working rule changed (Sender, working rule), or the real rule was
  // reverted (Sender, real rule): its list text may have changed.
  TRuleChangeEvent OnRuleChange;
  // The real rule was changed (Test, Save, Revert of a modified rule).
  TNotifyEvent OnRuleApplied;

 protected:
  void Loaded() override;

 private:
  // Holds lock_ above zero for a scope (code it runs may free the frame:
  // then there is nothing to unlock).
  class TLock {
   public:
    explicit TLock(TRuleEditorFrame* frame) : frame_(frame) { ++frame->lock_; }
    ~TLock() {
      if (TRuleEditorFrame* frame = frame_) --frame->lock_;
    }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

   private:
    THeld<TRuleEditorFrame> frame_;
  };

  void set_rule_modified(bool value);
  // The condition frame for cls: kept when it is of the right class, else
  // replaced; null (and none shown) for a class that has no frame.
  TConditionPartEditor* frame_for(TMetaClass* cls);
  void fill_style_list(TZervaStyle* style, TZervaStylesheet* stylesheet);
  // The list's row of style, -1 for none.
  int style_row(const TZervaStyle* style) const;
  // The listener leaves the chain it is in and joins style's (none: none).
  void listen_to(TZervaStyle* style);
  void style_notified(TObject* sender, unsigned bits);
  void style_destroying(TObject* sender);

  notify_client_t entry_;
  WRefPassive::TWeakRefBase<TZervaStyle> listened_;
  int lock_ = 0;
  TConditionPartEditor* condition_frame_ = nullptr;
  TZervaStylesheet* internal_ = nullptr;
  TStyleRule* backup_ = nullptr;
  TStyleRule* working_ = nullptr;
  THeld<TStyleRule> rule_;
  // The styles of the style list's rows.
  std::vector<THeld<TZervaStyle>> styles_;
  bool modified_ = false;
};

// The condition classes in the order of the condition type list.
TMetaClass* RuleConditionClass(int row);
int RuleConditionClassCount();

}  // namespace Zervaeditors
