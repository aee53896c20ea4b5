#include "editors/stylesheet_editor_frame.h"

#include "components/foundation/forms/stored_component.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_stylesheet.h"
#include "editors/editors_message_table.h"
#include "editors/rule_editor_frame.h"
#include "platform/classes/method_table.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/controls/list_box.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/rtl/exception.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TStylesheetEditorFrame)

namespace {

void register_stylesheet_editor_frame_methods() {
  static const bool registered = [] {
    using F = TStylesheetEditorFrame;
    RegisterMethods(F::StaticClass(),
                    {PublishedMethod("OnSelectRule", &F::OnSelectRule), PublishedMethod("OnRuleKeyUp", &F::OnRuleKeyUp),
                     PublishedMethod("AddClick", &F::AddClick), PublishedMethod("DeleteClick", &F::DeleteClick),
                     PublishedMethod("MoveUp", &F::MoveUp), PublishedMethod("MoveDown", &F::MoveDown),
                     PublishedMethod("PopulateBClick", &F::PopulateBClick)});
    return true;
  }();
  (void)registered;
}

}  // namespace

TZervaStylesheet* StylesheetOfObject(TObject* object) {
  if (auto* grid = dynamic_cast<TZervaGrid*>(object)) return grid->get_view()->get_stylesheet();
  if (auto* view = dynamic_cast<TZervaView*>(object)) return view->get_stylesheet();
  if (auto* rule = dynamic_cast<TStyleRule*>(object)) return rule->stylesheet();
  if (auto* fact = dynamic_cast<TViewFact*>(object)) return fact->get_stylesheet();
  return dynamic_cast<TZervaStylesheet*>(object);
}

TStylesheetEditorFrame::TStylesheetEditorFrame(TComponent* owner) : TframeCLPropBase(owner) {
  register_stylesheet_editor_frame_methods();
  set_title_id(TXT_EDIT_TITLE_SS);
}

void TStylesheetEditorFrame::Loaded() {
  TframeCLPropBase::Loaded();
  FindStoredComponent(this, LeftPanel, "LeftPanel");
  FindStoredComponent(this, Label1, "Label1");
  FindStoredComponent(this, RuleList, "RuleList");
  FindStoredComponent(this, bnAdd, "bnAdd");
  FindStoredComponent(this, bnDelete, "bnDelete");
  FindStoredComponent(this, bnPopulateStandardRules, "bnPopulateStandardRules");
  FindStoredComponent(this, bnMoveUp, "bnMoveUp");
  FindStoredComponent(this, bnMoveDown, "bnMoveDown");
  FindStoredComponent(this, FramePanel, "FramePanel");
  FindStoredComponent(this, Bevel1, "Bevel1");
}

bool TStylesheetEditorFrame::can_edit_object(TObject* object) {
  stylesheet_ = StylesheetOfObject(object);
  current_ = dynamic_cast<TStyleRule*>(object);
  if (stylesheet_ && !current_ && stylesheet_->get_rules().Count() > 0) current_ = stylesheet_->get_rules().get_item(0);
  return stylesheet_ != nullptr;
}

void TStylesheetEditorFrame::prepare_frame() {
  if (!rule_editor_) {
    rule_editor_ = CreateStored<TRuleEditorFrame>(FramePanel);
    FramePanel->SetWidth(rule_editor_->Width() + Bevel1->Width());
    rule_editor_->SetParent(FramePanel);
    rule_editor_->SetAlign(alClient);
    rule_editor_->OnRuleChange = TRuleChangeEvent(this, &TStylesheetEditorFrame::rule_display_change);
    rule_editor_->OnRuleApplied = TNotifyEvent(this, &TStylesheetEditorFrame::rule_applied);
  }
  Constraints()->SetMinWidth(FramePanel->Width() + LeftPanel->Constraints()->MinWidth());
}

void TStylesheetEditorFrame::update_buttons() {
  const int index = RuleList->ItemIndex();
  const int count = RuleList->Items()->Count();
  rule_editor_->SetVisible(current_ != nullptr);
  rule_editor_->SetEnabled(current_ != nullptr);
  bnDelete->SetEnabled(current_ != nullptr);
  bnMoveUp->SetEnabled(current_ != nullptr && index > 0);
  bnMoveDown->SetEnabled(index >= 0 && index < count - 1);
  bnPopulateStandardRules->SetEnabled(stylesheet_->get_styleholder() != nullptr);
}

