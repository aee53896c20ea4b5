/*
 * Keeps callables and constants in one map and sub-contexts in another, and resolves names
 * qualified with ':'. A lookup splits the name, walks the namespaces from this context and
 * searches only the context it reaches, with no fallback to an outer one. Insertions finish their
 * checks before they change a map, and take the name as it stands, without splitting it. The
 * refusal of cycles in add_namespace is what lets the recursion in reaches end.
 */
#include "engine/formula/calc_context.h"

#include <atomic>
#include <string_view>
#include <vector>

#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

namespace {

// Atomic, so contexts created on different threads still get distinct serials; the first one gets
// 1.
std::atomic<int> last_serial{0};

// The namespace parts of a name; with strip 1 the last part is moved to
// `item`. False when the name has no part to strip.
bool split_name(std::string_view name, int strip, std::vector<std::string_view>& parts,
                std::string& item) {
  // With strip 1, "a:b:f" gives the parts a and b and the item f. The parts are views into the
  // caller's text and must not outlive it.
  size_t start = 0;
  while (start < name.size()) {
    const size_t colon = name.find(':', start);
    if (colon == std::string_view::npos) {
      parts.push_back(name.substr(start));
      break;
    }
    parts.push_back(name.substr(start, colon - start));
    start = colon + 1;
  }
  if (strip == 0) return true;
  // "a:" passes with strip 0 as the single part a, but with strip 1 it names no item and fails
  // here.
  if (parts.empty() || name.back() == ':') return false;
  item = parts.back();
  parts.pop_back();
  return true;
}

}  // namespace

void throw_no_item(int code, const char* name) {
  throw context_error(code, pvarn::strprintf("context has no item '%s'", name ? name : ""));
}

CalcContext::CalcContext(int replace_mask)
    : serial_(last_serial.fetch_add(1) + 1), replace_mask_(replace_mask) {}

// The bit is that of the new entry, not of the one replaced: with mask 1 a callable f may replace
// a constant f, while a constant f over a callable f throws 51.
void CalcContext::check_insert(const char* name, bool present, int kind_bit) const {
  if (!name || !*name) throw context_error(50, "attempt to insert an object with empty name");
  if (present && !(replace_mask_ & kind_bit))
    throw context_error(51, pvarn::strprintf("duplicate object '%s'", name));
}

void CalcContext::insert_callable(const char* name, CalcCallable* callable) {
  if (!callable) throw context_error(53, "attempt to insert NULL into a context");
  // The test of name keeps a null pointer out of string_view; check_insert then reports it as an
  // empty name.
  check_insert(name, name && items_.find(std::string_view(name)) != items_.end(),
               kReplaceCallables);
  items_.insert_or_assign(name, CalcCallableP(callable));
}

void CalcContext::insert_formula(const char* name, CompiledFormula* formula) {
  // A null formula skips these checks and gets its error 53 from insert_callable.
  if (formula) {
    if (formula->lambda_name().empty())
      throw context_error(54, "attempt to insert a plain formula instead of a lambda into a context");
    if (formula->context_serial() != serial_)
      throw context_error(49, "attempt to insert a compiled formula into a foreign context");
    if (!name) name = formula->lambda_name().c_str();
  }
  insert_callable(name, formula);
}

void CalcContext::insert_lambda(const CompiledFormulaP& formula) {
  insert_formula(nullptr, formula.get());
}

void CalcContext::add_constant(const char* name, double value) {
  check_insert(name, name && items_.find(std::string_view(name)) != items_.end(),
               kReplaceConstants);
  items_.insert_or_assign(name, value);
}

void CalcContext::add_namespace(const char* name, CalcContext* sub) {
  if (!sub) throw context_error(53, "attempt to insert NULL into a context");
  // Also catches sub being this context itself, since reaches starts with that case. A cycle of
  // counted references would keep its contexts alive for good.
  if (sub->reaches(this)) throw context_error(52, "Attempt to create a cyclic namespace");
  check_insert(name, name && namespaces_.find(std::string_view(name)) != namespaces_.end(),
               kReplaceNamespaces);
  namespaces_.insert_or_assign(name, PTDirectSmartPtr<CalcContext>(sub));
}

void CalcContext::add_alias(const char* existing, const char* alias) {
  CalcCallable* callable = find_callable(existing);
  if (!callable) throw_no_item(19, existing);
  // Aliasing a name to itself does nothing; going on could fail as a duplicate. The existing name
  // may be qualified, so "a:f" can become plain g here.
  if (std::string_view(existing) == std::string_view(alias ? alias : "")) return;
  insert_callable(alias, callable);
}

// No parts at all gives this context, which is how a plain item name is looked up here.
CalcContext* CalcContext::walk(const std::vector<std::string_view>& parts) const {
  const CalcContext* context = this;
  for (const std::string_view part : parts) {
    const auto found = context->namespaces_.find(part);
    if (found == context->namespaces_.end()) return nullptr;
    context = found->second.get();
  }
  return const_cast<CalcContext*>(context);
}

CalcContext* CalcContext::resolve_namespace(const char* name, int strip) const {
  if (!name) return const_cast<CalcContext*>(this);
  std::vector<std::string_view> parts;
  std::string item;
  return split_name(name, strip, parts, item) ? walk(parts) : nullptr;
}

CalcContext* CalcContext::resolve_item(const char* name, std::string& item) const {
  if (!name) return nullptr;
  std::vector<std::string_view> parts;
  return split_name(name, 1, parts, item) ? walk(parts) : nullptr;
}

CalcCallable* CalcContext::find_callable(const char* name) const {
  std::string item;
  const CalcContext* context = resolve_item(name, item);
  if (!context) return nullptr;
  const auto found = context->items_.find(item);
  if (found == context->items_.end()) return nullptr;
  // A constant of that name counts as not found, because both kinds share the map.
  const auto* callable = std::get_if<CalcCallableP>(&found->second);
  return callable ? callable->get() : nullptr;
}

bool CalcContext::find_constant(const char* name, double* out) const {
  std::string item;
  const CalcContext* context = resolve_item(name, item);
  if (!context) return false;
  const auto found = context->items_.find(item);
  if (found == context->items_.end()) return false;
  const auto* value = std::get_if<double>(&found->second);
  if (!value) return false;
  // A null out only asks whether the constant exists; on failure out is left untouched.
  if (out) *out = *value;
  return true;
}

bool CalcContext::reaches(const CalcContext* other) const {
  if (other == this) return true;
  for (const auto& [name, sub] : namespaces_) {
    if (sub->reaches(other)) return true;
  }
  return false;
}

}  // namespace KVOLAP
