// The library's exceptions: OLAPException and its EOLAP... family.
//
// Each carries in ErrorCode the message id it was built from (-1 for a ready
// text) and a Message formatted from that id's text in the current language.
// Subclasses name the kind of failure and some add fields of their own.
// Exceptions are values: copying one (as throwing does) copies every field;
// EOLAPLoadingException owns its Inner exception and copies it deeply.
// Clone() and Raise() let a handler on one thread keep an exception and throw
// it again, with its dynamic type, on another.
#pragma once

#include <exception>
#include <memory>

#include "engine/formula/calc_last_error.h"
#include "platform/rtl/exception.h"
#include "support/doh/dohpp.h"

namespace KVOLAP {
class olap_exception;
}

// The members every class of the family repeats: an empty instance for
// clone(), a throw with the exact type for Raise().
// clang-format off
#define ZERVA_OLAP_EXCEPTION_COMMON(X)                              \
 public:                                                            \
  OLAPException* clone() const override { return new X(); }         \
  [[noreturn]] void Raise() const override { throw *this; }         \
                                                                    \
 protected:                                                         \
  X() = default
// clang-format on

class OLAPException : public Exception {
 public:
  // Message = text, ErrorCode = -1.
  explicit OLAPException(const AnsiString& text);
  // Message = ZervaFormat(format, args, high); the catalogue is not consulted.
  OLAPException(int id, const char* format, const TVarRec* args, int high);
  // Message = format_message(id, args, high).
  explicit OLAPException(int id, const TVarRec* args = nullptr, int high = -1);

  // The text of id formatted with the arguments. "Error <id>" when the text is
  // empty; "Error <id>: '<text>'" when the text does not fit the arguments.
  static AnsiString format_message(int id, const TVarRec* args, int high);
  // The catalogue's text of id in the current language.
  static AnsiString GetMessageFormat(int id);

  // A copy of the same class with every field; the caller owns it.
  OLAPException* Clone() const;
  // Throws a copy of this exception with its dynamic type.
  [[noreturn]] virtual void Raise() const { throw *this; }

  // Copies the message and ErrorCode; subclasses also copy their own fields
  // when source is of their class.
  virtual void assign(const OLAPException* source);
  // A new, empty exception of the receiver's class (ErrorCode 0).
  virtual OLAPException* clone() const { return new OLAPException(); }

  int ErrorCode = -1;

 protected:
  OLAPException() : Exception(""), ErrorCode(0) {}
};

// Engine errors.

class EOLAPEngine : public OLAPException {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPEngine);

 public:
  EOLAPEngine(int id, int code, const AnsiString& text, const TVarRec* args, int high);
  void assign(const OLAPException* source) override;

  int EngineCode = -1;
  AnsiString EngineText;
};

class EOLAPEngineInternal : public EOLAPEngine {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPEngineInternal);

 public:
  // The message of id with text as its one argument.
  EOLAPEngineInternal(int id, const AnsiString& text, int code);
};

// An engine or standard exception that no translation table knows.
class EOLAPEngineError : public EOLAPEngineInternal {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPEngineError);

 public:
  // Message 1 with "<type name>: <engine message>"; EngineCode = e.code().
  // (An engine exception is also a std::exception: pass it as olap_exception.)
  explicit EOLAPEngineError(const KVOLAP::olap_exception& e);
  // Message 1 with "<type name>: <what()>"; EngineCode = -1.
  explicit EOLAPEngineError(const std::exception& e);
};

// Errors of the components.

class EOLAPComponentError : public OLAPException {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPComponentError);

 public:
  explicit EOLAPComponentError(int id, const TVarRec* args = nullptr, int high = -1)
      : OLAPException(id, args, high) {}
};

class EOLAPFieldError : public EOLAPComponentError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPFieldError);

 public:
  using EOLAPComponentError::EOLAPComponentError;
};

class EOLAPCalc : public EOLAPFieldError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPCalc);

 public:
  EOLAPCalc(int id, const AnsiString& detail, const TVarRec* args = nullptr, int high = -1);
  void assign(const OLAPException* source) override;

  AnsiString Detail;  // the engine's message about the calculation
};

class EOLAPFormula : public EOLAPCalc {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPFormula);

 public:
  EOLAPFormula(int id, const AnsiString& formula, const AnsiString& detail,
               const TVarRec* args = nullptr, int high = -1);
  void assign(const OLAPException* source) override;

  KVOLAP::calccomp_location_t Location{};  // all 0 when no place is given
  AnsiString Token;                        // where compilation stopped; empty when none
  AnsiString FormulaText;                  // the formula, or the user function's name
};

// A formula that does not compile or refers to something that does not exist.
class EOLAPFormulaError : public EOLAPFormula {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPFormulaError);

 public:
  using EOLAPFormula::EOLAPFormula;
  // Message 282 with the formula, the compiler's message and the first line
  // and column; Detail, Location and Token from the error record.
  EOLAPFormulaError(const AnsiString& formula, const KVOLAP::calccomp_error_t& error);
  // Message id with the arguments; Location from the syntax-tree node when it
  // carries one.
  EOLAPFormulaError(int id, const AnsiString& formula, const DOHPP::DOHObject& node,
                    const TVarRec* args, int high);

  void set_location(const KVOLAP::calccomp_location_t& location);
};

