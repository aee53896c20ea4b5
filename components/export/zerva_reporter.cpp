/*
 * Raises a null-argument error unless the stream, table and styles are all set.
 */
#include "components/export/zerva_reporter.h"

#include "components/foundation/zerva_raise.h"

TStream& TZervaStreamReport::checked_stream(const exp_data_t& data) const {
  if (stream_ == nullptr || data.table == nullptr || data.styles == nullptr) RaiseNullArgument();
  return *stream_;
}
