// Conditions: whether a style rule applies to one cell.
//
// Seven kinds: always true, always false, rank facts, cell categories, a
// comparison of the cell's value with a number, a range of values, and a
// formula whose result (or its status) decides. A condition belongs to at
// most one rule (back link, not owned by the condition); the rule's
// stylesheet owns it. Eval sees a cell only through the small interfaces of
// style_cell.h. The none-flag says whether the condition is asked at all for
// a datapoint without a group.
#pragma once

#include <array>
#include <memory>

#include "components/cube/calc_formula.h"
#include "components/views/style_cell.h"
#include "components/foundation/zerva_component.h"
#include "platform/classes/held.h"

class TStyleRule;
class TCalcContext;

using TDatapointCategories = Set<TDatapointCategory, dpcLeaf, dpcRoot>;
inline constexpr TDatapointCategories AllDatapointCategories = TDatapointCategories::FromBits(0xF);

// A condition is a component owned by its rule's stylesheet (streamed in
// the stylesheet's "Conditions", its rule's index as "Rule").
class TZervaCondition : public TZervaComponent {
  ZERVA_CLASS(TZervaCondition, TZervaComponent)

  explicit TZervaCondition(TComponent* owner = nullptr, bool none_flag = false)
      : TZervaComponent(owner), none_flag_(none_flag) {}
  // Leaves its rule first (the rule reports the change).
  ~TZervaCondition() override;

  virtual bool Eval(const TStyledDatapoint& point, const TStyledFact* fact) const = 0;
  virtual AnsiString get_display_text() const = 0;

  // A condition of the same class with the same properties, owned by the caller.
  std::unique_ptr<TZervaCondition> Clone() const;
  // Copies the properties of a condition of exactly this class; another
  // class (or null) raises EConvertError. Reports no change.
  void Assign(const TZervaCondition* source);
  void Assign(TPersistent* source) override;

  // The rule's change, unless the condition has no rule or is locked.
  void changed();
  bool applies_to_none() const { return none_flag_; }

  TStyleRule* rule() const { return rule_.get(); }
  void set_rule(TStyleRule* rule);
  int stored_rule_index() const { return stored_rule_index_; }
  void set_stored_rule_index(int index) { stored_rule_index_ = index; }

  void InitBeforeReading() override;
  // "Rule" (the rule's index, written while the condition is written) and
  // the read-only item end of a component collection.
  void DefineProperties(TFiler* filer) override;
  // The stylesheet that owns the rule's collection, or null.
  TComponent* GetParentComponent() const override;
  // Also while the condition is read without a rule, so that the reader
  // hands it to its stylesheet.
  bool HasParent() const override;
  // A condition read with a stylesheet waits in its loading data.
  void SetParentComponent(TComponent* parent) override;
  // Frees the condition; one that the reader has still to finish goes when
  // its loading ends.
  void Discard();

 protected:
  virtual std::unique_ptr<TZervaCondition> clone() const = 0;
  virtual void assign(const TZervaCondition*) {}
  void loaded() override;

 private:
  bool discarded_ = false;
  int lock_ = 0;
  // Held: a rule may go without telling a condition it no longer has.
  THeld<TStyleRule> rule_;
  int stored_rule_index_ = -1;
  bool none_flag_;
};

class TTrueCondition : public TZervaCondition {
  ZERVA_CLASS(TTrueCondition, TZervaCondition)

  explicit TTrueCondition(TComponent* owner = nullptr) : TZervaCondition(owner, true) {}
  bool Eval(const TStyledDatapoint&, const TStyledFact*) const override { return true; }
  AnsiString get_display_text() const override { return "True"; }

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
};

class TFalseCondition : public TZervaCondition {
  ZERVA_CLASS(TFalseCondition, TZervaCondition)

  explicit TFalseCondition(TComponent* owner = nullptr) : TZervaCondition(owner) {}
  bool Eval(const TStyledDatapoint&, const TStyledFact*) const override { return false; }
  AnsiString get_display_text() const override { return "False"; }

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
};

// True for cells of rank facts of the chosen directions; a view fact without
// a cube fact matches nothing.
class TRankCondition : public TZervaCondition {
  ZERVA_CLASS(TRankCondition, TZervaCondition)

  explicit TRankCondition(TComponent* owner) : TZervaCondition(owner), up_(true), down_(true) {}
  TRankCondition(bool rank_up = true, bool rank_down = true) : up_(rank_up), down_(rank_down) {}
  bool Eval(const TStyledDatapoint& point, const TStyledFact* fact) const override;
  AnsiString get_display_text() const override;

  // Index 0 RankDown, any other RankUp.
  bool get_rank(int index) const { return index == 0 ? down_ : up_; }
  void set_rank(int index, bool value);

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
  void assign(const TZervaCondition* source) override;

 private:
  bool up_;
  bool down_;
};

class TCellTypeDepend : public TZervaCondition {
  ZERVA_CLASS(TCellTypeDepend, TZervaCondition)

  TDatapointCategories get_celltypes() const { return celltypes_; }
  void set_celltypes(TDatapointCategories types);
  virtual bool store_celltypes() const = 0;

