/*
 * Checks how library exceptions get their code and text, how they are copied and rethrown, and how
 * engine exceptions become library ones. Texts are looked up by number and formatted with TVarRec
 * arguments, whose last index is passed rather than their count. Copying matters throughout: the
 * translation tests catch what RaiseEngineException throws, clone it and inspect the clone, so
 * they depend on Clone keeping the dynamic type, which has a test of its own.
 */
#include "components/foundation/zerva_exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "catalogue_fixture.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "engine/formula/ast.h"
#include "support/olap_exception.h"

using ExceptionsTest = CatalogueTest;

TEST_F(ExceptionsTest, MessagesComeFromTheCatalogue) {
  const OLAPException plain("x");
  EXPECT_EQ(plain.ErrorCode, -1);
  EXPECT_EQ(plain.Message, "x");

  SetThreadLocale(0x0407);  // the packs do not translate errors
  const EOLAPStateError state(ERR_C_INACTIVE);
  EXPECT_EQ(state.ErrorCode, 64);
  EXPECT_EQ(state.Message, "Cannot perform operation on inactive cube.");

  const TVarRec two[] = {"a", "b"};
  // The text has three directives but only two arguments are given (1 is the index of the last),
  // so formatting fails. The message then falls back to the code and the raw text with its
  // directives, instead of a second exception hiding the first.
  const EOLAPValueError mismatch(ERR_C_DATERANGE, two, 1);
  EXPECT_EQ(mismatch.ErrorCode, 88);
  EXPECT_EQ(mismatch.Message,
            "Error 88: 'Date value '%s' is out of supported range. Only dates between '%s' and "
            "'%s' are supported.'");
  // Neither number yields a catalogue text here, and the two get differently worded fallbacks, so
  // both are pinned.
  EXPECT_EQ(EOLAPRuntimeError(2499).Message, "Error 2499");
  EXPECT_EQ(EOLAPRuntimeError(9999).Message, "Message ID: 9999");
  // Without arguments the text keeps its directives.
  EXPECT_EQ(EOLAPValueError(ERR_BAD_ARG).Message, "Bad argument %s.");

  const TVarRec number[] = {5};
  // This constructor takes the text itself, so 7 is only stored as the code and not used for a
  // lookup.
  EXPECT_EQ(OLAPException(7, "ready %d", number, 0).Message, "ready 5");
  EXPECT_EQ(OLAPException(7, "ready %d", number, 0).ErrorCode, 7);
}

TEST_F(ExceptionsTest, TheFixedConstructors) {
  const EOLAPLoadingTerminated terminated;
  EXPECT_EQ(terminated.ErrorCode, ERR_DOWNLOAD_TERMINATED);
  EXPECT_EQ(terminated.Message, "Data download aborted.");

  // The flag selects the error: true gives 285, false gives 286.
  const EOLAPFormulaMode needs_function("f", true);
  EXPECT_EQ(needs_function.ErrorCode, 285);
  EXPECT_EQ(needs_function.Message, "Expression 'f' doesn't specify a user-defined function.");
  EXPECT_EQ(needs_function.FormulaText, "f");
  EXPECT_EQ(EOLAPFormulaMode("g", false).ErrorCode, 286);

  const EOLAPEngineInternal internal(ERR_INTERNAL, "boom", 12);
  EXPECT_EQ(internal.Message, "Internal error: 'boom'\nPlease report to component's support.");
  // The engine's own number and text stay readable as fields, so a handler need not take them out
  // of the message.
  EXPECT_EQ(internal.EngineCode, 12);
  EXPECT_EQ(internal.EngineText, "boom");

  const EOLAPLoadingFailed failed(115, "ready text");
  EXPECT_EQ(failed.ErrorCode, 115);
  EXPECT_EQ(failed.Message, "ready text");
}

