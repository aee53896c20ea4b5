// Conversions between doubles and text: general, fixed, number, currency and
// exponent forms, picture formats (FormatFloat), and parsing.
//
// Texts use the decimal and thousand separators of the given settings
// (format_settings.h; the process-wide ones by default), never the C locale.
// Digits are produced from the exactly rounded decimal expansion of the
// double; a digit sequence cut to fewer places rounds half away from zero.
#pragma once

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/currency.h"
#include "platform/rtl/format_settings.h"

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General: the shortest of fixed and scientific notation with at most
// precision significant digits, trailing zeros removed; scientific when the
// value needs more than precision integer digits or is below 1E-4 in
// magnitude ("1.5E20", "1E-5": no '+', at least digits exponent digits).
// Exponent: "-d.ddd...E+ddd", precision digits, at least digits exponent digits.
// Fixed: digits decimals; Number: the same with thousand separators.
// Currency: Number with CurrencyString placed by CurrencyFormat and NegCurrFormat.
// Fixed, Number and Currency fall back to General when the value has more than
// precision integer digits. NaN and infinities give "NAN", "INF" and "-INF".
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                       const TFormatSettings& settings);
// General with 15 significant digits.
AnsiString FloatToStr(double value);
AnsiString FloatToStr(double value, const TFormatSettings& settings);

// Picture format: up to three sections separated by ';' (positive; negative;
// zero; an empty negative or zero section uses the first), with '0' (digit),
// '#' (optional digit), '.' (decimal separator), ',' (thousand separators
// wanted), "E+"/"E-" followed by '0's (scientific), and literals in quotes.
// An empty format gives FloatToStr. Values carry 15 significant digits. A
// negative value shown by the first section gets a leading '-', unless it
// rounds to zero.
AnsiString FormatFloat(const AnsiString& format, double value);
AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& settings);

// Optional blanks, sign, digits with the decimal separator, optional exponent,
// optional blanks; nothing else. Out-of-range values do not convert.
bool TextToFloat(const AnsiString& text, double& value);
bool TextToFloat(const AnsiString& text, double& value, const TFormatSettings& settings);
bool TryStrToFloat(const AnsiString& text, double& value);
// EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const AnsiString& text);
double StrToFloat(const AnsiString& text, const TFormatSettings& settings);
double StrToFloatDef(const AnsiString& text, double def);

// Currency: at most four decimals, trailing zeros removed ("12.5", "-3").
AnsiString CurrToStr(Currency value);
