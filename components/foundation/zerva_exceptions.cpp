/*
 * Builds the messages and extra fields of the library's exceptions and copies them between
 * objects. Constructors given an id go through format_message, which fetches the catalogue text
 * and formats it; those that must compute their arguments first start from the empty protected
 * constructor and fill Message and ErrorCode in the body. Clone() works in two steps: the virtual
 * clone() makes an object of the same class, then the virtual assign() fills it, base fields
 * first. A subclass that adds a field must carry it in assign() or in its clone(), or Clone()
 * loses it.
 */
#include "components/foundation/zerva_exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_format.h"
#include "components/foundation/zerva_message_ids.h"
#include "engine/formula/ast.h"
#include "platform/rtl/format.h"
#include "support/olap_exception.h"

namespace {

// The readable name of a dynamic type ("KVOLAP::olap_error<std::out_of_range>").
AnsiString type_name(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // A type that cannot be demangled keeps its raw name, so the message still identifies it.
  AnsiString name = status == 0 && readable ? AnsiString(readable) : AnsiString(type.name());
  // The demangler allocates its result with malloc, hence free, which also accepts the null of a
  // failed call.
  std::free(readable);
  return name;
}

AnsiString engine_text(const std::type_info& type, const char* message) {
  return Format("%s: %s", {type_name(type), message});
}

// The text of a DOH string.
AnsiString text_of(DOH* string) {
  return AnsiString(static_cast<const char*>(doh_data(string)),
                    static_cast<std::size_t>(doh_len(string)));
}

// Names of the grid area kinds set in mask, highest bit first.
AnsiString area_kind_names(unsigned mask) {
  static const char* const kNames[] = {"DataCell", "DimCell", "DimTitle", "FactTitle", "FactsList"};
  if (mask == 0) return "None";
  AnsiString text;
  // Bits 5 to 15 have no name and are skipped, which also keeps the index inside kNames. Mask 5
  // has bits 2 and 0 set and gives "DimTitle, DataCell".
  for (int bit = 15; bit >= 0; --bit) {
    if (bit >= 5 || !(mask & (1u << bit))) continue;
    if (!text.empty()) text += ", ";
    text += kNames[bit];
  }
  return text;
}

}  // namespace

OLAPException::OLAPException(const AnsiString& text) : Exception(text) {}

// A format that does not fit its arguments throws EConvertError out of this constructor; the
// fallback texts exist only in format_message.
OLAPException::OLAPException(int id, const char* format, const TVarRec* args, int high)
    : Exception(ZervaFormat(format, args, high)), ErrorCode(id) {}

OLAPException::OLAPException(int id, const TVarRec* args, int high)
    : Exception(format_message(id, args, high)), ErrorCode(id) {}

AnsiString OLAPException::format_message(int id, const TVarRec* args, int high) {
  const AnsiString text = GetMessageFormat(id);
  if (text.empty()) return Format("Error %d", {id});
  try {
    return ZervaFormat(text, args, high);
  } catch (const EConvertError&) {  // a text that does not fit its arguments never fails the raise
    return Format("Error %d: '%s'", {id, text});
  }
}

AnsiString OLAPException::GetMessageFormat(int id) {
  return Zervacube::LocalizeTextMessage(id);
}

OLAPException* OLAPException::Clone() const {
  OLAPException* copy = clone();
  // The call is virtual on the copy, so the override of its own class runs. EOLAPLoadingException
  // already copied everything, Inner included, in clone(); for it this only repeats the inherited
  // fields.
  copy->assign(this);
  return copy;
}

void OLAPException::assign(const OLAPException* source) {
  Message = source->Message;
  ErrorCode = source->ErrorCode;
}

EOLAPEngine::EOLAPEngine(int id, int code, const AnsiString& text, const TVarRec* args, int high)
    : OLAPException(id, args, high), EngineCode(code), EngineText(text) {}

void EOLAPEngine::assign(const OLAPException* source) {
  OLAPException::assign(source);
  // A source of another class still supplies its message and code, while the engine fields here
  // keep their values.
  if (auto* engine = dynamic_cast<const EOLAPEngine*>(source)) {
    EngineCode = engine->EngineCode;
    EngineText = engine->EngineText;
  }
}

namespace {

// Lends the address of a temporary TVarRec to a base constructor. The temporary lives until that
// constructor call ends, so the pointer may be used for formatting but must not be kept. The
// matching high is 0, the index of the single argument.
const TVarRec* one_text(const TVarRec& arg) {
  return &arg;
}

}  // namespace

