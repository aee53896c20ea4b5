/*
 * Keeps a field's value as text and turns it into a number only when asked, parsing it afresh on
 * each numeric read and raising through ValueError if it does not parse. CheckValue is the gate
 * for the bounded form, and CopyData writes the accepted text into a caller's buffer.
 * TWideStringField replaces both and inherits the reads.
 */
#include "platform/db/string_field.h"

#include <algorithm>
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/format.h"

ZERVA_PUBLISHED(TStringField)
ZERVA_PUBLISHED(TWideStringField)

namespace {
// Numbers in stored text always use ".", whatever the user's settings.
const TFormatSettings& field_invariant_settings() {
  static const TFormatSettings settings;
  return settings;
}
}  // namespace

TStringField::TStringField(TComponent* owner) : TStringField(owner, ftString, 20) {}

TStringField::TStringField(TComponent* owner, TFieldType type, int size)
    : TField(owner, type, TFieldStore::Text, size) {
  SetTransliterate(true);
}

void TStringField::CheckValue(const TFieldData& value) const {
  if (value.Text.size() > static_cast<size_t>(Size())) DatabaseError(Format(SFieldTooLong, {FieldName(), Size()}));
}

void TStringField::CopyData(const TFieldData& value, void* buffer) const {
  // Values were checked on intake; the clip only guards the buffer.
  size_t n = std::min(value.Text.size(), static_cast<size_t>(Size()));
  std::memcpy(buffer, value.Text.data(), n);
  // n is at most Size(), so the terminator still falls inside the Size() + 1 bytes that DataSize()
  // reports.
  static_cast<char*>(buffer)[n] = '\0';
}

int TStringField::GetAsInteger(const TFieldData& value) const {
  int result;
  if (!TryStrToInt(value.Text, result)) ValueError(value.Text);
  return result;
}

double TStringField::GetAsFloat(const TFieldData& value) const {
  double result;
  if (!TextToFloat(value.Text, result, field_invariant_settings())) ValueError(value.Text);
  return result;
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner, ftWideString, 20) {}

// buffer must point to a live AnsiString, because the text is assigned to it, not built in raw
// memory.
void TWideStringField::CopyData(const TFieldData& value, void* buffer) const {
  *static_cast<AnsiString*>(buffer) = value.Text;
}
