#include "editors/rule_editor_frame.h"

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_enums.h"
#include "components/foundation/forms/stored_component.h"
#include "components/views/builtin_styles.h"
#include "components/views/zerva_stylesheet.h"
#include "editors/condition_frames.h"
#include "editors/editors_message_table.h"
#include "editors/style_frame.h"
#include "editors/style_sample.h"
#include "platform/classes/method_table.h"
#include "platform/classes/string_list.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TRuleEditorFrame)

namespace {

// The condition type list: class and text, in list order.
struct TConditionType {
  TMetaClass* (*cls)();
  int text;
};
const TConditionType kConditionTypes[] = {
    {&TTrueCondition::StaticClass, TXT_EDIT_TRUE_CONDITION},
    {&TFalseCondition::StaticClass, TXT_EDIT_FALSE_CONDITION},
    {&TRankCondition::StaticClass, TXT_EDIT_RANK_CONDITION},
    {&TCellTypeCondition::StaticClass, TXT_EDIT_CELLTYPE_CONDITION},
    {&TComparatorCondition::StaticClass, TXT_EDIT_COMPARATOR_CONDITION},
    {&TRangeCondition::StaticClass, TXT_EDIT_RANGE_CONDITION},
    {&TFormulaCondition::StaticClass, TXT_EDIT_FORMULA_CONDITION},
};

// The frame table: condition class and the class of its frame.
struct TFrameRow {
  TMetaClass* (*condition)();
  TMetaClass* (*frame)();
};
const TFrameRow kFrames[] = {
    {&TCellTypeCondition::StaticClass, &TCellTypeConditionFrame::StaticClass},
    {&TRangeCondition::StaticClass, &TRangeConditionFrame::StaticClass},
    {&TRankCondition::StaticClass, &TRankConditionFrame::StaticClass},
    {&TComparatorCondition::StaticClass, &TComparatorConditionFrame::StaticClass},
    {&TFormulaCondition::StaticClass, &TFormulaConditionFrame::StaticClass},
    {&TTrueCondition::StaticClass, &TNonEditConditionFrame::StaticClass},
    {&TFalseCondition::StaticClass, &TNonEditConditionFrame::StaticClass},
};

// The frame class for a condition class: its exact row, else the row of the
// nearest class it derives from (a subclass of one of the seven), else none.
TMetaClass* frame_class_for(TMetaClass* cls) {
  if (!cls) return nullptr;
  for (const TFrameRow& row : kFrames)
    if (row.condition() == cls) return row.frame();
  for (TMetaClass* parent = cls->ClassParent(); parent; parent = parent->ClassParent())
    for (const TFrameRow& row : kFrames)
      if (row.condition() == parent) return row.frame();
  return nullptr;
}

void register_rule_editor_frame_methods() {
  static const bool registered = [] {
    using F = TRuleEditorFrame;
    RegisterMethods(F::StaticClass(), {PublishedMethod("ConditionTypeChange", &F::ConditionTypeChange),
                                       PublishedMethod("StyleNameChange", &F::StyleNameChange),
                                       PublishedMethod("bnTestClick", &F::bnTestClick),
                                       PublishedMethod("bnSaveClick", &F::bnSaveClick),
                                       PublishedMethod("bnRevertClick", &F::bnRevertClick)});
    return true;
  }();
  (void)registered;
}

// Private copies of the style editors never show in the style list: by
// their qualified name, and by the editor that owns their holder (whatever
// its name).
const char kPrivateCopyMark[] = "StyleEditFrame..";
bool is_private_copy(const TZervaStyle* style) {
  for (TZervaStyleHolder* holder : TZervaBuiltinStyles::Self()->holders().list())
    if (holder->owns(style)) return dynamic_cast<TStyleEditFrame*>(holder->Owner()) != nullptr;
  return false;
}

}  // namespace

TMetaClass* RuleConditionClass(int row) {
  if (row < 0 || row >= RuleConditionClassCount()) return nullptr;
  return kConditionTypes[row].cls();
}

int RuleConditionClassCount() { return static_cast<int>(std::size(kConditionTypes)); }

TRuleEditorFrame::TRuleEditorFrame(TComponent* owner)
    : inherited(owner),
      entry_(notify_listener_t::TChangeEvent(this, &TRuleEditorFrame::style_notified),
             notify_client_t::TDestroyEvent(this, &TRuleEditorFrame::style_destroying)) {
  register_rule_editor_frame_methods();
  internal_ = new TZervaStylesheet(this);
  backup_ = static_cast<TStyleRule*>(internal_->get_rules().TCollection::Add());
  working_ = static_cast<TStyleRule*>(internal_->get_rules().TCollection::Add());
}

TRuleEditorFrame::~TRuleEditorFrame() { listen_to(nullptr); }

