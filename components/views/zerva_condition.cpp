/*
 * Decides whether a style rule applies to a cell: by rank aggregation, cell type, value
 * comparison, value range or a calculated formula. Eval sees the cell through the TStyledDatapoint
 * and TStyledFact interfaces and changes nothing but the formula cache. Setters report through
 * changed() to the condition's rule, which hears nothing while a copy or a load is running.
 * Copying takes two steps: clone() makes a default object, then Assign checks the class before
 * assign casts the source. A condition being read goes to the stylesheet's loading data and
 * carries the index of its rule.
 */
#include "components/views/zerva_condition.h"

#include <algorithm>

#include "components/cube/zerva_cube.h"
#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/foundation/storage_helper.h"
#include "components/views/loading_stylesheet_data.h"
#include "components/views/zerva_stylesheet.h"
#include "platform/classes/class_registry.h"
#include "platform/rtl/sys_const.h"

// The index of an IndexedProperty must match what the shared accessor tests: set_rank takes 0 as
// down, set_bound_prop serves the lower bound with 0, and set_status takes 0 as the minimum.
ZERVA_PUBLISHED(TZervaCondition)
ZERVA_PUBLISHED(TTrueCondition)
ZERVA_PUBLISHED(TFalseCondition)
ZERVA_PUBLISHED(TRankCondition,
                IndexedProperty("RankUp", 1, &TRankCondition::get_rank, &TRankCondition::set_rank).Default(true),
                IndexedProperty("RankDown", 0, &TRankCondition::get_rank, &TRankCondition::set_rank).Default(true))
ZERVA_PUBLISHED(TCellTypeDepend,
                Property("CellTypes", &TCellTypeDepend::get_celltypes, &TCellTypeDepend::set_celltypes)
                    .Stored(&TCellTypeDepend::store_celltypes))
ZERVA_PUBLISHED(TCellTypeCondition)
ZERVA_PUBLISHED(TComparatorConditionBase)
ZERVA_PUBLISHED(TComparatorCondition,
                Property("Value", &TComparatorCondition::get_value, &TComparatorCondition::set_value).Default(0.0),
                Property("Operator", &TComparatorCondition::get_operator, &TComparatorCondition::set_operator)
                    .Default(co_EQ))
ZERVA_PUBLISHED(TRangeCondition,
                IndexedProperty("LowerBound", 0, &TRangeCondition::get_bound_prop, &TRangeCondition::set_bound_prop)
                    .Default(0.0),
                IndexedProperty("UpperBound", 1, &TRangeCondition::get_bound_prop, &TRangeCondition::set_bound_prop)
                    .Default(0.0),
                Property("IncludeBounds", &TRangeCondition::get_include_bounds, &TRangeCondition::set_include_bounds)
                    .Default(TValueBounds{vb_Lower, vb_Upper}))
ZERVA_PUBLISHED(TFormulaCondition,
                Property("Formula", &TFormulaCondition::get_formula, &TFormulaCondition::set_formula),
                IndexedProperty("StatusMin", 0, &TFormulaCondition::get_status, &TFormulaCondition::set_status)
                    .Type(TCalcStatusCodeTypeInfo())
                    .Default(cscOK),
                IndexedProperty("StatusMax", 1, &TFormulaCondition::get_status, &TFormulaCondition::set_status)
                    .Type(TCalcStatusCodeTypeInfo())
                    .Default(cscOK))

using Zervacube::FormatTextMessage;
using Zervacube::LocalizeTextMessage;

namespace {

// The status of a cell value (NaN values carry theirs).
int status_of(double value) { return TCalcResult{value}.get_status(); }

}  // namespace

// The derived part is already destroyed when the rule is told, so condition_destroyed may use the
// pointer as an identity or through this base class, but must not call Eval or get_display_text on
// it.
TZervaCondition::~TZervaCondition() {
  if (TStyleRule* rule = rule_) rule->condition_destroyed(this);
}

void TZervaCondition::set_rule(TStyleRule* rule) { rule_ = rule; }

// clone() has to return exactly the source's class, otherwise Assign throws. No assign in the
// condition classes copies the rule, so the copy does not join the source's rule.
std::unique_ptr<TZervaCondition> TZervaCondition::Clone() const {
  std::unique_ptr<TZervaCondition> copy = clone();
  copy->Assign(this);
  return copy;
}

