/*
 * Lets the user edit five kinds of condition, each on its own page with the same cycle: the
 * constructor registers the handlers, Loaded binds the stored controls, load_condition fills them,
 * and the handlers write each edit straight into the condition and call rule_changed. Handlers do
 * nothing while a TLoading guard is alive or no condition is set, so filling a control is not
 * taken for an edit. A number or status that cannot be read leaves the condition's last value in
 * place and is remembered in value_readable_ or unreadable_.
 */
#include "editors/condition_frames.h"

#include "components/cube/calc_formula.h"
#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_enums.h"
#include "components/foundation/forms/stored_component.h"
#include "editors/editors_message_table.h"
#include "platform/classes/method_table.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/list_box.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"

namespace Zervaeditors {

ZERVA_PUBLISHED(TCellTypeConditionFrame)
ZERVA_PUBLISHED(TComparatorConditionFrame)
ZERVA_PUBLISHED(TRangeConditionFrame)
ZERVA_PUBLISHED(TRankConditionFrame)
ZERVA_PUBLISHED(TFormulaConditionFrame)

namespace {

// The cell kinds in list order with their texts.
const struct {
  // The position here is also the row in the check list: loading and clicking both index the table
  // by row, so the order of entries and of list items must stay the same.
  TDatapointCategory kind;
  int text;
} kCellKinds[] = {{dpcLeaf, TXT_EDIT_CELL_NAME_LEAF},
                  {dpcNode, TXT_EDIT_CELL_NAME_NODE},
                  {dpcTop, TXT_EDIT_CELL_NAME_TOP},
                  {dpcRoot, TXT_EDIT_CELL_NAME_ROOT}};

// The operators in list order with their signs.
const struct {
  // The row in the operator box is the index into this table, in both directions: co_GE is shown
  // as row 3, and picking row 3 stores co_GE.
  TComparisonOperator op;
  const char* sign;
} kOperators[] = {{co_LT, "<"}, {co_LE, "\u2264"}, {co_GT, ">"}, {co_GE, "\u2265"}, {co_EQ, "="}, {co_NE, "\u2260"}};

// The status codes 0, -1, ..., -12 in list order (item i is code -i).
constexpr int kStatusItems = 13;

// A status name or an integer; other text (which the conversion would take
// as 0) cannot be read.
bool read_status(const AnsiString& text, int& code) {
  const AnsiString trimmed = Trim(text);
  // The conversion gives 0 for status 0 and for unknown text alike, so a 0 counts only if the text
  // is "0" or the name of status 0 in any letter case. " 0 " is trimmed and accepted; a misspelt
  // name also converts to 0 but matches neither and is refused.
  code = StringToStatusCode(trimmed);
  if (code != 0) return true;
  return trimmed == "0" || SameText(trimmed, StatusCodeToString(0));
}

void register_condition_frames_methods() {
  // The initializer of a local static runs on the first call only, so every constructor can call
  // this and the handlers are still registered once, before any frame reaches Loaded.
  static const bool registered = [] {
    RegisterMethods(TCellTypeConditionFrame::StaticClass(),
                    {PublishedMethod("clbCellTypeClickCheck", &TCellTypeConditionFrame::clbCellTypeClickCheck)});
    RegisterMethods(TComparatorConditionFrame::StaticClass(),
                    {PublishedMethod("ValueChanged", &TComparatorConditionFrame::ValueChanged),
                     PublishedMethod("OperatorChanged", &TComparatorConditionFrame::OperatorChanged)});
    RegisterMethods(TRangeConditionFrame::StaticClass(),
                    {PublishedMethod("cbBoundClick", &TRangeConditionFrame::cbBoundClick),
                     PublishedMethod("UpperBoundChanged", &TRangeConditionFrame::UpperBoundChanged)});
    RegisterMethods(TRankConditionFrame::StaticClass(), {PublishedMethod("RankClick", &TRankConditionFrame::RankClick)});
    RegisterMethods(TFormulaConditionFrame::StaticClass(),
                    {PublishedMethod("FormulaChanged", &TFormulaConditionFrame::FormulaChanged),
                     PublishedMethod("StatusMinChanged", &TFormulaConditionFrame::StatusMinChanged),
                     PublishedMethod("StatusMaxChanged", &TFormulaConditionFrame::StatusMaxChanged)});
    return true;
  }();
  (void)registered;
}

}  // namespace

// ---- cell types

TCellTypeConditionFrame::TCellTypeConditionFrame(TComponent* owner) : TSpecificConditionEditorFrame(owner) {
  register_condition_frames_methods();
}

void TCellTypeConditionFrame::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, Title, "Title");
  FindStoredComponent(this, clbCellType, "clbCellType");
}