TEST_F(ExceptionsTest, FormulaErrorsTellWhereTheFormulaFailed) {
  KVOLAP::CalcLastError error;
  DOH* token = doh_new_string("+");
  error.record(7, {0, 2, 0, 3}, "syntax error", token);
  // The test gives up its reference before the exception is built, so the recorded error must keep
  // the token or its text by itself for Token to be "+" below.
  doh_delete(token);
  const EOLAPFormulaError compiled("a + + b", error);
  EXPECT_EQ(compiled.ErrorCode, ERR_CALC_COMPILATION);
  EXPECT_EQ(compiled.Message,
            "Error compiling formula 'a + + b': 'syntax error' at line 0, pos 2.");
  EXPECT_EQ(compiled.Detail, "syntax error");
  EXPECT_EQ(compiled.Token, "+");
  EXPECT_EQ(compiled.FormulaText, "a + + b");
  EXPECT_EQ(compiled.Location.last_column, 3);

  // Recording again replaces the earlier failure: with a null token the "+" of the first record
  // must not linger.
  error.record(7, {1, 4, 1, 5}, "unexpected end", nullptr);  // no token text
  EXPECT_EQ(EOLAPFormulaError("x", error).Token, "");

  DOHPP::DOHHashObject node(doh_new_hash());
  doh_delete(node.get());  // the holder keeps the one reference
  const TVarRec name[] = {"q"};
  // The node has no location attribute yet; that is accepted and leaves the column at 0.
  EXPECT_EQ(
      EOLAPFormulaError(ERR_CALC_FIELD_NOT_FOUND, "q * 2", node, name, 0).Location.first_column, 0);
  DOH* location = KVOLAP::new_location_object({2, 6, 2, 7});
  doh_setattr(node.get(), "location", location);
  // The attribute keeps the location object alive, so the local reference can go before the
  // exception reads it.
  doh_delete(location);
  const EOLAPFormulaError unknown(ERR_CALC_FIELD_NOT_FOUND, "q * 2", node, name, 0);
  EXPECT_EQ(unknown.Message, "Field 'q' referenced in a formula not found in the cube.");
  EXPECT_EQ(unknown.Location.first_line, 2);
  EXPECT_EQ(unknown.Location.first_column, 6);
  EXPECT_EQ(unknown.FormulaText, "q * 2");
}

TEST_F(ExceptionsTest, IllegalAreaNamesTheKinds) {
  // The first argument is the kind of the area at hand, the second a mask of the kinds the
  // attribute is valid for. 0x18 is 0x08 + 0x10, two bits, hence two names in the list.
  const EOLAPIllegalArea area(2, 0x18);
  EXPECT_EQ(area.ErrorCode, ERR_G_AREA_KIND);
  EXPECT_EQ(area.Message,
            "Attempt to get an attribute, which is valid only for areas of kinds 'FactsList, "
            "FactTitle', for the area of kind 'DimCell'.");
  EXPECT_NE(EOLAPIllegalArea(0, 1).Message.find("of kind 'None'."), std::string::npos);
  // A kind without a name gives an empty string between the quotes, unlike kind 0, which is called
  // 'None'.
  EXPECT_NE(EOLAPIllegalArea(0x20, 1).Message.find("of kind ''."), std::string::npos);
}

