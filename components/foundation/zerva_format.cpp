/*
 * Formats library texts and tests display formats by trying them on a sample.
 */
#include "components/foundation/zerva_format.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

AnsiString ZervaFormat(const AnsiString& format, const TVarRec* args, int high) {
  if (args == nullptr || high < 0) return format;
  try {
    return Format(format, args, high);
  } catch (EConvertError& e) {
    // The catch is by reference and the rethrow is bare, so this addition reaches the caller in
    // the same exception object.
    e.Message += "\nFormat string is '" + format + "'.";
    throw;
  }
}

bool check_format_placeholder(const AnsiString& format) {
  if (format.find("%s") == AnsiString::npos) return false;
  try {
    const TVarRec sample[] = {"text :)"};
    return ZervaFormat(format, sample, 0) != format;
  } catch (...) {  // any failure means the format is not usable
    return false;
  }
}
