#include "platform/rtl/format_settings.h"

TFormatSettings& FormatSettings() {
  // Never destroyed, so code running in static destructors can still format.
  static TFormatSettings* settings = new TFormatSettings;
  return *settings;
}
