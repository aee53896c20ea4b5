// The condition frames of the kinds that have settings: cell types,
// comparator (cell types, operator, value), range (cell types, two bounds
// with their inclusion), rank (directions) and formula (text and status
// limits). Each loads its controls from the edited condition and writes every
// user change into it at once (condition_part_editor.h). Text that cannot be
// read as a number or status leaves the condition's previous value and makes
// the frame invalid until it can be read again.
#pragma once

#include "editors/condition_part_editor.h"

class TCheckBox;
class TCheckListBox;
class TComboBox;
class TEdit;
class TLabel;

namespace Zervaeditors {

class TCellTypeConditionFrame : public TSpecificConditionEditorFrame<TCellTypeCondition> {
  ZERVA_CLASS(TCellTypeConditionFrame, TConditionPartEditor)
  explicit TCellTypeConditionFrame(TComponent* owner);

  bool condition_valid() override { return true; }
  void clbCellTypeClickCheck(TObject* sender);

  TLabel* Title = nullptr;
  TCheckListBox* clbCellType = nullptr;

 protected:
  void load_condition() override;
  void Loaded() override;
  // The kinds' check boxes from the condition's cell types.
  void load_cell_types();
};

class TComparatorConditionFrame
    : public TSpecificConditionEditorFrame<TComparatorCondition, TCellTypeConditionFrame> {
  ZERVA_CLASS(TComparatorConditionFrame, TCellTypeConditionFrame)
  explicit TComparatorConditionFrame(TComponent* owner);

  bool condition_valid() override { return value_readable_; }
  void ValueChanged(TObject* sender);
  void OperatorChanged(TObject* sender);

  TLabel* ValueLabel = nullptr;
  TLabel* OperatorLabel = nullptr;
  TEdit* ValueEdit = nullptr;
  TComboBox* cbOperator = nullptr;

 protected:
  void load_condition() override;
  void Loaded() override;

 private:
  bool value_readable_ = true;
};

class TRangeConditionFrame : public TSpecificConditionEditorFrame<TRangeCondition, TCellTypeConditionFrame> {
  ZERVA_CLASS(TRangeConditionFrame, TCellTypeConditionFrame)
  explicit TRangeConditionFrame(TComponent* owner);

  bool condition_valid() override { return unreadable_ == 0; }
  void cbBoundClick(TObject* sender);
  void UpperBoundChanged(TObject* sender);

  TCheckBox* cbLowerBound = nullptr;
  TCheckBox* cbUpperBound = nullptr;
  TEdit* LowerBoundEdit = nullptr;
  TEdit* UpperBoundEdit = nullptr;

 protected:
  void load_condition() override;
  void Loaded() override;

 private:
  // Bits of the bounds whose text cannot be read: 1 lower, 2 upper.
  unsigned unreadable_ = 0;
};

class TRankConditionFrame : public TSpecificConditionEditorFrame<TRankCondition> {
  ZERVA_CLASS(TRankConditionFrame, TConditionPartEditor)
  explicit TRankConditionFrame(TComponent* owner);

  bool condition_valid() override { return true; }
  void RankClick(TObject* sender);

  TCheckBox* RankDown = nullptr;
  TCheckBox* RankUp = nullptr;

 protected:
  void load_condition() override;
  void Loaded() override;
};

class TFormulaConditionFrame : public TSpecificConditionEditorFrame<TFormulaCondition> {
  ZERVA_CLASS(TFormulaConditionFrame, TConditionPartEditor)
  explicit TFormulaConditionFrame(TComponent* owner);

  bool condition_valid() override { return unreadable_ == 0; }
  void FormulaChanged(TObject* sender);
  void StatusMinChanged(TObject* sender);
  void StatusMaxChanged(TObject* sender);

  TLabel* FormulaLabel = nullptr;
  TLabel* StatusMinLabel = nullptr;
  TLabel* StatusMaxLabel = nullptr;
  TEdit* FormulaEdit = nullptr;
  TComboBox* cbStatusMin = nullptr;
  TComboBox* cbStatusMax = nullptr;

 protected:
  void load_condition() override;
  void Loaded() override;

 private:
  // index 0 StatusMin, 1 StatusMax.
  void status_changed(int index);
  void show_status(int index);

  // Bits of the parts that cannot be read: 1 formula, 2 minimum, 4 maximum;
  // a frame never loaded is not valid.
  unsigned unreadable_ = 7;
};

}  // namespace Zervaeditors
