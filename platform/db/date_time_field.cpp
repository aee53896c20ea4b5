/*
 * Copies a date-time value out as a raw double and formats it as text by the field's type.
 */
#include "platform/db/date_time_field.h"

#include <cstring>

ZERVA_PUBLISHED(TDateTimeField)
ZERVA_PUBLISHED(TDateField)
ZERVA_PUBLISHED(TTimeField)

void TDateTimeField::CopyData(const TFieldData& value, void* buffer) const {
  // memcpy needs no particular alignment of the caller's buffer.
  std::memcpy(buffer, &value.Float, sizeof value.Float);
}

AnsiString TDateTimeField::GetAsString(const TFieldData& value) const {
  switch (DataType()) {
    case ftDate: return DateToStr(value.Float);
    case ftTime: return TimeToStr(value.Float);
    default: return DateTimeToStr(value.Float);
  }
}
