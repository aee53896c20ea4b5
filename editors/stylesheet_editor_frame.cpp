/*
 * Shows a stylesheet's rules in a list box and turns buttons, keys and clicks into changes of the
 * stylesheet, with one rule open in an embedded editor. can_edit_object sets the stylesheet and
 * current rule, and prepare_frame must have created the rule editor before forget_gone or
 * update_buttons runs. fill_list builds listed_ and the rows together, so a row's index also finds
 * its rule. The held references can go null whenever outside code runs, so the list handlers begin
 * with forget_gone and ask it again after such calls.
 */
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
#include "platform/rtl/call_out.h"
#include "platform/rtl/exception.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TStylesheetEditorFrame)

namespace {

void register_stylesheet_editor_frame_methods() {
  // The static's initializer runs once, so creating a second page does not register the methods
  // again.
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

// A null object fails each cast in turn and comes out of the last one as null, so callers need not
// test it first.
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

// Binds the controls by name once the base class has loaded. The later methods use these pointers
// without a null test, so a control renamed in the stored form must be renamed here too.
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

// This query also sets the page's state: both members are overwritten even when the answer is
// false. An object that is not itself a rule makes the stylesheet's first rule current, if there
// is one.
bool TStylesheetEditorFrame::can_edit_object(TObject* object) {
  stylesheet_ = StylesheetOfObject(object);
  current_ = dynamic_cast<TStyleRule*>(object);
  if (stylesheet_ && !current_ && stylesheet_->get_rules().Count() > 0) current_ = stylesheet_->get_rules().get_item(0);
  return stylesheet_ != nullptr;
}

void TStylesheetEditorFrame::prepare_frame() {
  // The rule editor is created once and kept when the page is prepared again.
  if (!rule_editor_) {
    rule_editor_ = CreateStored<TRuleEditorFrame>(FramePanel);
    // The panel takes its width from the editor before alClient makes the editor follow the panel;
    // in the other order the editor's own width would be lost.
    FramePanel->SetWidth(rule_editor_->Width() + Bevel1->Width());
    rule_editor_->SetParent(FramePanel);
    rule_editor_->SetAlign(alClient);
    rule_editor_->OnRuleChange = TRuleChangeEvent(this, &TStylesheetEditorFrame::rule_display_change);
    rule_editor_->OnRuleApplied = TNotifyEvent(this, &TStylesheetEditorFrame::rule_applied);
  }
  Constraints()->SetMinWidth(FramePanel->Width() + LeftPanel->Constraints()->MinWidth());
}

bool TStylesheetEditorFrame::forget_gone() {
  TUpdateLock lock(this);
  if (!stylesheet_) {
    current_ = nullptr;
    listed_.clear();
    RuleList->Items()->Clear();
    rule_editor_->load_rule(nullptr);
    update_buttons();
    return false;
  }
  if (current_.went()) {
    current_ = nullptr;
    rule_editor_->load_rule(nullptr);
    RuleList->SetItemIndex(-1);
  }
  for (const THeld<TStyleRule>& rule : listed_)
    if (!rule) {
      // fill_list clears and refills listed_, the vector this loop is walking, so the loop must
      // end right after it. One rebuild also drops every other row whose rule went.
      fill_list();
      break;
    }
  update_buttons();
  // Tested again rather than returning true, because the calls above may have run code that freed
  // the stylesheet.
  return stylesheet_ != nullptr;
}

void TStylesheetEditorFrame::fill_list() {
  // What the rows show, read before the list box is touched.
  TStyleRulesCollection& rules = stylesheet_.needed()->get_rules();
  // Row i of the list box will stand for listed_[i]; the handlers turn an item index into a rule
  // through this vector.
  listed_.clear();
  std::vector<AnsiString> names;
  for (int i = 0; i < rules.Count(); ++i) {
    listed_.emplace_back(rules.get_item(i));
    names.push_back(rules.get_item(i)->GetDisplayName());
  }
  int selected = -1;
  TStrings* items = RuleList->Items();
  items->BeginUpdate();
  items->Clear();
  for (size_t i = 0; i < names.size(); ++i) {
    items->AddObject(names[i], listed_[i]);
    // Without the test of current_, a row whose rule has just gone would compare null with null
    // and be selected although no rule is current.
    if (current_ && listed_[i] == current_.get()) selected = static_cast<int>(i);
  }
  items->EndUpdate();
  RuleList->SetItemIndex(selected);
}

void TStylesheetEditorFrame::update_buttons() {
  const int index = RuleList->ItemIndex();
  const int count = RuleList->Items()->Count();
  const bool current = current_ != nullptr;
  rule_editor_->SetVisible(current);
  rule_editor_->SetEnabled(current);
  bnDelete->SetEnabled(current);
  // Of three rows, row 0 can only move down, row 2 only up, and row 1 both ways; with no selection
  // the index is -1 and both buttons are off.
  bnMoveUp->SetEnabled(current && index > 0);
  bnMoveDown->SetEnabled(index >= 0 && index < count - 1);
  TZervaStylesheet* sheet = stylesheet_;
  bnPopulateStandardRules->SetEnabled(sheet && sheet->get_styleholder() != nullptr);
  bnAdd->SetEnabled(sheet != nullptr);
}

void TStylesheetEditorFrame::update_cl_pp() {
  TUpdateLock lock(this);
  if (!forget_gone()) return;
  TStyleRulesCollection& rules = stylesheet_->get_rules();
  // A current rule that is still alive is kept, so a refresh does not jump back to the top of the
  // list.
  if (!current_ && rules.Count() > 0) current_ = rules.get_item(0);
  fill_list();
  if (current_) rule_editor_->load_rule(current_);
  update_buttons();
}

void TStylesheetEditorFrame::update_cl_object() {
  if (!forget_gone()) return;
  // The list actions have already changed the stylesheet, so only the open rule's pending edits
  // remain to be settled here.
  if (!rule_editor_->query_leave_rule()) throw EAbort("");
}

void TStylesheetEditorFrame::AddClick(TObject*) {
  // Asking to leave the rule can run outside code, so what is still there is checked both before
  // and after the question.
  if (!forget_gone() || !rule_editor_->query_leave_rule() || !forget_gone()) return;
  TUpdateLock lock(this);
  // The pointer is only compared below, never dereferenced, since the new rule may be gone by the
  // time Add returns.
  const TCollectionItem* added = stylesheet_->get_rules().TCollection::Add();
  // Code told of the new rule may have freed the stylesheet, or the rule:
  // it is current only while the stylesheet still lists it.
  TStyleRulesCollection& rules = stylesheet_.needed()->get_rules();
  current_ = nullptr;
  for (int i = 0; i < rules.Count(); ++i)
    if (static_cast<const TCollectionItem*>(rules.get_item(i)) == added) current_ = rules.get_item(i);
  mark_object_changed();
  // If the new rule did not survive, current_ is null here and the refresh falls back to the first
  // rule.
  update_cl_pp();
}

void TStylesheetEditorFrame::DeleteClick(TObject*) {
  if (!forget_gone() || !rule_editor_->query_leave_rule() || !forget_gone() || !current_) return;
  TUpdateLock lock(this);
  // Read before the rule is freed, because rebuilding the list afterwards loses the selection.
  const int index = RuleList->ItemIndex();
  const THeld<TStyleRule> doomed = current_;
  // Cleared first, so that code running while the rule is freed finds no current rule.
  current_ = nullptr;
  doomed->Free();
  // Code the rule's going ran may have freed this page or what it rests
  // on: nothing was asked while the rule went; asked now, as after a call
  // out, this code ends here.
  TInDestructor::TakeEnding();
  TCallOutCheckpoint::AskCode();
  mark_object_changed();
  // The rule's row leaves the list with it.
  if (!forget_gone()) return;
  const int count = static_cast<int>(listed_.size());
  // The rule that moved up into the freed row is selected, or the new last one. Deleting row 1 of
  // four selects row 1 again, deleting row 3 selects row 2, and deleting the sole rule gives -1,
  // no selection.
  const int next = index < count ? index : count - 1;
  RuleList->SetItemIndex(next);
  current_ = next >= 0 ? listed_[static_cast<size_t>(next)] : THeld<TStyleRule>();
  if (current_) rule_editor_->load_rule(current_);
  update_buttons();
}

void TStylesheetEditorFrame::OnSelectRule(TObject*) {
  if (!forget_gone()) return;
  const int index = RuleList->ItemIndex();
  if (index < 0 || index >= static_cast<int>(listed_.size())) return;
  const THeld<TStyleRule> clicked = listed_[static_cast<size_t>(index)];
  // A click on the rule already open must not load it again.
  if (clicked.get() == current_.get()) return;
  TUpdateLock lock(this);
  if (rule_editor_->load_rule(clicked)) current_ = clicked;
  if (!forget_gone()) return;
  // The list box has already moved to the clicked row, so the selection is set again from
  // current_. If row 0 is current and the editor refuses to show row 2, the selection returns to
  // row 0.
  RuleList->SetItemIndex(-1);
  for (size_t i = 0; i < listed_.size(); ++i)
    if (current_ && listed_[i] == current_.get()) RuleList->SetItemIndex(static_cast<int>(i));
  update_buttons();
}

// The keys do not look at whether the buttons are enabled; the click handlers make their own
// checks.
void TStylesheetEditorFrame::OnRuleKeyUp(TObject* sender, uint16_t& key, TShiftState) {
  if (key == VK_DELETE) DeleteClick(sender);
  else if (key == VK_INSERT) AddClick(sender);
}

// Swaps the selected rule with the one step rows away, first in listed_ and the list box, then in
// the stylesheet. With step -1, row 2 trades places with row 1, while row 0 has target -1 and
// stays.
void TStylesheetEditorFrame::move_current(int step) {
  if (!forget_gone()) return;
  const int index = RuleList->ItemIndex();
  const int target = index + step;
  if (index < 0 || target < 0 || target >= static_cast<int>(listed_.size())) return;
  TUpdateLock lock(this);
  const THeld<TStyleRule> moved = listed_[static_cast<size_t>(index)];
  const THeld<TStyleRule> neighbour = listed_[static_cast<size_t>(target)];
  std::swap(listed_[static_cast<size_t>(index)], listed_[static_cast<size_t>(target)]);
  TStrings* items = RuleList->Items();
  items->BeginUpdate();
  // Kept aside because the next line overwrites this row's text.
  const AnsiString text = items->Strings(index);
  items->SetString(index, items->Strings(target));
  items->SetObject(index, neighbour);
  items->SetString(target, text);
  items->SetObject(target, moved);
  items->EndUpdate();
  RuleList->SetItemIndex(target);
  // The rule takes its neighbour's place in the stylesheet (code that ran
  // meanwhile may have freed either).
  if (moved && neighbour) moved->SetIndex(neighbour->index());
  mark_object_changed();
  if (forget_gone()) update_buttons();
}

void TStylesheetEditorFrame::MoveUp(TObject*) { move_current(-1); }
void TStylesheetEditorFrame::MoveDown(TObject*) { move_current(1); }

void TStylesheetEditorFrame::PopulateBClick(TObject*) {
  if (!forget_gone()) return;
  TZervaStyleHolder* holder = stylesheet_->get_styleholder();
  if (!holder) return;
  stylesheet_->PopulateWithStandardRules(holder);
  mark_object_changed();
  // The refresh looks again for anything that went while the rules were being added, and lists the
  // new ones.
  update_cl_pp();
}

void TStylesheetEditorFrame::rule_display_change(TObject*, TStyleRule* rule) {
  // The row is found through current_, not through the rule passed in, which only supplies the
  // name to show.
  int index = -1;
  for (size_t i = 0; i < listed_.size(); ++i)
    if (current_ && listed_[i] == current_.get()) index = static_cast<int>(i);
  if (index >= 0 && rule) RuleList->Items()->SetString(index, rule->GetDisplayName());
  Modified();
}

// Applying a rule reports the edited object as changed, whereas a mere display change above only
// calls Modified.
void TStylesheetEditorFrame::rule_applied(TObject*) { mark_object_changed(); }

}  // namespace Zervaeditors