void TCellTypeConditionFrame::load_cell_types() {
  // The captions are added once; loading another condition finds the list filled and refreshes
  // only the check marks.
  if (clbCellType->Items()->Count() == 0)
    for (const auto& kind : kCellKinds) clbCellType->Items()->Add(Zervacube::LocalizeTextMessage(kind.text));
  const TDatapointCategories types = static_cast<TCellTypeDepend*>(condition())->get_celltypes();
  for (int i = 0; i < 4; ++i) clbCellType->SetChecked(i, types.Contains(kCellKinds[i].kind));
}

void TCellTypeConditionFrame::load_condition() {
  TLoading loading(this);
  if (condition()) load_cell_types();
}

void TCellTypeConditionFrame::clbCellTypeClickCheck(TObject*) {
  if (is_loading() || !condition()) return;
  // The set is rebuilt from all four boxes instead of toggling the clicked one. With rows 0 and 2
  // checked it becomes dpcLeaf and dpcTop; with none checked it is empty.
  TDatapointCategories types;
  for (int i = 0; i < 4; ++i)
    if (clbCellType->Checked(i)) types << kCellKinds[i].kind;
  static_cast<TCellTypeDepend*>(condition())->set_celltypes(types);
  rule_changed();
}

// ---- comparator

TComparatorConditionFrame::TComparatorConditionFrame(TComponent* owner) : TSpecificConditionEditorFrame(owner) {
  register_condition_frames_methods();
}

void TComparatorConditionFrame::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, ValueLabel, "ValueLabel");
  FindStoredComponent(this, OperatorLabel, "OperatorLabel");
  FindStoredComponent(this, ValueEdit, "ValueEdit");
  FindStoredComponent(this, cbOperator, "cbOperator");
}

void TComparatorConditionFrame::load_condition() {
  TLoading loading(this);
  auto* c = static_cast<TComparatorCondition*>(condition());
  if (!c) return;
  load_cell_types();
  value_readable_ = true;
  ValueEdit->SetText(FloatToStr(c->get_value()));
  cbOperator->Items()->Clear();
  // An operator that is not in the table shows row 0, while the condition keeps its own operator
  // until the user picks a row.
  int row = 0;
  for (int i = 0; i < static_cast<int>(std::size(kOperators)); ++i) {
    cbOperator->Items()->Add(kOperators[i].sign);
    if (kOperators[i].op == c->get_operator()) row = i;
  }
  cbOperator->SetItemIndex(row);
}

void TComparatorConditionFrame::ValueChanged(TObject*) {
  if (is_loading() || !condition()) return;
  double value = 0;
  // If 5 is stored and the new text does not convert, the condition keeps 5 and only the flag
  // turns false. rule_changed runs either way, so the change in readability is reported too.
  value_readable_ = ZStringToDouble(ValueEdit->Text(), &value);
  if (value_readable_) static_cast<TComparatorCondition*>(condition())->set_value(value);
  rule_changed();
}

void TComparatorConditionFrame::OperatorChanged(TObject*) {
  if (is_loading() || !condition()) return;
  const int row = cbOperator->ItemIndex();
  if (row < 0 || row >= static_cast<int>(std::size(kOperators))) return;
  static_cast<TComparatorCondition*>(condition())->set_operator(kOperators[row].op);
  rule_changed();
}

