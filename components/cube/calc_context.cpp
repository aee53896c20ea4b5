/*
 * Keeps a cube's constants and functions together with their compiled form, and compiles only when
 * asked. Every change the two collections report arrives in on_change, which makes the context
 * stale and drops the compiled form before passing the report on. Check then compiles again if
 * needed. The sign of state_ tells current from stale and its size carries the generation, so the
 * two must change together.
 */
#include "components/cube/calc_context.h"

#include <cmath>

#include "components/cube/field_names.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_raise.h"

ZERVA_PUBLISHED(TCalcConstant, Property("Name", &TCalcConstant::get_name, &TCalcConstant::set_name),
                Property("Value", &TCalcConstant::get_value, &TCalcConstant::set_value))
ZERVA_PUBLISHED(TCalcFunction, Property("Text", &TCalcFunction::get_text, &TCalcFunction::set_text))
ZERVA_PUBLISHED(TCalcConstants)
ZERVA_PUBLISHED(TCalcFunctions)
ZERVA_PUBLISHED(TCalcContext,
                Property("Constants", &TCalcContext::get_constants, &TCalcContext::set_constants),
                Property("Functions", &TCalcContext::get_functions, &TCalcContext::set_functions))

namespace {
constexpr unsigned kConstantValue = 19;

// The text form could not hold an infinity and read it back: refused.
void check_constant_value(double value) {
  if (std::isinf(value)) RaiseInvalidArgument("set_value", "Value", value < 0 ? "-INF" : "+INF");
}
}  // namespace

void TCalcConstant::set_value(double value) {
  // Comparisons with a not-a-number are false, so it needs its own test to count as no change.
  if (value == value_ || std::isnan(value) || std::isnan(value_)) return;
  // Checked before the change is announced, so a refused value leaves the owner without an
  // unfinished change.
  check_constant_value(value);
  TOLAPFields* owner = fields();
  if (owner) owner->changing(kConstantValue);
  value_ = value;
  if (owner) owner->on_changed(kConstantValue);
}

void TCalcConstant::validate_name(const AnsiString& name) const {
  CheckFieldName(name);
}

void TCalcConstant::assign(TPersistent* source) {
  TOLAPFieldItem::assign(source);
  // Goes through set_value, so that a copied value is announced and reported like one set
  // directly.
  if (auto* from = dynamic_cast<TCalcConstant*>(source)) set_value(from->value_);
}

TCalcConstants::TCalcConstants(TZervaCube* cube, const TFieldsChangeEvent& callback)
    : TCalcConstantsBase(cube, "CONST%d", callback) {}

TCalcConstant* TCalcConstants::Add(const AnsiString& name, double value) {
  // Checked before the bracket opens, so that an infinity leaves no half-made constant in the
  // collection.
  check_constant_value(value);
  return FieldsUpdate(this, [&] {
    TCalcConstant* item = add(&name);
    item->set_value(value);
    return item;
  });
}

TCalcFunctions::TCalcFunctions(TZervaCube* cube, const TFieldsChangeEvent& callback)
    : TCalcFunctionsBase(cube, "Foo%d(x)=", callback) {}

TCalcContext::TCalcContext(TZervaCube* cube, const TFieldsChangeEvent& callback)
    : cube_(cube),
      callback_(callback),
      constants_(std::make_unique<TCalcConstants>(
          cube, TFieldsChangeEvent(this, &TCalcContext::on_change))),
      functions_(std::make_unique<TCalcFunctions>(
          cube, TFieldsChangeEvent(this, &TCalcContext::on_change))),
      calc_(std::make_unique<InternalCalc>()) {}

TCalcContext::~TCalcContext() {
  calc_.reset();
  functions_.reset();
  constants_.reset();
}

TPersistent* TCalcContext::GetOwner() {
  return cube_;
}

void TCalcContext::Assign(TPersistent* source) {
  if (source == this) return;
  auto* from = dynamic_cast<TCalcContext*>(source);
  if (!from) return TPersistent::Assign(source);
  // The compiled form is dropped before the collections it was built from are replaced.
  reset();
  constants_->Assign(from->constants_.get());
  functions_->Assign(from->functions_.get());
}

void TCalcContext::invalidate() {
  // From current to stale the size grows by one: 1 becomes -2, and generation() goes from 0 to 1.
  // A stale state is left alone, so repeated changes before the next compile count once.
  if (state_ >= 0) state_ = -state_ - 1;
}

void TCalcContext::reset() {
  // A stale context returns at once, without dropping anything again.
  if (state_ < 1) return;
  invalidate();
  calc_->drop_context();
}

void TCalcContext::on_change(TObject* sender, unsigned code, bool before) {
  // Reset comes first, so the callback already sees a stale context. It runs for reports before
  // and after a change; the second finds the context stale and does not raise the generation
  // again.
  reset();
  if (callback_) callback_(sender, code, before);
}

bool TCalcContext::Check(bool raise) {
  // A new context starts at 1, so it counts as current without a compile.
  return state_ > 0 || compile_check(raise);
}

bool TCalcContext::compile_check(bool raise) {
  try {
    recompile();
    return true;
  } catch (...) {
    // Drops what was compiled before the failure; state_ is still negative, so the next Check
    // tries again.
    calc_->drop_context();
    if (raise) throw;
    return false;
  }
}

void TCalcContext::recompile() {
  // Forces a new generation even when the context was current: 2 becomes -3, then 3 on success. A
  // stale -3 simply becomes 3.
  invalidate();
  try {
    // The library's own exceptions pass unchanged. Their handlers must stand before the one for
    // std::exception, which turns the remaining standard errors into the library's form.
    unsafe_recompile();
  } catch (const OLAPException&) {
    throw;
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
  // Reached only when everything compiled; the sign flips and the generation stays.
  state_ = -state_;
}

void TCalcContext::unsafe_recompile() {
  // Starts empty, since a failed recompile called directly may have left some names in the
  // context.
  calc_->drop_compiled();
  KVOLAP::CalcContext* context = calc_->context();
  for (int i = 0; i < constants_->Count(); ++i) {
    const TCalcConstant* constant = constants_->Items(i);
    context->add_constant(constant->get_name().c_str(), constant->get_value());
  }
  // Constants are already in the context here, and each function is inserted before the next is
  // compiled, so the collection's order matters. With kCompileRaise a faulty function ends the
  // loop by an exception.
  for (int i = 0; i < functions_->Count(); ++i) {
    TCompileResult result;
    calc_->compile(result, functions_->Items(i)->get_text(), cube_, fclCompile,
                   kCompileRaise | kCompileFunction);
    context->insert_lambda(result.formula);
  }
}

bool TCalcContext::CheckFormula(const AnsiString& text, TFormulaCheckLevel level, bool raise) {
  return check_expression(text, level, raise ? kCompileRaise : 0);
}

bool TCalcContext::CheckFunction(const AnsiString& text, TFormulaCheckLevel level, bool raise) {
  return check_expression(text, level, (raise ? kCompileRaise : 0) | kCompileFunction);
}

bool TCalcContext::check_expression(const AnsiString& text, TFormulaCheckLevel level,
                                    unsigned flags) {
  // The result lives only for this call; no function is inserted into the context and state_ is
  // not touched.
  TCompileResult result;
  return calc_->compile(result, text, cube_, level, flags);
}
