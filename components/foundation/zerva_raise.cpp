/*
 * Throws the library's exceptions for bad arguments, wrong states and failures reported by the
 * engine. The small helpers each choose a class and a message id. RaiseEngineException takes a
 * caught exception, tests its dynamic type from special cases to general ones and uses the code
 * tables to find the id. Whatever no test claims ends as EOLAPEngineError, so that function never
 * returns normally.
 */
#include "components/foundation/zerva_raise.h"

#include <new>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sys_const.h"
#include "support/olap_exception.h"
#include "support/pvarn/system_error.h"

namespace {

struct CodeToId {
  int code;
  int id;
};

// Engine code -> message id; each table ends with the code -1.
constexpr CodeToId kContextErrors[] = {
    {51, ERR_CALC_CTX_DUPNAME}, {54, ERR_CALC_REQ_FUNCTION}, {-1, 0}};
// Codes for reading and writing share one number range; the table that holds a code decides
// between EOLAPCubeRead and EOLAPCubeWrite, so a code belongs in just one of them.
constexpr CodeToId kStorageReadErrors[] = {
    {0x80001, ERR_MICRO_NOSTORAGE},  {0x80002, ERR_MICRO_NOMICROCUBE},
    {0x80003, ERR_MICRO_BADHEADER},  {0x80004, ERR_MICRO_STORAGEREAD},
    {0x80006, ERR_MICRO_STORAGEEOF}, {0x80007, ERR_MICRO_CORRUPT},
    {0x80008, ERR_MICRO_METAREAD},   {-1, 0}};
constexpr CodeToId kStorageWriteErrors[] = {
    {0x80005, ERR_MICRO_STORAGEWRITE}, {0x80009, ERR_MICRO_METAWRITE}, {-1, 0}};
constexpr CodeToId kRuntimeErrors[] = {{0x800008, ERR_C_CSVOUTSTREAM},
                                       {0x800009, ERR_C_CSVFORMAT},
                                       {0x80000A, ERR_C_CSVEXPORT},
                                       {-1, 0}};
constexpr CodeToId kFieldErrors[] = {
    {0x2000A, ERR_C_BASE_FIELD_DUPLICATE}, {0x20009, ERR_C_BASE_FIELD_DUPLICATE}, {-1, 0}};

// The id of the first pair with code; 0 when none.
int lookup(const CodeToId* table, int code) {
  // Because -1 ends the scan and 0 reports a miss, neither can serve as a real code or a real id,
  // respectively.
  for (; table->code != -1; ++table)
    if (table->code == code) return table->id;
  return 0;
}

}  // namespace

void RaiseNullArgument() {
  throw EOLAPValueError(ERR_ARG_NULL);
}

void RaiseInvalidArgument(const char* method, const char* parameter, const char* value) {
  // The message takes the value first, then the parameter and the method, the reverse of this
  // function's own order.
  const TVarRec args[] = {value, parameter, method};
  throw EOLAPValueError(ERR_ARG_INVALID, args, 2);
}

void CheckRange(int value, int low, int high, int id) {
  // Both bounds are inclusive: with low 0 and high 3, 3 passes and 4 throws.
  if (low <= value && value <= high) return;
  const TVarRec args[] = {value};
  throw EOLAPOutOfRange(id, args, 0);
}

void RaiseStateError(bool condition, int first_id, int second_id) {
  throw EOLAPStateError(condition ? first_id : second_id);
}

void RaiseNonGeometricalAxis(int) {
  throw EOLAPValueError(ERR_AXIS_NONGEOMETRICAL);
}

void BadArgument(const char* text) {
  const TVarRec args[] = {text};
  throw EOLAPValueError(ERR_BAD_ARG, args, 0);
}

void RaiseFileError(const pvarn::file_error& e) {
  const AnsiString text(e.what());
  switch (e.failed_step()) {
    case pvarn::file_error::step::create:
      throw EFCreateError(text);
    case pvarn::file_error::step::open:
      throw EFOpenError(text);
    case pvarn::file_error::step::write:
      throw EWriteError(text);
    case pvarn::file_error::step::read:
      // Reading shares the throw after the switch, which also catches a step not listed here, so
      // the function cannot return.
      break;
  }
  throw EReadError(text);
}

void RaiseEngineException(const std::exception& e) {
  // The application's own handler raised it: the application's error, with
  // its text, never the library's fault.
  if (HandlingApplicationError()) {
    // The exception is thrown and caught on the spot so that MarkApplicationError runs while it is
    // the current one; the bare throw then passes the same object on.
    try {
      throw Exception(Format(SApplicationHandlerFailed, {AnsiString(e.what())}));
    } catch (...) {
      MarkApplicationError();
      throw;
    }
  }
  // The engine asks the system for memory it is charged for, so a refusal is
  // the machine's limit, not a fault of the library.
  if (dynamic_cast<const std::bad_alloc*>(&e)) throw OLAPException(AnsiString(SOutOfMemory));
  if (auto* file = dynamic_cast<const pvarn::file_error*>(&e)) RaiseFileError(*file);
  if (auto* context = dynamic_cast<const KVOLAP::context_error*>(&e)) {
    // An unlisted code gives 0 and falls through to the tests below, so the error is still raised
    // in a more general form.
    if (const int id = lookup(kContextErrors, context->error()))
      throw EOLAPCalcContextError(id, context->what());
  }
  // Storage errors never get past this block. Code 0x80005 misses the read table, is found in the
  // write table and becomes EOLAPCubeWrite; a code in neither becomes the general storage error.
  if (auto* storage = dynamic_cast<const KVOLAP::storage_error*>(&e)) {
    if (const int id = lookup(kStorageReadErrors, storage->code())) throw EOLAPCubeRead(id);
    if (const int id = lookup(kStorageWriteErrors, storage->code())) throw EOLAPCubeWrite(id);
    throw EOLAPCubeStorage(ERR_MICRO_GENERAL);
  }
  if (auto* runtime = dynamic_cast<const KVOLAP::olap_error<std::runtime_error>*>(&e)) {
    if (const int id = lookup(kRuntimeErrors, runtime->code())) throw EOLAPRuntimeError(id);
  }
  if (auto* field = dynamic_cast<const KVOLAP::field_error*>(&e)) {
    if (const int id = lookup(kFieldErrors, field->code())) {
      const TVarRec args[] = {field->what()};
      throw EOLAPFieldError(id, args, 0);
    }
  }
  // This test must follow the specific ones, which it would otherwise hide. It selects the
  // constructor that keeps the engine's code; the last throw leaves EngineCode at -1.
  if (auto* engine = dynamic_cast<const KVOLAP::olap_exception*>(&e))
    throw EOLAPEngineError(*engine);
  throw EOLAPEngineError(e);
}