TEST_F(ExceptionsTest, CloneCopiesEveryFieldWithTheDynamicType) {
  EOLAPFormulaError formula(282, "a+", "unexpected end");
  formula.set_location({1, 2, 3, 4});
  formula.Token = "+";
  std::unique_ptr<OLAPException> copy(formula.Clone());
  // The cast succeeds only if Clone built the derived class; a copy sliced to OLAPException would
  // give null and lose the formula fields.
  auto* typed = dynamic_cast<EOLAPFormulaError*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->ErrorCode, 282);
  EXPECT_EQ(typed->Message, formula.Message);
  EXPECT_EQ(typed->Location.last_column, 4);
  EXPECT_EQ(typed->Token, "+");
  EXPECT_EQ(typed->FormulaText, "a+");
  EXPECT_EQ(typed->Detail, "unexpected end");

  // The loading exception owns the inner one through its smart pointer, so the bare new needs no
  // delete here.
  EOLAPLoadingException loading(115, "failed", new EOLAPCubeRead(136));
  std::unique_ptr<OLAPException> outer(loading.Clone());
  auto* typed_outer = dynamic_cast<EOLAPLoadingException*>(outer.get());
  ASSERT_NE(typed_outer, nullptr);
  ASSERT_NE(typed_outer->Inner, nullptr);
  // The clone must hold a second inner object: if both exceptions owned the same one, it would be
  // deleted twice.
  EXPECT_NE(typed_outer->Inner.get(), loading.Inner.get());
  EXPECT_NE(dynamic_cast<EOLAPCubeRead*>(typed_outer->Inner.get()), nullptr);
  EXPECT_EQ(typed_outer->Inner->ErrorCode, 136);
  EXPECT_EQ(typed_outer->Message, "failed");

  // Raise throws the copy as its own class, inner exception included.
  try {
    outer->Raise();
  } catch (const EOLAPLoadingException& e) {
    EXPECT_EQ(e.Inner->Message, "Unexpected end-of-file reading microcube storage");
  }
  // The original is a temporary that is gone after this line, so Raise has to work from the
  // clone's own data.
  std::unique_ptr<OLAPException> engine(EOLAPEngineError(std::bad_alloc()).Clone());
  EXPECT_THROW(engine->Raise(), EOLAPEngineError);
}

TEST_F(ExceptionsTest, RaiseFunctions) {
  // Both bounds belong to the range: 0 and 3 pass, while -1 and 4, one step outside, throw. The
  // last argument is the error code to raise.
  EXPECT_NO_THROW(CheckRange(3, 0, 3, 24));
  EXPECT_NO_THROW(CheckRange(0, 0, 3, 24));
  for (int bad : {4, -1}) {
    try {
      CheckRange(bad, 0, 3, 24);
      FAIL() << bad;
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(e.ErrorCode, 24);
    }
  }
  try {
    RaiseInvalidArgument("Open", "Mode", "7");
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.Message, "Invalid value '7' of parameter 'Mode' in method Open.");
  }
  try {
    // The flag picks which of the two codes is raised: true the first, false the second.
    RaiseStateError(true, ERR_C_INACTIVE, ERR_C_ACTIVE);
  } catch (const EOLAPStateError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_C_INACTIVE);
  }
  try {
    RaiseStateError(false, ERR_C_INACTIVE, ERR_C_ACTIVE);
  } catch (const EOLAPStateError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_C_ACTIVE);
  }
  try {
    BadArgument("x");
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.Message, "Bad argument x.");
  }
  EXPECT_THROW(RaiseNullArgument(), EOLAPValueError);
  EXPECT_THROW(RaiseNonGeometricalAxis(2), EOLAPValueError);
}

namespace {

// What RaiseEngineException made of e.
std::unique_ptr<OLAPException> translate(const std::exception& e) {
  try {
    RaiseEngineException(e);
  } catch (const OLAPException& result) {
    // The caught object dies with the handler, so a clone is returned, which keeps the exact class
    // for the checks. Null comes back only if nothing was thrown; an exception outside the
    // OLAPException family passes through.
    return std::unique_ptr<OLAPException>(result.Clone());
  }
  return nullptr;
}

// Compares the exact class, where a dynamic_cast would also accept a derived one, so a test can
// tell a general storage error from a read error. The pointer must not be null, as it is
// dereferenced first.
template <class T>
bool is(const std::unique_ptr<OLAPException>& e) {
  const OLAPException& error = *e;
  return typeid(error) == typeid(T);
}

}  // namespace

