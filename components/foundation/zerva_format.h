// Formatting of library messages and checks of display formats typed by users.
//
// ZervaFormat is the one way message texts, pack texts and display formats
// are formatted: through the run-time library's type-checked Format, never
// the C printf family, since these texts may come from files.
#pragma once

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/var_rec.h"

// format unchanged when there are no arguments (args null or high < 0), so a
// text without arguments may hold a bare percent sign. Otherwise
// Format(format, args[0..high]); an EConvertError comes back with
// "\nFormat string is '<format>'." appended to its message.
AnsiString ZervaFormat(const AnsiString& format, const TVarRec* args, int high);

// Whether a display format has a usable "%s" placeholder: it contains "%s"
// and formatting the sample text "text :)" with it succeeds and changes the
// text. Formats that need anything but that one string ("%s%s", "%d", "%n")
// are refused.
bool check_format_placeholder(const AnsiString& format);