 protected:
  TCellTypeDepend(TDatapointCategories types, bool none_flag, TComponent* owner = nullptr)
      : TZervaCondition(owner, none_flag), celltypes_(types) {}
  void assign(const TZervaCondition* source) override;
  bool category_in(const TStyledDatapoint& point) const;

 private:
  TDatapointCategories celltypes_;
};

class TCellTypeCondition : public TCellTypeDepend {
  ZERVA_CLASS(TCellTypeCondition, TCellTypeDepend)

  explicit TCellTypeCondition(TComponent* owner) : TCellTypeDepend({}, true, owner) {}
  explicit TCellTypeCondition(TDatapointCategories types = {}) : TCellTypeDepend(types, true) {}
  // {c}; a category outside the enumeration gives the empty set.
  explicit TCellTypeCondition(int category);
  bool Eval(const TStyledDatapoint& point, const TStyledFact* fact) const override;
  AnsiString get_display_text() const override;
  bool store_celltypes() const override { return !get_celltypes().Empty(); }

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
};

class TComparatorConditionBase : public TCellTypeDepend {
  ZERVA_CLASS(TComparatorConditionBase, TCellTypeDepend)

  // The cell's value when its category is chosen and it is a number.
  bool complies(const TStyledDatapoint& point, const TStyledFact* fact, double& value) const;
  bool store_celltypes() const override { return get_celltypes() != AllDatapointCategories; }

 protected:
  explicit TComparatorConditionBase(TComponent* owner = nullptr)
      : TCellTypeDepend(AllDatapointCategories, false, owner) {}
};

class TComparatorCondition : public TComparatorConditionBase {
  ZERVA_CLASS(TComparatorCondition, TComparatorConditionBase)

  explicit TComparatorCondition(TComponent* owner) : TComparatorConditionBase(owner), value_(0), op_(co_EQ) {}
  TComparatorCondition(double value = 0, TComparisonOperator op = co_EQ) : value_(value), op_(op) {}
  bool Eval(const TStyledDatapoint& point, const TStyledFact* fact) const override;
  AnsiString get_display_text() const override;

  void init(double value, TComparisonOperator op) { value_ = value, op_ = op; }
  double get_value() const { return value_; }
  void set_value(double value);
  TComparisonOperator get_operator() const { return op_; }
  void set_operator(TComparisonOperator op);

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
  void assign(const TZervaCondition* source) override;

 private:
  double value_;
  TComparisonOperator op_;
};

class TRangeCondition : public TComparatorConditionBase {
  ZERVA_CLASS(TRangeCondition, TComparatorConditionBase)

  explicit TRangeCondition(TComponent* owner = nullptr) : TComparatorConditionBase(owner) {}
  TRangeCondition(double lower, double upper, TValueBounds bounds);
  bool Eval(const TStyledDatapoint& point, const TStyledFact* fact) const override;
  AnsiString get_display_text() const override;

  double get_bound(bool upper) const { return upper ? upper_ : lower_; }
  void set_bound(bool upper, double value);
  // Index 0 LowerBound, any other UpperBound.
  double get_bound_prop(int index) const { return get_bound(index != 0); }
  void set_bound_prop(int index, double value) { set_bound(index != 0, value); }
  TValueBounds get_include_bounds() const;
  void set_include_bounds(TValueBounds bounds);
  void set_included(bool upper, bool included);

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
  void assign(const TZervaCondition* source) override;

 private:
  double lower_ = 0;
  double upper_ = 0;
  bool include_lower_ = true;
  bool include_upper_ = true;
};

// True where the formula gives a non-zero number (StatusMin cscOK) or a
// status within [StatusMin, StatusMax]. Compiled formulas are kept per cube,
// the most recently used first, up to eight.
class TFormulaCondition : public TZervaCondition {
  ZERVA_CLASS(TFormulaCondition, TZervaCondition)

  explicit TFormulaCondition(TComponent* owner = nullptr) : TZervaCondition(owner) {}
  TFormulaCondition(const AnsiString& formula, int status_min, int status_max);
  ~TFormulaCondition() override;
  // A fact without a cube, or a cell without an engine point, gives false.
  bool Eval(const TStyledDatapoint& point, const TStyledFact* fact) const override;
  AnsiString get_display_text() const override;

  const AnsiString& get_formula() const { return formula_; }
  void set_formula(const AnsiString& text);
  // Index 0 StatusMin, 1 StatusMax; keeps the two an ordered pair of one sign.
  int get_status(int index) const { return index == 0 ? min_ : max_; }
  void set_status(int index, int code);
  virtual bool check_result(const TCalcResult& result) const;

  // The compiled formula for the cube (made on a miss).
  TCalcFormula* formula(TZervaCube* cube) const;
  void reset_cache() const;
  // Live formulas in the cache (for tests and diagnostics).
  int cached_formulas() const;

  static constexpr int kCacheSize = 8;

 protected:
  std::unique_ptr<TZervaCondition> clone() const override;
  void assign(const TZervaCondition* source) override;

 private:
  AnsiString formula_;
  int min_ = cscOK;
  int max_ = cscOK;
  mutable std::array<TOwnedPtr<TCalcFormula>, kCacheSize> cache_;
};

// The class reference of a condition class named in a stream: only a
// registered class that derives from TZervaCondition, else
// EOLAPValueError 174 naming both classes.
TMetaClass* ConditionClassByName(const AnsiString& name);
