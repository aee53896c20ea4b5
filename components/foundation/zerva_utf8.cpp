/*
 * Chooses the reading call by the tag NextValue reports, and passes wide and UTF-8 text through
 * Utf8ToAnsi before returning it.
 */
#include "components/foundation/zerva_utf8.h"

#include "platform/rtl/sys_const.h"

AnsiString ReadStringValue(TReader* reader) {
  switch (reader->NextValue()) {
    case vaString:
    case vaLString:
      return reader->ReadString();
    case vaWString:
      return Utf8ToAnsi(reader->ReadWideString());
    case vaUTF8String:
      return Utf8ToAnsi(reader->ReadString());
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}
