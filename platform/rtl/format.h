// Format: printf-like formatting over a typed argument array, checked
// argument by argument. It never hands the format text to the C library, so
// message texts from files are safe to use as formats.
//
// Directive: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision are decimal numbers or "*" (taken from the next integer
// argument); "%%" is a percent sign. An index sets the argument for this
// directive; later ones continue after it. Width pads with blanks on the left
// ("-": on the right). Types, letters in either case:
//   d u x  integer (32- or 64-bit); precision = minimum digits; u reads the bits
//          unsigned, x is upper-case hexadecimal
//   e      "-d.ddd...E+ddd", precision = digits (default 15)
//   f n    fixed with precision decimals (default 2); n adds thousand separators
//   g      general, precision = significant digits (default 15)
//   m      currency (precision defaults to CurrencyDecimals)
//   p      pointer, 16 upper-case hexadecimal digits
//   s      string, character or Variant; precision = maximum length
// A Variant argument converts to the directive's kind. A directive whose type
// is unknown, whose argument has another kind, or that has no argument left
// raises EConvertError; arguments left over are ignored.
#pragma once

#include <initializer_list>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/var_rec.h"

// args[0..high]; high = -1 (args may be null) for no arguments.
AnsiString Format(const AnsiString& format, const TVarRec* args, int high);
AnsiString Format(const AnsiString& format, const TVarRec* args, int high, const TFormatSettings& settings);
AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args);