// Assigning to itself does nothing; null or a source of another class throws EConvertError before
// any field is touched.
void TZervaCondition::Assign(const TZervaCondition* source) {
  if (source == this) return;
  if (!source || source->ClassType() != ClassType())
    throw EConvertError(SAssignError,
                        {source ? source->ClassName() : AnsiString("nil"), ClassName()});
  // While the count is above zero, changed() returns early, so the setters that assign runs do not
  // each notify the rule. The catch block restores the count; otherwise one failed copy would
  // silence the condition for good.
  ++lock_;
  try {
    assign(source);
  } catch (...) {
    --lock_;
    throw;
  }
  --lock_;
}

// A null or a source that is no condition is left to the inherited Assign, so null does not reach
// the class check of the other overload.
void TZervaCondition::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TZervaCondition*>(source)) Assign(static_cast<const TZervaCondition*>(other));
  else TZervaComponent::Assign(source);
}

// Forgets an index left from an earlier read or write, so a stream without "Rule" is not tied to
// an old position.
void TZervaCondition::InitBeforeReading() {
  TZervaComponent::InitBeforeReading();
  stored_rule_index_ = -1;
}

void TZervaCondition::DefineProperties(TFiler* filer) {
  TZervaComponent::DefineProperties(filer);
  const bool writing = ComponentState().Contains(csWriting) || object_state().Contains(csWriting);
  // The index is taken from the rule just before writing, since rules may have moved; when
  // reading, the helper fills it from the stream. A negative index means that "Rule" is not
  // written.
  if (writing && rule_) stored_rule_index_ = rule_->index();
  TStorageHelper helper;
  helper.DefineProperty(filer, "Rule", stored_rule_index_, stored_rule_index_ >= 0);
  // Accepted when read but not written: there is no writer and the has-data flag is false.
  filer->DefineProperty("__ItemEnd__", [](TReader* reader) { reader->CheckValue(vaInt8); }, TWriterProc(), false);
}

// The streaming parent is the stylesheet, not the rule; the rule itself is identified by the
// stored index.
TComponent* TZervaCondition::GetParentComponent() const {
  return rule_ ? rule_->stylesheet() : nullptr;
}

// During loading the reader still holds the condition, so deletion waits for loaded(). At any
// other time the object is gone when this returns, and the caller must not use it again.
void TZervaCondition::Discard() {
  // A form reader marks the component loading, the metadata reader its
  // object state.
  if (ComponentState().Contains(csLoading) || object_state().Contains(csLoading)) discarded_ = true;
  else Free();
}

void TZervaCondition::loaded() {
  TZervaComponent::loaded();
  // Last: nothing touches the condition after this.
  if (discarded_) Free();
}

// A condition being read has no rule yet, so it reports a parent although GetParentComponent still
// returns null.
bool TZervaCondition::HasParent() const {
  return GetParentComponent() != nullptr || (!rule_ && ComponentState().Contains(csReading));
}

// Works only during loading and only for a condition without a rule; any other call is ignored.
// The condition is queued with the sheet instead of being attached here, because a parent alone
// does not tell which rule it belongs to.
void TZervaCondition::SetParentComponent(TComponent* parent) {
  auto* sheet = dynamic_cast<TZervaStylesheet*>(parent);
  if (!sheet || rule_ || !IsComponentLoading(this)) return;
  sheet->loading_data()->AddCondition(this);
}

void TZervaCondition::changed() {
  if (!rule_ || lock_ > 0 || IsComponentLoading(this)) return;
  rule_->changed();
}

std::unique_ptr<TZervaCondition> TTrueCondition::clone() const {
  return std::make_unique<TTrueCondition>();
}
std::unique_ptr<TZervaCondition> TFalseCondition::clone() const {
  return std::make_unique<TFalseCondition>();
}

// Rank.

bool TRankCondition::Eval(const TStyledDatapoint&, const TStyledFact* fact) const {
  // The test looks at how the fact is aggregated, not at the cell's value. With only down_ set, a
  // fam_RANKUP fact gives false and a fam_RANKDOWN fact gives true.
  if (!fact || !fact->has_cube_fact()) return false;
  switch (fact->cube_fact_modifier()) {
    case fam_RANKUP: return up_;
    case fam_RANKDOWN: return down_;
    default: return false;
  }
}

AnsiString TRankCondition::get_display_text() const {
  AnsiString dirs;
  if (up_) dirs = "Up";
  // Both flags give "Up,Down", a single one gives its own word without a comma, and none leaves
  // the text empty.
  if (down_) dirs += up_ ? ",Down" : "Down";
  TVarRec args[] = {dirs};
  return FormatTextMessage(TXT_COND_RANK_FMT, args, 0);
}

