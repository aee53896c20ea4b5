// KVOLAP::CalcContext: a named scope of callables, constants and namespaces.
//
// Formulas find here the functions they call (native ones and compiled
// lambdas) and their named constants; a context may hold other contexts as
// namespaces, reached by qualified names whose parts are separated by ':'
// ("a:b:f" is item f of namespace b of namespace a). Callables and constants
// share one name space per context; names are case-sensitive. A context holds
// counted references to its callables and sub-contexts; namespaces never
// form a cycle. Used on one thread at a time.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/formula/calc_callable.h"
#include "engine/formula/compiled_formula.h"
#include "support/pvarn/ref_counted.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class CalcContext : public PRefCounted {
 public:
  // Bits of the replace mask: an insertion of a kind whose bit is set
  // replaces an entry of the same name instead of failing.
  enum : int { kReplaceCallables = 1, kReplaceConstants = 2, kReplaceNamespaces = 4 };

  explicit CalcContext(int replace_mask = 0);
  CalcContext(const CalcContext&) = delete;
  CalcContext& operator=(const CalcContext&) = delete;

  // Unique per context, in creation order.
  int serial() const { return serial_; }

  // All insertions throw context_error: 53 for a null object, 50 for an
  // empty name, 51 for a duplicate; the context is then unchanged.
  void insert_callable(const char* name, CalcCallable* callable);
  // A compiled lambda under `name`, or its own name when `name` is null;
  // also 54 for a plain formula, 49 for one compiled in another context.
  void insert_formula(const char* name, CompiledFormula* formula);
  // insert_formula under the lambda's own name.
  void insert_lambda(const CompiledFormulaP& formula);
  void add_constant(const char* name, double value);
  // Also 52 when this context is reachable from `sub`.
  void add_namespace(const char* name, CalcContext* sub);
  // The callable of `existing` becomes reachable as `alias` too; 19 when
  // `existing` names no callable.
  void add_alias(const char* existing, const char* alias);

  // Qualified names are resolved part by part; null when any part is missing.
  CalcCallable* find_callable(const char* name) const;
  bool find_constant(const char* name, double* out) const;
  // With strip count 0 the whole name is a namespace path (a trailing ':'
  // is allowed); with 1 its last part is an item and is left out, so a plain
  // name gives this context. A null name gives this context.
  CalcContext* resolve_namespace(const char* name, int strip) const;
  // True when `other` is this context or one of its namespaces at any depth.
  bool reaches(const CalcContext* other) const;

 private:
  using item_t = std::variant<CalcCallableP, double>;

  CalcContext* walk(const std::vector<std::string_view>& parts) const;
  // The context of a qualified item name, its last part into `item`.
  CalcContext* resolve_item(const char* name, std::string& item) const;
  void check_insert(const char* name, bool present, int kind_bit) const;

  int serial_;
  int replace_mask_;
  std::map<std::string, PTDirectSmartPtr<CalcContext>, std::less<>> namespaces_;
  std::map<std::string, item_t, std::less<>> items_;
};

using CalcContextP = PTDirectSmartPtr<CalcContext>;

// Throws context_error `code` with "context has no item '<name>'".
[[noreturn]] void throw_no_item(int code, const char* name);

}  // namespace KVOLAP
