/*
 * Compiles formula texts for a cube and links the names in them to the cube's facts and
 * dimensions. compile() drives one lazily built compiler through parsing, typing of names and code
 * generation, stopping at the requested level; formula_arguments later turns a compiled formula's
 * names into engine numbers. The cube environment and the macro parser are shared by the whole
 * process and tied to the environment keeper, while the context, the compiler and the fact-use
 * counts belong to one InternalCalc.
 */
#include "components/cube/internal_calc.h"

#include <algorithm>
#include <utility>

#include "components/cube/cube_calc_functions.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/formula/env_singleton.h"
#include "engine/facts/formula_environment.h"
#include "support/doh/dohpp.h"

namespace {

const char* text_of(DOH* object) {
  return static_cast<const char*>(doh_data(object));
}

// The locals of a plain formula (the names it references) in reference order.
std::vector<DOH*> referenced_names(KVOLAP::AST* tree) {
  // Each name's position comes from its "order" metadata, held as text; a name without it falls
  // back to its place in the key list. Orders 2, 0, 1 thus come out as the second, third and first
  // name.
  std::vector<std::pair<int, DOH*>> ordered;
  DOH* keys = doh_keys(tree->locals());
  for (int i = 0, n = doh_len(keys); i < n; ++i) {
    DOH* name = doh_getattr(tree->locals(), doh_list_get(keys, i));
    DOH* order = doh_getmeta(name, "order");
    ordered.emplace_back(order ? std::atoi(text_of(order)) : i, name);
  }
  doh_delete(keys);
  std::sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DOH*> names;
  for (const auto& entry : ordered) names.push_back(entry.second);
  return names;
}

KVOLAP::MacroParser* the_macro_parser = nullptr;  // kept by the environment keeper

// Clearing the pointer along with the parser makes the next macro_parser() call build a new one
// instead of returning a dead object.
void release_macro_parser(void* parser) {
  delete static_cast<KVOLAP::MacroParser*>(parser);
  the_macro_parser = nullptr;
}

bool cube_functions_registered = false;

}  // namespace

InternalCalc::InternalCalc() {
  cube_environment();
}

InternalCalc::~InternalCalc() = default;

KVOLAP::CalcContextP InternalCalc::cube_environment() {
  KVOLAP::CalcContextP environment = KVOLAP::formula_environment();
  // The flag is set only after registration has returned, so an exception from it leaves the next
  // call to try again.
  if (!cube_functions_registered) {
    register_cube_environment(*environment);
    cube_functions_registered = true;
    // Registered again if the keeper rebuilds the environment after a shut-down.
    KVOLAP::env::register_object(
        doh_new_void(nullptr, [](void*) { cube_functions_registered = false; }));
  }
  return environment;
}

KVOLAP::MacroParser* InternalCalc::macro_parser() {
  if (!the_macro_parser) {
    auto parser = std::make_unique<KVOLAP::MacroParser>();
    doh_init();
    KVOLAP::env::register_object(doh_new_void(parser.get(), release_macro_parser));
    // Ownership passes to the keeper only here, once the release callback is registered; the
    // static pointer merely observes the parser.
    the_macro_parser = parser.release();
  }
  return the_macro_parser;
}

KVOLAP::CalcContext* InternalCalc::context() {
  // Context and compiler are made as a pair, because the compiler is built on the raw context
  // pointer.
  if (!context_) {
    context_ = new KVOLAP::CalcContext();
    compiler_ = std::make_unique<KVOLAP::FormulaCompiler>(context_.get());
  }
  return context_.get();
}

KVOLAP::FormulaCompiler& InternalCalc::compiler() {
  context();
  return *compiler_;
}

void InternalCalc::drop_context() {
  // Unlike drop_compiled alone, this also forgets the use counts, so every fact counts as unused
  // afterwards.
  drop_compiled();
  fact_use_.reset();
}

void InternalCalc::drop_compiled() {
  // The compiler goes first, since it was built on the context released next.
  compiler_.reset();
  context_ = nullptr;
}