// An expression used where a user function is required, or the reverse.
class EOLAPFormulaMode : public EOLAPFormula {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPFormulaMode);

 public:
  // Message 285 when function_required, else 286, with name as argument.
  EOLAPFormulaMode(const AnsiString& name, bool function_required);
};

class EOLAPCalcContext : public EOLAPCalc {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPCalcContext);

 public:
  EOLAPCalcContext(int id, const AnsiString& detail) : EOLAPCalc(id, detail) {}
};

class EOLAPCalcContextError : public EOLAPCalcContext {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPCalcContextError);

 public:
  using EOLAPCalcContext::EOLAPCalcContext;
};

class EOLAPFieldTypeError : public EOLAPFieldError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPFieldTypeError);

 public:
  using EOLAPFieldError::EOLAPFieldError;
};

class EOLAPValueError : public EOLAPComponentError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPValueError);

 public:
  using EOLAPComponentError::EOLAPComponentError;
};

class EOLAPConversionError : public EOLAPValueError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPConversionError);

 public:
  using EOLAPValueError::EOLAPValueError;
};

class EOLAPUnsupportedType : public EOLAPConversionError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPUnsupportedType);

 public:
  using EOLAPConversionError::EOLAPConversionError;
};

class EOLAPOutOfRange : public EOLAPValueError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPOutOfRange);

 public:
  using EOLAPValueError::EOLAPValueError;
};

// A grid area attribute asked of the wrong kind of area.
class EOLAPIllegalArea : public EOLAPValueError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPIllegalArea);

 public:
  // Kind sets: 1 DataCell, 2 DimCell, 4 DimTitle, 8 FactTitle, 16 FactsList.
  EOLAPIllegalArea(unsigned kind, unsigned allowed);
};

class EOLAPMicrocube : public EOLAPComponentError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPMicrocube);

 public:
  using EOLAPComponentError::EOLAPComponentError;
};

class EOLAPMetadata : public EOLAPMicrocube {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPMetadata);

 public:
  using EOLAPMicrocube::EOLAPMicrocube;
};

class EOLAPCubeStorage : public EOLAPMicrocube {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPCubeStorage);

 public:
  using EOLAPMicrocube::EOLAPMicrocube;
};

class EOLAPCubeWrite : public EOLAPCubeStorage {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPCubeWrite);

 public:
  using EOLAPCubeStorage::EOLAPCubeStorage;
};

class EOLAPCubeRead : public EOLAPCubeStorage {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPCubeRead);

 public:
  using EOLAPCubeStorage::EOLAPCubeStorage;
};

// An operation not allowed in the object's state.
class EOLAPStateError : public EOLAPComponentError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPStateError);

 public:
  using EOLAPComponentError::EOLAPComponentError;
};

class EOLAPFilterError : public EOLAPStateError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPFilterError);

 public:
  using EOLAPStateError::EOLAPStateError;
};

class EOLAPDataError : public EOLAPStateError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPDataError);

 public:
  using EOLAPStateError::EOLAPStateError;
};

// Run-time errors.

class EOLAPRuntimeError : public OLAPException {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPRuntimeError);

 public:
  explicit EOLAPRuntimeError(int id, const TVarRec* args = nullptr, int high = -1)
      : OLAPException(id, args, high) {}
};

// A corrupt localized-message stream.
class EOLAPLocalizationError : public EOLAPRuntimeError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPLocalizationError);

 public:
  using EOLAPRuntimeError::EOLAPRuntimeError;
};

// Loading a stored cube from a path or URL.
class EOLAPLoadingError : public EOLAPRuntimeError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPLoadingError);

 public:
  using EOLAPRuntimeError::EOLAPRuntimeError;
  // ErrorCode = id, Message = text.
  EOLAPLoadingError(int id, const AnsiString& text);
};

class EOLAPLoadingTerminated : public EOLAPLoadingError {
 public:
  OLAPException* clone() const override { return new EOLAPLoadingTerminated(); }
  [[noreturn]] void Raise() const override { throw *this; }

  // Message 102, "Data download aborted."
  EOLAPLoadingTerminated();
};

class EOLAPLoadingFailed : public EOLAPLoadingError {
  ZERVA_OLAP_EXCEPTION_COMMON(EOLAPLoadingFailed);

 public:
  EOLAPLoadingFailed(int id, const AnsiString& text) : EOLAPLoadingError(id, text) {}
};

// A loading failure caused by another library exception, which it owns.
class EOLAPLoadingException : public EOLAPLoadingFailed {
 public:
  // Takes ownership of inner.
  EOLAPLoadingException(int id, const AnsiString& text, OLAPException* inner)
      : EOLAPLoadingFailed(id, text), Inner(inner) {}
  EOLAPLoadingException(const EOLAPLoadingException& other);
  EOLAPLoadingException& operator=(const EOLAPLoadingException&) = delete;

  // A full copy, Inner included.
  OLAPException* clone() const override { return new EOLAPLoadingException(*this); }
  [[noreturn]] void Raise() const override { throw *this; }

  std::unique_ptr<OLAPException> Inner;
};

#undef ZERVA_OLAP_EXCEPTION_COMMON