// ---- range

TRangeConditionFrame::TRangeConditionFrame(TComponent* owner) : TSpecificConditionEditorFrame(owner) {
  register_condition_frames_methods();
}

void TRangeConditionFrame::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, cbLowerBound, "cbLowerBound");
  FindStoredComponent(this, cbUpperBound, "cbUpperBound");
  FindStoredComponent(this, LowerBoundEdit, "LowerBoundEdit");
  FindStoredComponent(this, UpperBoundEdit, "UpperBoundEdit");
  // The tags name the bound: 0 lower, 1 upper.
  cbLowerBound->SetTag(vb_Lower);
  LowerBoundEdit->SetTag(vb_Lower);
  cbUpperBound->SetTag(vb_Upper);
  UpperBoundEdit->SetTag(vb_Upper);
}

void TRangeConditionFrame::load_condition() {
  TLoading loading(this);
  auto* c = static_cast<TRangeCondition*>(condition());
  if (!c) return;
  load_cell_types();
  unreadable_ = 0;
  // Each bound's number is shown even when the bound is not included; the check box alone tells
  // whether it is.
  const TValueBounds bounds = c->get_include_bounds();
  cbLowerBound->SetChecked(bounds.Contains(vb_Lower));
  LowerBoundEdit->SetText(FloatToStr(c->get_bound(false)));
  cbUpperBound->SetChecked(bounds.Contains(vb_Upper));
  UpperBoundEdit->SetText(FloatToStr(c->get_bound(true)));
}

void TRangeConditionFrame::cbBoundClick(TObject* sender) {
  if (is_loading() || !condition()) return;
  auto* box = static_cast<TCheckBox*>(sender);
  static_cast<TRangeCondition*>(condition())->set_included(box->Tag() == vb_Upper, box->Checked());
  rule_changed();
}

void TRangeConditionFrame::UpperBoundChanged(TObject* sender) {
  if (is_loading() || !condition()) return;
  auto* edit = static_cast<TEdit*>(sender);
  // The tag given in Loaded tells which edit sent the event, so one handler can serve both bounds.
  const bool upper = edit->Tag() == vb_Upper;
  // Each bound has its own bit, so correcting one does not hide a problem in the other: with both
  // unreadable the mask is 3, and a readable lower bound leaves 2.
  const unsigned bit = upper ? 2u : 1u;
  double value = 0;
  if (ZStringToDouble(edit->Text(), &value)) {
    unreadable_ &= ~bit;
    static_cast<TRangeCondition*>(condition())->set_bound(upper, value);
  } else {
    unreadable_ |= bit;
  }
  rule_changed();
}

// ---- rank

TRankConditionFrame::TRankConditionFrame(TComponent* owner) : TSpecificConditionEditorFrame(owner) {
  register_condition_frames_methods();
}

void TRankConditionFrame::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, RankDown, "RankDown");
  FindStoredComponent(this, RankUp, "RankUp");
}

void TRankConditionFrame::load_condition() {
  TLoading loading(this);
  auto* c = static_cast<TRankCondition*>(condition());
  if (!c) return;
  RankUp->SetChecked(c->get_rank(1));
  RankDown->SetChecked(c->get_rank(0));
}

void TRankConditionFrame::RankClick(TObject*) {
  if (is_loading() || !condition()) return;
  auto* c = static_cast<TRankCondition*>(condition());
  // Either click writes both directions, index 1 for up and 0 for down, so the condition matches
  // the two controls as a pair.
  c->set_rank(1, RankUp->Checked());
  c->set_rank(0, RankDown->Checked());
  rule_changed();
}

// ---- formula

TFormulaConditionFrame::TFormulaConditionFrame(TComponent* owner) : TSpecificConditionEditorFrame(owner) {
  register_condition_frames_methods();
}

