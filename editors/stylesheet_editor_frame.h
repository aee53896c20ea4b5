// TStylesheetEditorFrame: the page of the styles-and-rules editor that lists
// the rules of a stylesheet in the order the stylesheet tries them, with
// New, Delete, Move Up, Move Down and "Populate with standard rules", and
// an embedded rule editor (rule_editor_frame.h) for the selected rule. The
// list actions change the stylesheet at once; the rule editor keeps its own
// test, save and revert cycle and is asked before another rule is shown.
// The page owns its controls and the rule editor; the stylesheet and its
// rules belong to the caller, whose code may free any of them while the page
// is open: the page then forgets what went (a gone stylesheet leaves it
// empty) and applies nothing of it.
#pragma once

#include <vector>

#include "editors/prop_frame_base.h"
#include "platform/classes/held.h"

class TBevel;
class TButton;
class TLabel;
class TListBox;
class TPanel;
class TStyleRule;
class TZervaStylesheet;

namespace Zervaeditors {

class TRuleEditorFrame;

// The stylesheet an object leads to: a grid's view's, a view's, a rule's
// own stylesheet, a view fact's, a stylesheet itself; else null.
TZervaStylesheet* StylesheetOfObject(TObject* object);

class TStylesheetEditorFrame : public TframeCLPropBase {
  ZERVA_CLASS(TStylesheetEditorFrame, TframeCLPropBase)
  explicit TStylesheetEditorFrame(TComponent* owner);

  // True when object leads to a stylesheet; a rule becomes the current one.
  bool can_edit_object(TObject* object) override;
  TRuleEditorFrame* rule_editor() const { return rule_editor_; }
  TStyleRule* current_rule() const { return current_; }
  TZervaStylesheet* stylesheet() const { return stylesheet_; }

  // Handlers bound by the stored form.
  void OnSelectRule(TObject* sender);
  void OnRuleKeyUp(TObject* sender, uint16_t& key, TShiftState shift);
  void AddClick(TObject* sender);
  void DeleteClick(TObject* sender);
  void MoveUp(TObject* sender);
  void MoveDown(TObject* sender);
  void PopulateBClick(TObject* sender);

  TPanel* LeftPanel = nullptr;
  TLabel* Label1 = nullptr;
  TListBox* RuleList = nullptr;
  TButton* bnAdd = nullptr;
  TButton* bnDelete = nullptr;
  TButton* bnPopulateStandardRules = nullptr;
  TButton* bnMoveUp = nullptr;
  TButton* bnMoveDown = nullptr;
  TPanel* FramePanel = nullptr;
  TBevel* Bevel1 = nullptr;

 protected:
  void update_cl_pp() override;
  // The rule editor is asked to leave a modified rule; a refusal (or a
  // failed save) aborts the write-back silently, so the dialog stays.
  void update_cl_object() override;
  void prepare_frame() override;
  void Loaded() override;

 private:
  // Forgets what went since the page last looked: a gone current rule
  // leaves the rule editor, the list is made again when a rule it showed
  // went. False (the page emptied) when the stylesheet went.
  bool forget_gone();
  // The list from the stylesheet's rules, the current one selected.
  void fill_list();
  void update_buttons();
  void move_current(int step);
  void rule_display_change(TObject* sender, TStyleRule* rule);
  void rule_applied(TObject* sender);

  TRuleEditorFrame* rule_editor_ = nullptr;
  THeld<TStyleRule> current_;
  THeld<TZervaStylesheet> stylesheet_;
  // The rules of the list's rows.
  std::vector<THeld<TStyleRule>> listed_;
};

}  // namespace Zervaeditors
