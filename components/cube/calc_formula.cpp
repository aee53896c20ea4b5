/*
 * Evaluates formula text at data points in stages that are each kept until something invalidates
 * them: trimmed text, compiled formula, then a calculator with its bound arguments. Eval drives
 * the path: Check compiles through the context, the arguments are bound to the cube's facts, and
 * TCalcResult sorts the resulting double into a status. The context's generation tells when a
 * compilation is stale, the facts' generation when a failed binding is worth another try. Teardown
 * must call use_facts(false) first, while the calculator, the arguments and the old context
 * reference are still in place.
 */
#include "components/cube/calc_formula.h"

#include <array>
#include <charconv>
#include <cmath>

#include "components/cube/calc_context.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/facts/formula_calculator.h"
#include "platform/classes/integer_consts.h"

// ---- status codes ----

namespace {

// The first names cscGeneralErr; the k-th of the others names 1 - k.
constexpr std::array<const char*, 14> kStatusNames = {
    "cscGeneralErr",   "cscOK",          "cscNoDataPoint", "cscNotAvailable", "cscNullValue",
    "cscInfNegative",  "cscInfPositive", "cscFPError",     "cscFPDomain",     "cscFPValRange",
    "cscNodeNdxRange", "cscInvalidFact", "cscDimNdxRange", "cscInvalidDim"};

int status_of_name(size_t k) {
  // k = 1 gives 0 (cscOK) and k = 13 gives -12 (cscInvalidDim), so the order of kStatusNames must
  // follow the descending codes.
  return k == 0 ? cscGeneralErr : 1 - static_cast<int>(k);
}

bool status_ident_to_int(const AnsiString& ident, int& value) {
  for (size_t k = 0; k < kStatusNames.size(); ++k)
    if (SameText(ident, kStatusNames[k])) {
      value = status_of_name(k);
      return true;
    }
  return false;
}

bool status_int_to_ident(int value, AnsiString& ident) {
  for (size_t k = 0; k < kStatusNames.size(); ++k)
    if (status_of_name(k) == value) {
      ident = kStatusNames[k];
      return true;
    }
  return false;
}

}  // namespace

TCalcStatusCode TCalcResult::get_status() const {
  const int code = KVOLAP::calc_result_code(value);
  switch (code) {
    case -1:
      return cscOK;
    case -2:
      return value < 0 ? cscInfNegative : cscInfPositive;
    case -3:
      return cscNoDataPoint;
    case KVOLAP::kCalcNotAvailable:
      return cscNotAvailable;
    case KVOLAP::kCalcRangeError:
      return cscFPValRange;
    case KVOLAP::kCalcMathError:
      return cscFPDomain;
    case KVOLAP::kCalcBadSubscript:
      return cscNodeNdxRange;
    case KVOLAP::kCalcNoFact:
      return cscInvalidFact;
    case KVOLAP::kCalcBadRelativeDim:
      return cscDimNdxRange;
    case KVOLAP::kCalcBadScope:
      return cscInvalidDim;
    default:
      break;
  }
  // Reached only by codes without a case above, so an engine constant lying in this range keeps
  // its own status.
  if (code >= 2000000103 && code <= 2000000200) return cscFPError;
  if (code >= 1 && code <= 1999999999) return code;
  return cscGeneralErr;
}

int StringToStatusCode(const AnsiString& text) {
  int value = 0;
  // Names are tried on the text as given; only the number below is parsed from the trimmed text.
  if (status_ident_to_int(text, value)) return value;
  const AnsiString trimmed = Trim(text);
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  // from_chars accepts a minus sign but no plus, so "+5" needs its sign skipped to give 5.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be consumed: "12x" parses as 12 but stops before the end and gives 0, as
  // does a number too large for int.
  return error == std::errc() && end == last ? value : 0;
}

AnsiString StatusCodeToString(int code) {
  if (code < cscInvalidDim || code > cscGeneralErr) {
    const TVarRec args[] = {code};
    throw EOLAPOutOfRange(ERR_CALC_STATUS_RANGE, args, 0);
  }
  AnsiString name;
  if (status_int_to_ident(code, name)) return name;
  // Past the range check and the names only 1 to 1999999999 remain: 42 gives "42", while -2 has
  // already returned "cscNotAvailable".
  return AnsiString(std::to_string(code));
}

const TTypeInfo* TCalcStatusCodeTypeInfo() {
  static const TTypeInfo* info = [] {
    // Works on a static copy, so int's own type record keeps its name and range; the enclosing
    // initializer runs once, and so does the registration.
    static TTypeInfo type = *TypeInfo<int>();
    type.Name = "TCalcStatusCode";
    type.MinValue = cscInvalidDim;
    type.MaxValue = cscGeneralErr;
    RegisterIntegerConsts(&type, status_ident_to_int, status_int_to_ident);
    return &type;
  }();
  return info;
}

// ---- TCalcFormula ----

ZERVA_PUBLISHED(TCalcFormula)

struct TCalcFormula::Data {
  // Declared before the calculator, which holds a raw pointer to it: members are destroyed in
  // reverse order, so the calculator goes first.
  KVOLAP::CompiledFormulaP formula;
  std::unique_ptr<KVOLAP::FormulaCalculator> calculator;
  std::vector<int> arguments;
  AnsiString text;
};

TCalcFormula::TCalcFormula() = default;

TCalcFormula::TCalcFormula(TCalcContext* context, const AnsiString& text) {
  if (!context) RaiseNullArgument();
  set_calc_context(context);
  set_text(text);
}

