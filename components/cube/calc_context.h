// TCalcContext: the calculation context of a cube: the user's named
// constants (TCalcConstant) and user-defined functions (TCalcFunction,
// whose item name is the whole definition text) that calculated facts and
// formula components may use.
//
// The context compiles its collections on demand into an engine context
// held by its InternalCalc. Its state says whether that compiled form is
// current (> 0) or must be rebuilt (< 0); generation() = |state| - 1 grows
// with every step from current to stale, so formula components know when to
// compile again. Its text form (calc_context_text.cpp): a "zcfl" mode line,
// constants as "name = value" and functions with "\" continuations; an
// older INI-like form is still read from forms. Owned by the cube; main
// thread only.
#pragma once

#include <memory>

#include "components/cube/cube_field.h"
#include "components/cube/internal_calc.h"
#include "components/foundation/wref_objects.h"

class TZervaCube;
class TStream;
class TStrings;
class TReader;
class TWriter;

class TCalcConstant : public TOLAPFieldItem {
  ZERVA_CLASS(TCalcConstant, TOLAPFieldItem)

  explicit TCalcConstant(TCollection* collection) : TOLAPFieldItem(nullptr) { join(collection); }

  const AnsiString& get_name() const { return FieldName(); }
  void set_name(const AnsiString& name) { TOLAPFieldItem::set_name(name); }
  double get_value() const { return value_; }
  // Nothing for the same value or a not-a-number; else announces 19, stores,
  // reports 19.
  void set_value(double value);
  // CheckFieldName.
  void validate_name(const AnsiString& name) const override;
  void assign(TPersistent* source) override;

 private:
  double value_ = 0;
};

class TCalcFunction : public TOLAPFieldItem {
  ZERVA_CLASS(TCalcFunction, TOLAPFieldItem)

  explicit TCalcFunction(TCollection* collection) : TOLAPFieldItem(nullptr) { join(collection); }

  const AnsiString& get_text() const { return FieldName(); }
  void set_text(const AnsiString& text) { set_name(text); }
};

using TCalcConstantsBase = TOLAPFieldsBase<TCalcConstant, TZervaCube, TOLAPFields>;
class TCalcConstants : public TCalcConstantsBase {
  ZERVA_CLASS(TCalcConstants, TCalcConstantsBase)

  TCalcConstants(TZervaCube* cube, const TFieldsChangeEvent& callback);
  // Inside one bracket: a constant of that name and value.
  TCalcConstant* Add(const AnsiString& name, double value);
};

using TCalcFunctionsBase = TOLAPFieldsBase<TCalcFunction, TZervaCube, TOLAPFields>;
class TCalcFunctions : public TCalcFunctionsBase {
  ZERVA_CLASS(TCalcFunctions, TCalcFunctionsBase)

  TCalcFunctions(TZervaCube* cube, const TFieldsChangeEvent& callback);
  TCalcFunction* Add(const AnsiString& text) { return add(&text); }
};

class TCalcContext : public TWRefPersistent {
  ZERVA_CLASS(TCalcContext, TWRefPersistent)

  TCalcContext(TZervaCube* cube, const TFieldsChangeEvent& callback);
  ~TCalcContext() override;

  TPersistent* GetOwner() override;
  TZervaCube* cube() const { return cube_; }
  // Nothing for itself; else reset, then both collections from source.
  void Assign(TPersistent* source) override;

  TCalcConstants* get_constants() const { return constants_.get(); }
  void set_constants(TCalcConstants* c) { constants_->Assign(c); }
  TCalcFunctions* get_functions() const { return functions_.get(); }
  void set_functions(TCalcFunctions* f) { functions_->Assign(f); }
  InternalCalc& internal() { return *calc_; }

  int generation() const { return (state_ < 0 ? -state_ : state_) - 1; }
  bool is_current() const { return state_ > 0; }
  // A current context becomes stale (the generation grows).
  void invalidate();
  // invalidate, and the compiled context and fact-use counts are dropped.
  void reset();

  // True when current; else compile_check.
  bool Check(bool raise);
  // recompile; on failure drops the compiled context and raises (raise) or
  // answers false, staying stale.
  bool compile_check(bool raise);
  // Stale, compile every constant and function, current. Errors: 284 for a
  // duplicate name, the compile errors of a function.
  void recompile();

  // A plain formula, respectively a function definition, compiled against
  // the cube at level; the result is not kept.
  bool CheckFormula(const AnsiString& text, TFormulaCheckLevel level, bool raise);
  bool CheckFunction(const AnsiString& text, TFormulaCheckLevel level, bool raise);

  // ---- text form ----
  // Clears lines and writes the current form (no lines for an empty context).
  void save(TStrings* lines) const;
  // EOLAPValueError 21 for null; lines ended by CR LF.
  void Save(TStream* stream) const;
  // Replaces the file only when complete.
  void Save(const AnsiString& file_name) const;
  // The "CalculateContext" property: the lines as a list of strings.
  void Save(TWriter* writer) const;
  // Resets, then reads the lines: the current form when the first begins
  // with "#", else the older form.
  void Load(TReader* reader);
  // 21 for null; EOLAPCubeRead 148 when the first line does not begin with
  // "#"; lines split at CR, LF and CR LF. A text larger than memory is the
  // library's out-of-memory error (RaiseEngineException).
  void Load(TStream* stream);
  // EFOpenError naming the file when it cannot be opened or is not a
  // regular file (TFileStream).
  void Load(const AnsiString& file_name);
  // Both read a line holding CR, LF or CR LF as the lines it breaks into,
  // as the saved text reads back.
  // Adds the constants and functions of the current form.
  void load_contemporary(TStrings* lines);
  // Replaces constants and functions by those of the older form; 148 without
  // "[GENERAL]", 149 for a version other than "1.0".
  void load_obsolete(TStrings* lines);

 private:
  void on_change(TObject* sender, unsigned code, bool before);
  bool check_expression(const AnsiString& text, TFormulaCheckLevel level, unsigned flags);
  void unsafe_recompile();

  TZervaCube* cube_;
  TFieldsChangeEvent callback_;
  std::unique_ptr<TCalcConstants> constants_;
  std::unique_ptr<TCalcFunctions> functions_;
  std::unique_ptr<InternalCalc> calc_;
  int state_ = 1;
};
