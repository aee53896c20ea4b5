/*
 * Throws the given error number as EOLAPStateError, ignoring the class name.
 */
#include "components/foundation/served_operation.h"

#include "components/foundation/zerva_exceptions.h"

void RaiseStateError(int err, const char*) { throw EOLAPStateError(err); }