TCalcFormula::~TCalcFormula() {
  // A destructor must not let an exception out, and releasing the facts may raise. Data is freed
  // by its unique_ptr even then.
  try {
    reset();
  } catch (...) {
  }
}

AnsiString TCalcFormula::get_text() const {
  return data_ ? data_->text : AnsiString();
}

void TCalcFormula::set_text(const AnsiString& text) {
  const AnsiString trimmed = Trim(text);
  // An unchanged text keeps its compilation and binding. Blank text is stored as no Data at all,
  // which is the state Check reports as an empty formula.
  if (trimmed == get_text()) return;
  reset();
  if (trimmed.empty()) return;
  data_ = std::make_unique<Data>();
  data_->text = trimmed;
}

TCalcContext* TCalcFormula::get_calc_context() const {
  return context_.get();
}

void TCalcFormula::set_calc_context(TCalcContext* context) {
  // Equal pointers count as unchanged only while the reference is alive; an expired one is
  // replaced.
  if (context == context_.peek() && context_.alive()) return;
  // Must precede the assignment: the fact uses are released in the context that context_ still
  // refers to.
  reset_data();
  context_ = WRefPassive::TWeakRefBase<TCalcContext>(context);
}

void TCalcFormula::Assign(const TCalcFormula* source) {
  if (source == this) return;
  if (!source) RaiseNullArgument();
  // Uses peek because get_calc_context raises when the source's context is gone or was never set.
  set_calc_context(source->context_.peek());
  set_text(source->get_text());
}

void TCalcFormula::reset() {
  use_facts(false);
  data_.reset();
  compiled_generation_ = -1;
  binding_generation_ = -1;
}

// Drops everything derived from the text but keeps the text, so the next Check compiles it again.
void TCalcFormula::reset_data() {
  if (!data_) return;
  use_facts(false);
  data_->calculator.reset();
  data_->formula = nullptr;
  data_->arguments.clear();
  compiled_generation_ = -1;
  binding_generation_ = -1;
}

bool TCalcFormula::Check(TFormulaCheckLevel level, bool raise) {
  if (!data_) {
    if (raise) throw EOLAPStateError(ERR_CALC_EMPTY_FORMULA);
    return false;
  }
  // Raises for a missing context even when raise is false.
  TCalcContext* context = get_calc_context();
  if (data_->formula) {
    if (context->generation() == compiled_generation_ && context->is_current()) return true;
    reset_data();
  }
  if (!context->Check(raise)) return false;
  TCompileResult result;
  if (!context->internal().compile(result, data_->text, context->cube(), level,
                                   raise ? kCompileRaise : 0))
    return false;
  // Stamped after the context's check and the compile, so a generation change made by either does
  // not make the new formula look stale.
  compiled_generation_ = context->generation();
  data_->formula = result.formula;
  return true;
}

TCalcResult TCalcFormula::Eval(const KVOLAP::DPoint& point, int fact) {
  Check(fclCompile, true);
  if (!data_->calculator) {
    TZervaCube* cube = get_calc_context()->cube();
    const long long g = cube->get_facts()->generation();
    // Binding already failed for these facts. After a failure at generation 7, each call answers
    // not-available here until the generation differs from 7 or the formula is reset.
    if (binding_generation_ == g) return {KVOLAP::calc_error_value(KVOLAP::kCalcNotAvailable)};
    std::vector<int> arguments;
    if (!InternalCalc::formula_arguments(data_->formula.get(), cube, arguments)) {
      binding_generation_ = g;
      return {KVOLAP::calc_error_value(KVOLAP::kCalcNotAvailable)};
    }
    data_->arguments = arguments;
    data_->calculator =
        std::make_unique<KVOLAP::FormulaCalculator>(data_->formula.get(), arguments);
    // Comes after the calculator is stored, since use_facts does nothing without one.
    use_facts(true);
    binding_generation_ = g;
  }
  try {
    return {data_->calculator->evaluate(point, fact)};
  } catch (const OLAPException&) {
    // Caught ahead of std::exception so that OLAP errors pass on unchanged; other standard
    // exceptions go through RaiseEngineException.
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
}

bool TCalcFormula::use_facts(bool use) {
  TCalcContext* context = context_.peek();
  if (!data_ || !data_->calculator || !context) return false;
  // Uses were counted under the compiled generation; once the context has moved on, they are not
  // subtracted from its present counts.
  if (!use && context->generation() != compiled_generation_) return false;
  std::vector<int> changed;
  // An argument listed twice is counted twice, and the release walks the same list, so the calls
  // balance. Negative entries are skipped.
  for (size_t i = data_->arguments.size(); i-- > 0;) {
    const int n = data_->arguments[i];
    if (n >= 0 && context->internal().count_fact_use(n, use)) changed.push_back(n);
  }
  // The active slices' fact sets (the registry's) serve a fact a formula
  // names from now on; releasing is left to the slices, which recount.
  TZervaCube* cube = context->cube();
  // Without a cube the uses are still counted, but there are no fact sets to tell.
  KVOLAP::FactsRegistry* registry = cube ? cube->engine_holder().registry.get() : nullptr;
  if (use && registry && !changed.empty()) {
    const std::vector<KVOLAP::FactSet*> sets = registry->factsets();
    for (size_t s = sets.size(); s-- > 0;)
      for (const int n : changed)
        engine_call([&] { sets[s]->use_fact(static_cast<unsigned>(n), true); });
  }
  return !changed.empty();
}
