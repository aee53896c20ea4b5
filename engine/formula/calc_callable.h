// KVOLAP::CalcCallable: everything a formula can call.
//
// A callable is a counted object with a type signature and one operation,
// call(). The signature is the return type followed by one type per argument
// ('v' double, 'i' integer, 'V' value reference, 'S' scope); the last type
// repeats for arguments past its end. The code generator reads it to type a
// call's arguments; the calculator reads it to pass a formula's arguments.
// A callable must be declared before use.
#pragma once

#include <cstdint>
#include <string>

#include "engine/formula/calc_val.h"
#include "support/pvarn/ref_counted.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class CalcEngine;

class CalcCallable : public PRefCounted {
 public:
  static constexpr unsigned kUnlimited = 65535;

  CalcCallable(const CalcCallable&) = delete;
  CalcCallable& operator=(const CalcCallable&) = delete;

  // Sets the signature and the argument counts. Mandatory arguments come
  // first; optional ones follow a '|'. A count of 0 allows one argument per
  // optional type; any other count (read as unsigned 16-bit, so -1 is
  // unlimited) is the maximum. Throws calc_error 29 and keeps the previous
  // signature when the text is not valid.
  void declare(const char* signature, short count);

  // Runs the callable on the engine's current frame. A native callable that
  // meets a calculation error calls CalcEngine::raise and returns any value.
  virtual _calc_val_t call(CalcEngine& engine) = 0;

  const std::string& signature() const { return signature_; }
  char return_type() const { return signature_[0]; }
  // Type of argument k (from 0): the last type repeats.
  char argument_type(unsigned k) const;
  unsigned mandatory() const { return mandatory_; }
  unsigned maximum() const { return maximum_; }

 protected:
  CalcCallable();
  ~CalcCallable() override = default;

 private:
  std::string signature_;
  uint16_t mandatory_ = 0;
  uint16_t maximum_ = 0;
};

using CalcCallableP = PTDirectSmartPtr<CalcCallable>;

}  // namespace KVOLAP