// Parser and lexer are reset first because the same compiler serves every call. result.tree is
// filled as soon as parsing succeeds and stays filled when a later step fails, so callers must go
// by the return value. The cube is read only when a plain formula's names are resolved; a syntax
// check or a function definition can pass null.
bool InternalCalc::compile(TCompileResult& result, const AnsiString& text, TZervaCube* cube,
                           TFormulaCheckLevel level, unsigned flags) {
  const bool raise = (flags & kCompileRaise) != 0;
  KVOLAP::FormulaCompiler& parser = compiler();
  parser.reset();
  parser.lexer().reset();
  parser.lexer().set_input(text.c_str(), -1);
  result.tree = parser.parse();
  if (result.tree) {
    // A tree whose name is doh_none is a plain formula; any other name marks a function
    // definition.
    const bool function = result.tree->name() != doh_none();
    const bool want_function = (flags & kCompileFunction) != 0;
    if (function != want_function) {
      if (raise) throw EOLAPFormulaMode(text, want_function);
      return false;
    }
    if (level >= fclReferences && !function && !resolve_names(result.tree.get(), cube, raise, text))
      return false;
    if (level < fclCompile) return true;
    result.formula = parser.compile(result.tree.get());
    if (result.formula) return true;
  }
  if (raise) raise_compile_error(text);
  return false;
}

void InternalCalc::raise_compile_error(const AnsiString& text) {
  // With no compiler or a zero code this returns normally, and compile then answers false even
  // under kCompileRaise.
  if (compiler_ && compiler_->code() != 0) throw EOLAPFormulaError(text, *compiler_);
}

bool InternalCalc::resolve_names(KVOLAP::AST* tree, TZervaCube* cube, bool raise,
                                 const AnsiString& text) {
  if (!tree || !cube) RaiseNullArgument();
  for (DOH* name : referenced_names(tree)) {
    const AnsiString field = text_of(name);
    const char* type = nullptr;
    // Facts are looked up before dimensions, so a name found in both is typed "V".
    if (cube->get_facts()->Find(field))
      type = "V";
    else if (cube->get_dims()->Find(field))
      type = "S";
    if (!type) {
      if (!raise) return false;
      const TVarRec args[] = {field};
      throw EOLAPFormulaError(ERR_CALC_FIELD_NOT_FOUND, text, DOHPP::DOHObject(name), args, 0);
    }
    doh_setmeta(name, "datatype", type);
  }
  return true;
}

void InternalCalc::refuse_base_fact_names(KVOLAP::AST* tree, TZervaCube* cube, const AnsiString& text) {
  if (!tree || !cube) RaiseNullArgument();
  for (DOH* name : referenced_names(tree)) {
    const AnsiString field = text_of(name);
    if (cube->get_facts()->Find(field) || cube->get_dims()->Find(field) || !cube->get_basefacts()->Find(field))
      continue;
    const TVarRec args[] = {field};
    throw EOLAPFormulaError(ERR_CALC_FIELD_NOT_FOUND, text, DOHPP::DOHObject(name), args, 0);
  }
}

bool InternalCalc::formula_arguments(const KVOLAP::CompiledFormula* formula, TZervaCube* cube,
                                     std::vector<int>& out) {
  if (!formula || !cube) RaiseNullArgument();
  cube->check_active_state(true, true);
  out.clear();
  bool complete = true;
  for (const std::string& name : formula->parameter_names()) {
    if (TCubeFact* fact = cube->get_facts()->Find(name)) {
      // An inactive fact does not end the loop: later names are still looked up, so an unknown one
      // raises even though the result will be false and the list empty.
      if (fact->no() < 0) complete = false;
      out.push_back(fact->no());
      continue;
    }
    // The complement keeps dimensions apart from facts: dimension 0 becomes -1 and dimension 3
    // becomes -4, while active facts stay at 0 or above. Find raises for an unknown name, so its
    // result needs no null test.
    out.push_back(~cube->get_dims()->Find(name, true)->no());
  }
  if (!complete) out.clear();
  return complete;
}

// Only crossings between zero and one answer true. Two adds return true then false, and two
// removals after them false then true; a further removal returns false and leaves the count at 0.
// Numbers outside 0 to 254 are ignored.
bool InternalCalc::count_fact_use(int n, bool add) {
  if (n < 0 || n >= kMaxFacts) return false;
  if (!fact_use_) fact_use_ = std::make_unique<int[]>(kMaxFacts);
  int& count = fact_use_[n];
  if (add) return count++ == 0;
  if (count == 0) return false;
  return --count == 0;
}

bool InternalCalc::is_fact_used(int n) const {
  return fact_use_ && n >= 0 && n < kMaxFacts && fact_use_[n] != 0;
}

AnsiString InternalCalc::engine_field_name(const TCubeField* field) {
  return field->IsBase() ? field->get_sourcename() : field->FieldName();
}
