// InternalCalc: the bridge between a cube's calculation context and the
// engine's formula compiler. Owned by the calculation context.
//
// It holds the compiled engine context (made on first use, dropped by the
// calculation context's reset), one compiler whose code generator resolves
// names there and then in the process-wide cube environment, and per engine
// fact number a count of the formulas that use the fact. It compiles a text
// at one of three check levels, types a plain formula's names as facts
// (value references) or dimensions (scopes) of a cube, and binds a compiled
// formula's names to engine numbers. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/formula/ast.h"
#include "engine/formula/calc_context.h"
#include "engine/formula/compiled_formula.h"
#include "engine/formula/macro_parser.h"
#include "engine/facts/formula_compiler.h"
#include "platform/rtl/ansi_string.h"

class TZervaCube;
class TCubeField;

enum TFormulaCheckLevel : unsigned char { fclSyntax = 0, fclReferences = 1, fclCompile = 2 };

// Bits of InternalCalc::compile's flags.
inline constexpr unsigned kCompileRaise = 1;
inline constexpr unsigned kCompileFunction = 2;

struct TCompileResult {
  PTDirectSmartPtr<KVOLAP::AST> tree;
  KVOLAP::CompiledFormulaP formula;
};

class InternalCalc {
 public:
  static constexpr int kMaxFacts = 255;

  InternalCalc();
  ~InternalCalc();
  InternalCalc(const InternalCalc&) = delete;
  InternalCalc& operator=(const InternalCalc&) = delete;

  // The compiled context, made on first use.
  KVOLAP::CalcContext* context();
  // The compiler over context().
  KVOLAP::FormulaCompiler& compiler();
  // Drops the compiled context and the fact-use counters.
  void drop_context();
  // Drops the compiled context only.
  void drop_compiled();

  // Parses text; from fclReferences on types a plain formula's names against
  // cube; at fclCompile generates code. Flags: kCompileRaise raises
  // (EOLAPFormulaError 282/283, EOLAPFormulaMode 285/286) instead of
  // answering false; kCompileFunction requires a user-function definition,
  // else a plain formula is required.
  bool compile(TCompileResult& result, const AnsiString& text, TZervaCube* cube,
               TFormulaCheckLevel level, unsigned flags);
  // EOLAPFormulaError 282 from the compiler's last error, when there is one.
  void raise_compile_error(const AnsiString& text);
  // Facts become value references ("V"), dimensions scopes ("S"); any other
  // name raises 283 or answers false.
  bool resolve_names(KVOLAP::AST* tree, TZervaCube* cube, bool raise,
                     const AnsiString& text = AnsiString());
  // Raises 283, as resolve_names does, for a name that is one of the cube's
  // base facts and none of its facts or dimensions: no formula reads it.
  // Other names it leaves alone (a fact may be defined later).
  static void refuse_base_fact_names(KVOLAP::AST* tree, TZervaCube* cube, const AnsiString& text);
  // The engine numbers of the formula's names in reference order: a fact's
  // number, ~n for dimension n. False when a named fact is inactive.
  // EOLAPValueError 21 for null arguments, EOLAPStateError 64 for an inactive
  // cube, EOLAPFieldError 38 for a name that is neither.
  static bool formula_arguments(const KVOLAP::CompiledFormula* formula, TZervaCube* cube,
                                std::vector<int>& out);

  // Counts a use of fact n up (add) or down; true when the fact became used,
  // respectively unused.
  bool count_fact_use(int n, bool add);
  bool is_fact_used(int n) const;

  // The name under which the engine cube knows a field.
  static AnsiString engine_field_name(const TCubeField* field);
  // The process-wide fact macro parser.
  static KVOLAP::MacroParser* macro_parser();
  // The process-wide environment holding the cube functions.
  static KVOLAP::CalcContextP cube_environment();

 private:
  KVOLAP::CalcContextP context_;
  std::unique_ptr<KVOLAP::FormulaCompiler> compiler_;
  std::unique_ptr<int[]> fact_use_;
};