void TStylesheetEditorFrame::update_cl_pp() {
  TUpdateLock lock(this);
  TStyleRulesCollection& rules = stylesheet_->get_rules();
  if (!current_ && rules.Count() > 0) current_ = rules.get_item(0);
  TStrings* items = RuleList->Items();
  items->BeginUpdate();
  items->Clear();
  for (int i = 0; i < rules.Count(); ++i) items->AddObject(rules.get_item(i)->GetDisplayName(), rules.get_item(i));
  items->EndUpdate();
  RuleList->SetItemIndex(current_ ? items->IndexOfObject(current_) : -1);
  if (current_) rule_editor_->load_rule(current_);
  update_buttons();
}

void TStylesheetEditorFrame::update_cl_object() {
  if (!rule_editor_->query_leave_rule()) throw EAbort("");
}

void TStylesheetEditorFrame::AddClick(TObject*) {
  if (!rule_editor_->query_leave_rule()) return;
  TUpdateLock lock(this);
  current_ = static_cast<TStyleRule*>(stylesheet_->get_rules().TCollection::Add());
  mark_object_changed();
  update_cl_pp();
}

void TStylesheetEditorFrame::DeleteClick(TObject*) {
  if (!rule_editor_->query_leave_rule() || !current_) return;
  TUpdateLock lock(this);
  const int index = RuleList->ItemIndex();
  TStyleRule* doomed = current_;
  current_ = nullptr;
  doomed->Free();
  mark_object_changed();
  RuleList->Items()->Delete(index);
  const int count = RuleList->Items()->Count();
  const int next = index < count ? index : count - 1;
  RuleList->SetItemIndex(next);
  current_ = next >= 0 ? static_cast<TStyleRule*>(RuleList->Items()->Objects(next)) : nullptr;
  if (current_) rule_editor_->load_rule(current_);
  update_buttons();
}

void TStylesheetEditorFrame::OnSelectRule(TObject*) {
  const int index = RuleList->ItemIndex();
  if (index < 0) return;
  auto* clicked = static_cast<TStyleRule*>(RuleList->Items()->Objects(index));
  if (clicked == current_) return;
  TUpdateLock lock(this);
  if (rule_editor_->load_rule(clicked)) {
    current_ = clicked;
  } else {
    RuleList->SetItemIndex(RuleList->Items()->IndexOfObject(current_));
  }
  update_buttons();
}

void TStylesheetEditorFrame::OnRuleKeyUp(TObject* sender, uint16_t& key, TShiftState) {
  if (key == VK_DELETE) DeleteClick(sender);
  else if (key == VK_INSERT) AddClick(sender);
}

void TStylesheetEditorFrame::move_current(int step) {
  const int index = RuleList->ItemIndex();
  const int target = index + step;
  if (index < 0 || target < 0 || target >= RuleList->Items()->Count()) return;
  TUpdateLock lock(this);
  TStrings* items = RuleList->Items();
  items->BeginUpdate();
  const AnsiString text = items->Strings(index);
  TObject* rule = items->Objects(index);
  items->SetString(index, items->Strings(target));
  items->SetObject(index, items->Objects(target));
  items->SetString(target, text);
  items->SetObject(target, rule);
  items->EndUpdate();
  RuleList->SetItemIndex(target);
  static_cast<TStyleRule*>(items->Objects(target))->SetIndex(target);
  mark_object_changed();
  update_buttons();
}

void TStylesheetEditorFrame::MoveUp(TObject*) { move_current(-1); }
void TStylesheetEditorFrame::MoveDown(TObject*) { move_current(1); }

void TStylesheetEditorFrame::PopulateBClick(TObject*) {
  TZervaStyleHolder* holder = stylesheet_->get_styleholder();
  if (!holder) return;
  stylesheet_->PopulateWithStandardRules(holder);
  mark_object_changed();
  update_cl_pp();
}

void TStylesheetEditorFrame::rule_display_change(TObject*, TStyleRule* rule) {
  const int index = RuleList->Items()->IndexOfObject(current_);
  if (index >= 0 && rule) RuleList->Items()->SetString(index, rule->GetDisplayName());
  Modified();
}

void TStylesheetEditorFrame::rule_applied(TObject*) { mark_object_changed(); }

}  // namespace Zervaeditors