EOLAPEngineInternal::EOLAPEngineInternal(int id, const AnsiString& text, int code)
    : EOLAPEngine(id, code, text, one_text(TVarRec(text)), 0) {}

// Since e is a reference to a polymorphic class, typeid gives the class actually thrown, not
// olap_exception.
EOLAPEngineError::EOLAPEngineError(const KVOLAP::olap_exception& e)
    : EOLAPEngineInternal(ERR_INTERNAL, engine_text(typeid(e), e.what()), e.code()) {}

EOLAPEngineError::EOLAPEngineError(const std::exception& e)
    : EOLAPEngineInternal(ERR_INTERNAL, engine_text(typeid(e), e.what()), -1) {}

EOLAPCalc::EOLAPCalc(int id, const AnsiString& detail, const TVarRec* args, int high)
    : EOLAPFieldError(id, args, high), Detail(detail) {}

void EOLAPCalc::assign(const OLAPException* source) {
  EOLAPFieldError::assign(source);
  if (auto* calc = dynamic_cast<const EOLAPCalc*>(source)) Detail = calc->Detail;
}

EOLAPFormula::EOLAPFormula(int id, const AnsiString& formula, const AnsiString& detail,
                           const TVarRec* args, int high)
    : EOLAPCalc(id, detail, args, high), FormulaText(formula) {}

void EOLAPFormula::assign(const OLAPException* source) {
  EOLAPCalc::assign(source);
  if (auto* formula = dynamic_cast<const EOLAPFormula*>(source)) {
    Location = formula->Location;
    Token = formula->Token;
    FormulaText = formula->FormulaText;
  }
}

EOLAPFormulaError::EOLAPFormulaError(const AnsiString& formula,
                                     const KVOLAP::calccomp_error_t& error)
    : EOLAPFormula() {
  const AnsiString message = text_of(error.message());
  // The catalogue text takes these by position, so their order must match it; the 3 passed below
  // is the index of the last one, not the count.
  const TVarRec args[] = {formula, message, error.location().first_line,
                          error.location().first_column};
  Message = format_message(ERR_CALC_COMPILATION, args, 3);
  ErrorCode = ERR_CALC_COMPILATION;
  Detail = message;
  FormulaText = formula;
  set_location(error.location());
  // doh_none() marks a record without a token; Token then stays empty.
  if (error.token_text() != doh_none()) Token = text_of(error.token_text());
}

EOLAPFormulaError::EOLAPFormulaError(int id, const AnsiString& formula,
                                     const DOHPP::DOHObject& node, const TVarRec* args, int high)
    : EOLAPFormula(id, formula, "", args, high) {
  // A node without a location leaves Location all 0.
  if (const KVOLAP::calccomp_location_t* location = KVOLAP::AST::node_location(node.get()))
    set_location(*location);
}

void EOLAPFormulaError::set_location(const KVOLAP::calccomp_location_t& location) {
  Location = location;
}

EOLAPFormulaMode::EOLAPFormulaMode(const AnsiString& name, bool function_required)
    : EOLAPFormula(function_required ? ERR_CALC_REQ_FUNCTION : ERR_CALC_REQ_FORMULA, name, "",
                   one_text(TVarRec(name)), 0) {}

EOLAPIllegalArea::EOLAPIllegalArea(unsigned kind, unsigned allowed) : EOLAPValueError() {
  // The allowed kinds come first, then the offending one. With kind 1 and allowed 6 the arguments
  // are "DimTitle, DimCell" and "DataCell".
  const TVarRec args[] = {area_kind_names(allowed), area_kind_names(kind)};
  Message = format_message(ERR_G_AREA_KIND, args, 1);
  ErrorCode = ERR_G_AREA_KIND;
}

// The text is stored as it is and never formatted, so a percent sign in it is harmless.
EOLAPLoadingError::EOLAPLoadingError(int id, const AnsiString& text) : EOLAPRuntimeError() {
  Message = text;
  ErrorCode = id;
}

EOLAPLoadingTerminated::EOLAPLoadingTerminated() : EOLAPLoadingError(ERR_DOWNLOAD_TERMINATED) {}

// Throwing copies the exception, and a unique_ptr cannot be copied, so each copy gets its own
// clone of Inner, with its dynamic class kept; a null Inner stays null.
EOLAPLoadingException::EOLAPLoadingException(const EOLAPLoadingException& other)
    : EOLAPLoadingFailed(other), Inner(other.Inner ? other.Inner->Clone() : nullptr) {}