void TRuleEditorFrame::BeforeDestruction() {
  listen_to(nullptr);
  inherited::BeforeDestruction();
}

void TRuleEditorFrame::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, Label2, "Label2");
  FindStoredComponent(this, cbConditionType, "cbConditionType");
  FindStoredComponent(this, ConditionPanel, "ConditionPanel");
  FindStoredComponent(this, Label1, "Label1");
  FindStoredComponent(this, cbStyleName, "cbStyleName");
  FindStoredComponent(this, StyleTestPanel, "StyleTestPanel");
  FindStoredComponent(this, bnTest, "bnTest");
  FindStoredComponent(this, bnRevert, "bnRevert");
  FindStoredComponent(this, bnSave, "bnSave");
  set_rule_modified(false);
  show_style_sample(StyleTestPanel, nullptr);
}

TStyleRule* TRuleEditorFrame::edited_rule() const { return rule_; }

void TRuleEditorFrame::set_rule_modified(bool value) {
  modified_ = value;
  const bool enabled = value && edited_rule() != nullptr;
  for (TButton* button : {bnSave, bnTest, bnRevert})
    if (button) button->SetEnabled(enabled);
}

void TRuleEditorFrame::rule_changed() {
  if (lock_ > 0) return;
  set_rule_modified(true);
  if (OnRuleChange) OnRuleChange(this, working_);
}

bool TRuleEditorFrame::load_rule(TStyleRule* rule) {
  const THeld<TStyleRule> wanted(rule);
  TStyleRule* current = edited_rule();
  if (current && rule != current && !query_leave_rule()) return false;
  set_rule_modified(false);
  const TLock lock(this);
  // Leaving the rule shown ran code that may have freed the one wanted:
  // then none is shown.
  rule_ = wanted;
  if (TStyleRule* real = rule_) {
    // The working rule copies the real one first: the controls load from
    // the copy, which no code outside the frame reaches.
    working_->Assign(real);
    backup_->Assign(working_);
  }
  const bool shown = rule_ != nullptr;
  cbConditionType->Items()->Clear();
  for (const TConditionType& type : kConditionTypes)
    cbConditionType->Items()->Add(Zervacube::LocalizeTextMessage(type.text));
  const THeld<TZervaCondition> condition(shown ? working_->get_condition() : nullptr);
  TMetaClass* cls = condition ? condition->ClassType() : nullptr;
  int row = 0;
  for (int i = 0; i < RuleConditionClassCount(); ++i)
    if (kConditionTypes[i].cls() == cls) row = i;
  cbConditionType->SetItemIndex(row);
  TStyleRule* real = rule_;
  fill_style_list(shown ? working_->get_style() : nullptr, real ? real->stylesheet() : nullptr);
  if (TConditionPartEditor* frame = frame_for(cls)) frame->edit_condition(condition);
  listen_to(shown ? working_->get_style() : nullptr);
  show_style_sample(StyleTestPanel, shown ? working_->get_style() : nullptr);
  return true;
}