void TRankCondition::set_rank(int index, bool value) {
  (index == 0 ? down_ : up_) = value;
  changed();
}

std::unique_ptr<TZervaCondition> TRankCondition::clone() const {
  return std::make_unique<TRankCondition>();
}

void TRankCondition::assign(const TZervaCondition* source) {
  // The cast relies on Assign having compared the classes, so assign must be reached through
  // Assign.
  auto* s = static_cast<const TRankCondition*>(source);
  set_rank(1, s->up_);
  set_rank(0, s->down_);
}

// Cell types.

void TCellTypeDepend::set_celltypes(TDatapointCategories types) {
  if (types == celltypes_) return;
  celltypes_ = types;
  changed();
}

void TCellTypeDepend::assign(const TZervaCondition* source) {
  if (auto* s = dynamic_cast<const TCellTypeDepend*>(source)) set_celltypes(s->celltypes_);
}

bool TCellTypeDepend::category_in(const TStyledDatapoint& point) const {
  const int c = point.get_category();
  // The range test comes before the cast to the enum, so a category outside Leaf to Root matches
  // no set.
  return c >= dpcLeaf && c <= dpcRoot && celltypes_.Contains(TDatapointCategory(c));
}

TCellTypeCondition::TCellTypeCondition(int category) : TCellTypeDepend({}, true) {
  if (category >= dpcLeaf && category <= dpcRoot)
    set_celltypes(TDatapointCategories{TDatapointCategory(category)});
}

bool TCellTypeCondition::Eval(const TStyledDatapoint& point, const TStyledFact*) const {
  return category_in(point);
}

AnsiString TCellTypeCondition::get_display_text() const {
  if (get_celltypes().Empty()) return LocalizeTextMessage(TXT_COND_NO_CELLTYPE);
  // Indexed by the category value, so the names must keep the order of the enum. A set of Leaf and
  // Root reads "Leaf or Root".
  static const char* const names[] = {"Leaf", "Node", "Top", "Root"};
  AnsiString list;
  for (int c = dpcLeaf; c <= dpcRoot; ++c) {
    if (!get_celltypes().Contains(TDatapointCategory(c))) continue;
    if (!list.empty()) list += " or ";
    list += names[c];
  }
  TVarRec args[] = {list};
  return FormatTextMessage(TXT_COND_CELLTYPE_FMT, args, 0);
}

std::unique_ptr<TZervaCondition> TCellTypeCondition::clone() const {
  return std::make_unique<TCellTypeCondition>();
}

// Comparisons.

bool TComparatorConditionBase::complies(const TStyledDatapoint& point, const TStyledFact* fact,
                                        double& value) const {
  // With all categories selected the test is skipped altogether, so even a point whose category
  // lies outside Leaf to Root goes on to the value check.
  if (get_celltypes() != AllDatapointCategories && !category_in(point)) return false;
  const double r = point.get_value(fact);
  // Cells with an error status fail here. Without this, a NaN would satisfy co_NE, because a NaN
  // differs from every number. The caller's value stays untouched on failure.
  if (status_of(r) != cscOK) return false;
  value = r;
  return true;
}

bool TComparatorCondition::Eval(const TStyledDatapoint& point, const TStyledFact* fact) const {
  double v = 0;
  if (!complies(point, fact, v)) return false;
  switch (op_) {
    case co_LT: return v < value_;
    case co_LE: return v <= value_;
    case co_GT: return v > value_;
    case co_GE: return v >= value_;
    // Exact comparison of doubles without tolerance: a cell computed as 0.1 + 0.2 does not equal
    // 0.3.
    case co_EQ: return v == value_;
    case co_NE: return v != value_;
  }
  return false;
}

AnsiString TComparatorCondition::get_display_text() const {
  // Indexed by the operator, so the signs must follow the enum's order with co_NE last; anything
  // beyond it shows "?".
  static const char* const signs[] = {"<", "<=", ">", ">=", "==", "!="};
  const char* sign = op_ <= co_NE ? signs[op_] : "?";
  TVarRec args[] = {sign, value_};
  return FormatTextMessage(TXT_COND_COMPARATOR_FMT, args, 1);
}

void TComparatorCondition::set_value(double value) {
  if (value == value_) return;
  value_ = value;
  changed();
}

void TComparatorCondition::set_operator(TComparisonOperator op) {
  if (op == op_) return;
  op_ = op;
  changed();
}

std::unique_ptr<TZervaCondition> TComparatorCondition::clone() const {
  return std::make_unique<TComparatorCondition>();
}

