// TCalcFormula: a formula of the formula language evaluated by component
// code at any data point of an active cube's slices, outside the facts
// registry (formula conditions use it). Bound to a calculation context by
// weak reference; compiles on first use and again when the context's
// generation changed; binds its names to the cube's active facts and
// dimensions, and while a named fact is inactive answers the not-available
// value until the cube's facts change.
//
// TCalcResult classifies an engine value (a formula result or any fact
// value) by a calculation status code; the codes have names that form
// streaming and editors show (TCalcStatusCodeTypeInfo).
#pragma once

#include <memory>
#include <vector>

#include "components/cube/calc_context.h"
#include "components/cube/internal_calc.h"
#include "components/foundation/weak_reference.h"
#include "components/foundation/wref_objects.h"
#include "platform/classes/type_info.h"

namespace KVOLAP {
class DPoint;
class FormulaCalculator;
}  // namespace KVOLAP

using TCalcStatusCode = int;
inline constexpr TCalcStatusCode cscOK = 0;
inline constexpr TCalcStatusCode cscNoDataPoint = -1;
inline constexpr TCalcStatusCode cscNotAvailable = -2;
inline constexpr TCalcStatusCode cscNullValue = -3;
inline constexpr TCalcStatusCode cscInfNegative = -4;
inline constexpr TCalcStatusCode cscInfPositive = -5;
inline constexpr TCalcStatusCode cscFPError = -6;
inline constexpr TCalcStatusCode cscFPDomain = -7;
inline constexpr TCalcStatusCode cscFPValRange = -8;
inline constexpr TCalcStatusCode cscNodeNdxRange = -9;
inline constexpr TCalcStatusCode cscInvalidFact = -10;
inline constexpr TCalcStatusCode cscDimNdxRange = -11;
inline constexpr TCalcStatusCode cscInvalidDim = -12;
inline constexpr TCalcStatusCode cscGeneralErr = 2000000000;

struct TCalcResult {
  double value = 0;

  // cscOK for a number, cscNoDataPoint for a NaN without a code, the
  // infinities by sign, the engine's codes by their statuses, abort codes
  // as themselves, and cscGeneralErr for any other code (0 included).
  TCalcStatusCode get_status() const;
};

// A status name (any letter case) gives its code; any other text its
// integer value, 0 when it is no integer.
int StringToStatusCode(const AnsiString& text);
// The name of -12 .. 0 and 2000000000, an abort code in decimal;
// EOLAPOutOfRange 287 outside -12 .. 2000000000.
AnsiString StatusCodeToString(int code);
// The integer type of status-code properties, with the names registered.
const TTypeInfo* TCalcStatusCodeTypeInfo();

class TCalcFormula : public TWRefObject {
  ZERVA_CLASS(TCalcFormula, TWRefObject)

  TCalcFormula();
  // EOLAPValueError 21 for a null context.
  TCalcFormula(TCalcContext* context, const AnsiString& text);
  ~TCalcFormula() override;

  AnsiString get_text() const;
  // Trimmed; a new text drops compilation and binding.
  void set_text(const AnsiString& text);
  // EDeletedObject when the context is gone or none was set.
  TCalcContext* get_calc_context() const;
  void set_calc_context(TCalcContext* context);
  // 21 for null; takes the context (while it lives) and the text.
  void Assign(const TCalcFormula* source);

  // Compiles when needed. Without text: EOLAPStateError 281 (raise) or false.
  bool Check(TFormulaCheckLevel level, bool raise);
  // The formula's value at the point, where $self is fact (-1: none).
  // Raises Check's errors and the binding's (64, 38); an inactive named
  // fact gives the not-available value.
  TCalcResult Eval(const KVOLAP::DPoint& point, int fact = -1);
  // Counts the bound facts as used (or no longer used) by formulas; whether
  // any fact changed its state.
  bool use_facts(bool use);

  void reset();
  void reset_data();

 private:
  struct Data;

  WRefPassive::TWeakRefBase<TCalcContext> context_;
  int compiled_generation_ = -1;
  long long binding_generation_ = -1;
  std::unique_ptr<Data> data_;
};