bool TRuleEditorFrame::query_leave_rule() {
  if (!modified_) return true;
  switch (msg_box(TXT_EDIT_SAVE_RULE_CHANGES_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return save_rule();
    case IDNO:
      return revert_rule();
    default:
      return false;
  }
}

bool TRuleEditorFrame::test_rule() {
  if (!modified_) return true;
  if (condition_frame_ && !condition_frame_->condition_valid()) {
    msg_box(TXT_EDIT_INVALID_CONDITION, MB_OK | MB_ICONERROR);
    return false;
  }
  if (TStyleRule* rule = edited_rule()) {
    rule->Assign(working_);
    if (OnRuleApplied) OnRuleApplied(this);
  }
  return true;
}

bool TRuleEditorFrame::save_rule() {
  if (!modified_) return true;
  if (!test_rule()) return false;
  backup_->Assign(working_);
  set_rule_modified(false);
  return true;
}

bool TRuleEditorFrame::revert_rule() {
  if (modified_) {
    if (TStyleRule* rule = edited_rule()) {
      rule->Assign(backup_);
      if (OnRuleApplied) OnRuleApplied(this);
      // Code told of the change may have freed the rule.
      if (OnRuleChange && edited_rule()) OnRuleChange(this, edited_rule());
    }
  }
  set_rule_modified(false);
  return true;
}

void TRuleEditorFrame::bnTestClick(TObject*) { test_rule(); }
void TRuleEditorFrame::bnSaveClick(TObject*) { save_rule(); }

void TRuleEditorFrame::bnRevertClick(TObject*) {
  revert_rule();
  // Every control again from the restored rule.
  load_rule(edited_rule());
}

TConditionPartEditor* TRuleEditorFrame::frame_for(TMetaClass* cls) {
  TMetaClass* frame_class = frame_class_for(cls);
  if (condition_frame_ && condition_frame_->ClassType() == frame_class) return condition_frame_;
  if (TConditionPartEditor* old = condition_frame_) {
    condition_frame_ = nullptr;
    old->Free();
    // Code the old frame's going ran may have freed this editor (its
    // dialog): nothing was asked while it went; asked now, as after a call
    // out, this code ends here.
    TInDestructor::TakeEnding();
    TCallOutCheckpoint::AskCode();
  }
  if (!frame_class) return nullptr;
  // Code its making calls may free this editor (its dialog): the making ends
  // there.
  TConditionPartEditor* frame = CreateStoredOf<TConditionPartEditor>(frame_class, this);
  if (!frame) return nullptr;
  frame->SetBounds(0, 0, ConditionPanel->Width(), ConditionPanel->Height());
  frame->SetParent(ConditionPanel);
  condition_frame_ = frame;
  return frame;
}

void TRuleEditorFrame::fill_style_list(TZervaStyle* style, TZervaStylesheet* stylesheet) {
  // The names and styles, read before the list is touched.
  TStringList names;
  TZervaBuiltinStyles::Self()->holders().EnumStyleNames(stylesheet, &names);
  styles_.clear();
  std::vector<AnsiString> shown;
  for (int i = 0; i < names.Count(); ++i) {
    auto* listed = static_cast<TZervaStyle*>(names.Objects(i));
    if (names.Strings(i).Pos(kPrivateCopyMark) > 0 || is_private_copy(listed)) continue;
    shown.push_back(names.Strings(i));
    styles_.emplace_back(listed);
  }
  TStrings* items = cbStyleName->Items();
  items->BeginUpdate();
  items->Clear();
  for (size_t i = 0; i < shown.size(); ++i) items->AddObject(shown[i], styles_[i]);
  items->EndUpdate();
  cbStyleName->SetItemIndex(style_row(style));
}

int TRuleEditorFrame::style_row(const TZervaStyle* style) const {
  if (!style) return -1;
  for (size_t i = 0; i < styles_.size(); ++i)
    if (styles_[i].get() == style) return static_cast<int>(i);
  return -1;
}

void TRuleEditorFrame::listen_to(TZervaStyle* style) {
  // Out of the old chain first, so that only the style in use can clear it.
  if (TZervaStyle* old = listened_.peek()) old->chain().remove(entry_);
  listened_ = WRefPassive::TWeakRefBase<TZervaStyle>(style);
  if (style) style->chain().add(entry_);
}

void TRuleEditorFrame::ConditionTypeChange(TObject*) {
  if (lock_ > 0 || !edited_rule()) return;
  TMetaClass* cls = RuleConditionClass(cbConditionType->ItemIndex());
  TConditionPartEditor* frame = frame_for(cls);
  if (!frame) return;
  frame->new_condition(cls);
  working_->set_condition(frame->condition());
  // The rule may have taken a copy: the frame edits what the rule holds.
  if (working_->peek_condition() != frame->condition()) frame->edit_condition(working_->peek_condition());
  rule_changed();
}

void TRuleEditorFrame::StyleNameChange(TObject*) {
  if (lock_ > 0 || !edited_rule()) return;
  const int index = cbStyleName->ItemIndex();
  const THeld<TZervaStyle> chosen = index >= 0 && index < static_cast<int>(styles_.size())
                                        ? styles_[static_cast<size_t>(index)]
                                        : THeld<TZervaStyle>();
  if (chosen.went()) {
    // A style that went since the list was made is no choice: the list
    // shows what is left and the working rule's style again.
    const TLock lock(this);
    TZervaStyle* kept = working_->get_style();
    TStyleRule* rule = edited_rule();
    fill_style_list(kept, rule ? rule->stylesheet() : nullptr);
    return;
  }
  working_->set_style(chosen);
  // Code told of the change may have freed the style: the working rule,
  // which holds it weakly, says what is left.
  listen_to(working_->get_style());
  show_style_sample(StyleTestPanel, working_->get_style());
  rule_changed();
}

void TRuleEditorFrame::style_notified(TObject*, unsigned) { show_style_sample(StyleTestPanel, working_->get_style()); }

void TRuleEditorFrame::style_destroying(TObject*) {
  const int index = cbStyleName->ItemIndex();
  if (index < 0) return;
  const TLock lock(this);
  working_->set_style(nullptr);
  listened_ = WRefPassive::TWeakRefBase<TZervaStyle>();
  cbStyleName->Items()->BeginUpdate();
  cbStyleName->Items()->Delete(index);
  cbStyleName->Items()->EndUpdate();
  if (index < static_cast<int>(styles_.size())) styles_.erase(styles_.begin() + index);
  cbStyleName->SetItemIndex(-1);
  show_style_sample(StyleTestPanel, nullptr);
}

}  // namespace Zervaeditors