void TComparatorCondition::assign(const TZervaCondition* source) {
  auto* s = static_cast<const TComparatorCondition*>(source);
  set_value(s->value_);
  set_operator(s->op_);
  TCellTypeDepend::assign(source);
}

TRangeCondition::TRangeCondition(double lower, double upper, TValueBounds bounds) {
  set_bound(false, lower);
  set_bound(true, upper);
  set_include_bounds(bounds);
}

bool TRangeCondition::Eval(const TStyledDatapoint& point, const TStyledFact* fact) const {
  double v = 0;
  if (!complies(point, fact, v)) return false;
  // For bounds 10 and 20 with only the lower one included, 10 and 15 pass and 20 fails. Equal
  // bounds pass their one value only if both are included, and a lower bound above the upper one
  // lets nothing pass.
  return (v > lower_ || (include_lower_ && v == lower_)) &&
         (v < upper_ || (include_upper_ && v == upper_));
}

AnsiString TRangeCondition::get_display_text() const {
  TVarRec args[] = {lower_, include_lower_ ? "=" : "", include_upper_ ? "=" : "", upper_};
  return FormatTextMessage(TXT_COND_RANGE_FMT, args, 3);
}

void TRangeCondition::set_bound(bool upper, double value) {
  double& bound = upper ? upper_ : lower_;
  if (bound == value) return;
  bound = value;
  changed();
}

TValueBounds TRangeCondition::get_include_bounds() const {
  TValueBounds b;
  if (include_lower_) b << vb_Lower;
  if (include_upper_) b << vb_Upper;
  return b;
}

void TRangeCondition::set_include_bounds(TValueBounds bounds) {
  if (bounds == get_include_bounds()) return;
  include_lower_ = bounds.Contains(vb_Lower);
  include_upper_ = bounds.Contains(vb_Upper);
  changed();
}

void TRangeCondition::set_included(bool upper, bool included) {
  bool& flag = upper ? include_upper_ : include_lower_;
  if (flag == included) return;
  flag = included;
  changed();
}

std::unique_ptr<TZervaCondition> TRangeCondition::clone() const {
  return std::make_unique<TRangeCondition>();
}

void TRangeCondition::assign(const TZervaCondition* source) {
  auto* s = static_cast<const TRangeCondition*>(source);
  set_bound(true, s->upper_);
  set_included(true, s->include_upper_);
  set_bound(false, s->lower_);
  set_included(false, s->include_lower_);
  TCellTypeDepend::assign(source);
}

// Formulas.

TFormulaCondition::TFormulaCondition(const AnsiString& formula, int status_min, int status_max)
    : formula_(Trim(formula)) {
  // Each limit is checked alone and stored as given, without the pairing that set_status does, so
  // the caller has to pass an ordered pair.
  CheckRange(status_min, cscInvalidDim, cscGeneralErr, ERR_CALC_STATUS_RANGE);
  CheckRange(status_max, cscInvalidDim, cscGeneralErr, ERR_CALC_STATUS_RANGE);
  min_ = status_min;
  max_ = status_max;
}

TFormulaCondition::~TFormulaCondition() = default;

bool TFormulaCondition::Eval(const TStyledDatapoint& point, const TStyledFact* fact) const {
  if (formula_.empty() || !fact) return false;
  TZervaCube* cube = fact->styled_cube();
  const KVOLAP::DPoint* p = point.engine_point();
  // Without a cube or an engine point there is nothing to compute: the
  // condition does not apply.
  if (!cube || !cube->get_calc_context() || !p) return false;
  // formula() asks the cube for its calculation context and builds on it, which is why the null
  // checks must come first.
  return check_result(formula(cube)->Eval(*p, fact->engine_fact()));
}

bool TFormulaCondition::check_result(const TCalcResult& result) const {
  const int status = result.get_status();
  // When the minimum is cscOK the formula acts as a yes/no test: 0.5 applies, 0 does not, and
  // neither does an error. Otherwise only the status counts, with both limits included, and the
  // value is ignored.
  if (min_ == cscOK) return status == cscOK && result.value != 0;
  return min_ <= status && status <= max_;
}

AnsiString TFormulaCondition::get_display_text() const {
  if (formula_.empty()) return LocalizeTextMessage(TXT_COND_NO_FORMULA);
  AnsiString text = formula_;
  if (max_ != cscOK) {
    AnsiString arg;
    if (max_ == cscGeneralErr) {
      arg = "GeneralErr";
    } else {
      arg = StatusCodeToString(min_);
      if (max_ != min_) arg += "," + StatusCodeToString(max_);
    }
    TVarRec args[] = {arg};
    text += "; " + FormatTextMessage(TXT_COND_STATUS_FMT, args, 0);
  }
  return text;
}