TEST_F(ExceptionsTest, EngineErrorsAreTranslatedByTheTables) {
  using namespace KVOLAP;
  auto e = translate(storage_error(0x80006, "eof"));
  EXPECT_TRUE(is<EOLAPCubeRead>(e));
  EXPECT_EQ(e->ErrorCode, 136);
  EXPECT_EQ(e->Message, "Unexpected end-of-file reading microcube storage");
  e = translate(storage_zlib_error(0x80005, "write"));
  EXPECT_TRUE(is<EOLAPCubeWrite>(e));
  EXPECT_EQ(e->ErrorCode, 139);
  // This code leads to neither the read nor the write class but still to a storage error, not to
  // the internal engine error.
  e = translate(storage_error(0x8000F, "other"));
  EXPECT_TRUE(is<EOLAPCubeStorage>(e));
  EXPECT_EQ(e->ErrorCode, 131);

  e = translate(olap_error<std::runtime_error>(0x800009, "csv"));
  EXPECT_TRUE(is<EOLAPRuntimeError>(e));
  EXPECT_EQ(e->ErrorCode, 87);

  // Code 51 has a table entry; the next test sends 52 through the same class and gets an engine
  // error.
  e = translate(context_error(51, "duplicate"));
  EXPECT_TRUE(is<EOLAPCalcContextError>(e));
  EXPECT_EQ(e->ErrorCode, 284);
  EXPECT_EQ(dynamic_cast<EOLAPCalc&>(*e).Detail, "duplicate");

  e = translate(field_error(0x20009, "Duplicate fact name", "f"));
  EXPECT_TRUE(is<EOLAPFieldError>(e));
  EXPECT_EQ(e->ErrorCode, 69);
  // The placeholder is filled with the first text given to field_error, not with the "f" after it.
  EXPECT_EQ(e->Message,
            "Several base cube fields are based on the same source field 'Duplicate fact name'.");
}

TEST_F(ExceptionsTest, AnythingElseBecomesAnEngineError) {
  using namespace KVOLAP;
  // Context and field errors without a table entry, other engine errors.
  for (const auto& engine :
       {translate(olap_error<std::out_of_range>(0x40004, "index")),
        translate(context_error(52, "other")), translate(field_error(0x20001, "bad", "f"))}) {
    // Asserted, not just expected, because the reference cast below would throw std::bad_cast on
    // another class.
    ASSERT_TRUE(is<EOLAPEngineError>(engine));
    auto& typed = dynamic_cast<EOLAPEngine&>(*engine);
    EXPECT_EQ(engine->ErrorCode, ERR_INTERNAL);
    EXPECT_TRUE(engine->Message.starts_with("Internal error: 'KVOLAP::")) << engine->Message;
    EXPECT_TRUE(engine->Message.ends_with("'\nPlease report to component's support."));
    EXPECT_TRUE(typed.EngineText.starts_with("KVOLAP::")) << typed.EngineText;
  }
  auto e = translate(olap_error<std::out_of_range>(0x40004, "index"));
  // ErrorCode is ERR_INTERNAL for all of these, so the engine's original number survives only in
  // EngineCode.
  EXPECT_EQ(dynamic_cast<EOLAPEngine&>(*e).EngineCode, 0x40004);
  EXPECT_EQ(dynamic_cast<EOLAPEngine&>(*e).EngineText,
            "KVOLAP::olap_error<std::out_of_range>: index");
  // For a context error EngineCode is the constant of the class, not the 52 passed to its
  // constructor.
  EXPECT_EQ(dynamic_cast<EOLAPEngine&>(*translate(context_error(52, "x"))).EngineCode,
            context_error::kCode);
}

TEST_F(ExceptionsTest, ARefusedAllocationIsOutOfMemoryNotAnInternalError) {
  const auto e = translate(std::bad_alloc());
  // The exact class is the base: although EOLAPEngineError can be built from std::bad_alloc, the
  // translation must not choose it, since its text would ask the user to report an internal error.
  ASSERT_TRUE(is<OLAPException>(e));
  EXPECT_EQ(e->Message, "Out of memory: the system refused the memory this needs.");
}