void TFormulaConditionFrame::Loaded() {
  inherited::Loaded();
  FindStoredComponent(this, FormulaLabel, "FormulaLabel");
  FindStoredComponent(this, StatusMinLabel, "StatusMinLabel");
  FindStoredComponent(this, StatusMaxLabel, "StatusMaxLabel");
  FindStoredComponent(this, FormulaEdit, "FormulaEdit");
  FindStoredComponent(this, cbStatusMin, "cbStatusMin");
  FindStoredComponent(this, cbStatusMax, "cbStatusMax");
}

void TFormulaConditionFrame::show_status(int index) {
  TComboBox* box = index == 0 ? cbStatusMin : cbStatusMax;
  const int code = static_cast<TFormulaCondition*>(condition())->get_status(index);
  // status_changed calls this in the middle of an edit, outside load_condition's guard; without
  // one here, setting the box could come back as another edit.
  TLoading loading(this);
  // Code -5 selects item 5 and -12 the last item, 12. Both -13 and 3 fall outside the list and are
  // shown as numbers.
  if (code <= 0 && -code < kStatusItems) {
    box->SetItemIndex(-code);
  } else {
    // An abort code: its number, no item.
    box->SetItemIndex(-1);
    box->SetText(IntToStr(code));
  }
}

void TFormulaConditionFrame::load_condition() {
  TLoading loading(this);
  auto* c = static_cast<TFormulaCondition*>(condition());
  if (!c) return;
  FormulaEdit->SetText(c->get_formula());
  for (TComboBox* box : {cbStatusMin, cbStatusMax}) {
    box->Items()->Clear();
    // Item i must stand for code -i, because status_changed negates the chosen index to get the
    // code. The items must also be in place before show_status selects one.
    for (int i = 0; i < kStatusItems; ++i) box->Items()->Add(StatusCodeToString(-i));
  }
  show_status(0);
  show_status(1);
  unreadable_ = 0;
}

void TFormulaConditionFrame::FormulaChanged(TObject*) {
  if (is_loading() || !condition()) return;
  // The formula is handed over as typed, with no check on this page.
  static_cast<TFormulaCondition*>(condition())->set_formula(FormulaEdit->Text());
  unreadable_ &= ~1u;
  rule_changed();
}

void TFormulaConditionFrame::status_changed(int index) {
  if (is_loading() || !condition()) return;
  auto* c = static_cast<TFormulaCondition*>(condition());
  TComboBox* box = index == 0 ? cbStatusMin : cbStatusMax;
  // Bit 1 belongs to the formula, 2 to the minimum and 4 to the maximum.
  const unsigned own_bit = index == 0 ? 2u : 4u;
  const unsigned other_bit = index == 0 ? 4u : 2u;
  const int other = 1 - index;
  // Read before the write below, since setting one limit can move the other and the comparison at
  // the end needs the old value.
  const int other_before = c->get_status(other);
  if (box->ItemIndex() < 0) {
    // Typed: a status name or number.
    unreadable_ &= ~own_bit;
    int code = 0;
    if (read_status(box->Text(), code)) {
      c->set_status(index, code);
      // The test uses the code the condition now holds, not the one typed. A positive code stays
      // in the box as the user typed it.
      if (c->get_status(index) <= 0) show_status(index);  // a typed name snaps to its item
    } else {
      unreadable_ |= own_bit;
    }
  } else {
    unreadable_ &= ~own_bit;
    // A chosen item is readable by definition: item 4 stores -4 and item 0 stores 0.
    c->set_status(index, -box->ItemIndex());
  }
  if (c->get_status(other) != other_before) {
    // The condition kept the pair ordered by moving the other limit.
    show_status(other);
    unreadable_ &= ~other_bit;
  }
  rule_changed();
}

void TFormulaConditionFrame::StatusMinChanged(TObject*) { status_changed(0); }
void TFormulaConditionFrame::StatusMaxChanged(TObject*) { status_changed(1); }

}  // namespace Zervaeditors