void TFormulaCondition::set_formula(const AnsiString& text) {
  if (text == formula_) return;
  // Trimming before the second comparison keeps a change of outer spaces from dropping the cached
  // formulas and notifying the rule.
  AnsiString trimmed = Trim(text);
  if (trimmed == formula_) return;
  formula_ = trimmed;
  // The cached formulas were built from the old text and would go on being evaluated. They must go
  // before changed(), which may lead to a new Eval.
  reset_cache();
  changed();
}

void TFormulaCondition::set_status(int index, int code) {
  int& own = index == 0 ? min_ : max_;
  int& other = index == 0 ? max_ : min_;
  if (code == own) return;
  CheckRange(code, cscInvalidDim, cscGeneralErr, ERR_CALC_STATUS_RANGE);
  own = code;
  const bool reorder = index == 0 ? code > max_ : code <= min_;
  // Keeps the pair ordered, of one sign, and cscOK only on both sides at once, by pulling the
  // other limit along. From cscOK for both, setting the maximum to cscGeneralErr makes the minimum
  // cscGeneralErr too; the minimum can then be lowered separately.
  if (code == cscOK || other == cscOK || reorder || (code > 0 && other < 0) ||
      (code < 0 && other > 0))
    other = code;
  changed();
}

// Returns the formula built for the cube's context, keeping the cache in order of last use. The
// cache owns the result, so the pointer is good only until the slot is evicted or reset_cache
// runs.
TCalcFormula* TFormulaCondition::formula(TZervaCube* cube) const {
  TCalcContext* context = cube->get_calc_context();
  for (int i = 0; i < kCacheSize; ++i) {
    if (!cache_[i]) continue;
    TCalcContext* bound = nullptr;
    try {
      bound = cache_[i]->get_calc_context();
    } catch (const EDeletedObject&) {
      cache_[i].reset();  // its cube's context is gone
      continue;
    }
    if (bound == context) {
      // Moves slot i to the front and shifts those before it back by one: A, B, C with a hit on C
      // becomes C, A, B.
      std::rotate(cache_.begin(), cache_.begin() + i, cache_.begin() + i + 1);
      return cache_[0].get();
    }
  }
  // A miss: empty slots go to the end, the least recently used formula (the
  // last one when all eight are in use) makes room at the front.
  std::stable_partition(cache_.begin(), cache_.end(), [](const auto& slot) { return bool(slot); });
  // After the partition the last slot is either empty or the least recently used one. Clearing it
  // and rotating it forward frees slot 0 and keeps the order of the rest.
  cache_.back().reset();
  std::rotate(cache_.begin(), cache_.end() - 1, cache_.end());
  // If building the formula throws, slot 0 stays empty and the next call tries again.
  cache_[0].reset(new TCalcFormula(context, formula_));
  return cache_[0].get();
}

void TFormulaCondition::reset_cache() const {
  for (auto& slot : cache_) slot.reset();
}

// A formula whose context has been deleted still counts until a lookup in formula() comes across
// it and clears its slot.
int TFormulaCondition::cached_formulas() const {
  int n = 0;
  for (auto& slot : cache_) n += slot ? 1 : 0;
  return n;
}

// Cached formulas are not copied; the copy builds its own when it is first evaluated.
std::unique_ptr<TZervaCondition> TFormulaCondition::clone() const {
  return std::make_unique<TFormulaCondition>();
}

void TFormulaCondition::assign(const TZervaCondition* source) {
  auto* s = static_cast<const TFormulaCondition*>(source);
  set_formula(s->formula_);
  // Setting the maximum may pull the minimum along, so the minimum is set afterwards and ends at
  // the source's value.
  set_status(1, s->max_);
  set_status(0, s->min_);
}

TMetaClass* ConditionClassByName(const AnsiString& name) {
  TMetaClass* cls = GetClass(name);
  // An unknown name, a class that is no condition and the base class itself are all refused with
  // the same error, which carries the expected class and the given name.
  if (!cls || !cls->InheritsFrom(TZervaCondition::StaticClass()) || cls == TZervaCondition::StaticClass()) {
    TVarRec args[] = {AnsiString("TZervaCondition"), name};
    throw EOLAPValueError(ERR_METADATA_BAG_COMPCHILD, args, 1);
  }
  return cls;
}
