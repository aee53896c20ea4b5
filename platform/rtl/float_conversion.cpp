/*
 * Turns doubles into text in two stages and reads text back. to_decimal reduces a finite value to
 * a DecimalValue and does the rounding; general, exponent_form, fixed_digits and PictureWriter
 * then only arrange its digits. FloatToStrF picks a layout by its format argument, while
 * FormatFloat picks a section, parses it into a Picture and hands both to PictureWriter. Both
 * entry points must filter out infinities and NaN before to_decimal runs. TextToFloat goes the
 * other way through a normalised copy of the text, and CurrToStr works on integers alone.
 */
#include "platform/rtl/float_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

namespace {

constexpr int kMaxPrecision = 18;
constexpr int kPicturePrecision = 15;

// value = 0.digits x 10^exponent; digits has no trailing zeros, empty for zero.
struct DecimalValue {
  bool negative = false;
  // 1234.5 has digits 12345 and exponent 4; 0.05 has digits 5 and exponent -1.
  int exponent = 0;
  std::string digits;
};

// Cuts d to its first keep digits, rounding up when the first dropped digit is 5 or more. With
// keep 0 the value may still round up: 0.5 to no decimals has exponent 0 and becomes digits 1 with
// exponent 1. A negative keep means less than a tenth of the last place, hence zero.
void round_digits(DecimalValue& d, long keep) {
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  long i = keep - 1;
  while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
  // The kept digits were all 9, or none were kept, so the carry needs a new leading digit. 9.99 to
  // one decimal goes from 99 to 00, then to 100 with exponent 2.
  if (i < 0) {
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  } else {
    ++d.digits[static_cast<size_t>(i)];
  }
}

// precision significant digits; when decimals >= 0, also at most that many
// digits after the decimal point.
DecimalValue to_decimal(double value, int precision, int decimals) {
  // A negative decimals skips the second rounding. That rounding works on digits already rounded
  // to precision, so precision can change the result: 1.005 to two decimals gives 1.01 from 15
  // digits but 1.00 from 18, where the digits run 1.00499999999999989.
  DecimalValue d;
  d.negative = std::signbit(value);
  const double a = std::fabs(value);
  if (a == 0.0) return d;
  precision = std::clamp(precision, 1, kMaxPrecision);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1);
  const std::string text(buf, r.ptr);
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  // to_chars writes one digit before the point and DecimalValue has none, hence the extra 1:
  // 1234.5 is written with e+03 and gets exponent 4.
  d.exponent = std::stoi(text.substr(e + 1)) + 1;
  if (decimals >= 0) round_digits(d, static_cast<long>(d.exponent) + decimals);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
  return d;
}

// An index outside the digits reads as 0, which supplies the zeros after the point as well as
// trailing ones: 0.05 has exponent -1, so its first decimal is index -1.
char digit_at(const DecimalValue& d, long i) {
  return i >= 0 && i < static_cast<long>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
}

std::string exponent_text(int exp, int min_digits, bool plus) {
  std::string s = std::to_string(std::abs(exp));
  if (static_cast<int>(s.size()) < min_digits) s.insert(0, static_cast<size_t>(min_digits) - s.size(), '0');
  if (exp < 0) return "-" + s;
  return plus ? "+" + s : s;
}

// Works from the right so that an inserted separator does not move the positions still to come:
// 1234567 gets one at 4, then at 1.
void group_thousands(std::string& int_part, char separator) {
  for (long i = static_cast<long>(int_part.size()) - 3; i > 0; i -= 3)
    int_part.insert(static_cast<size_t>(i), 1, separator);
}

std::string special_text(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

std::string general(double value, int precision, int digits, const TFormatSettings& s) {
  const DecimalValue d = to_decimal(value, precision, -1);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const long n = static_cast<long>(d.digits.size());
  // 0.0001 has exponent -3 and stays fixed, while 0.00001 has -4 and becomes 1E-5. The printed
  // exponent is one lower than d.exponent because one digit stands before the separator.
  if (d.exponent > std::clamp(precision, 1, kMaxPrecision) || d.exponent < -3) {
    out += d.digits[0];
    if (n > 1) {
      out += s.DecimalSeparator;
      out.append(d.digits, 1, std::string::npos);
    }
    return out + "E" + exponent_text(d.exponent - 1, digits, false);
  }
  if (d.exponent <= 0) {
    out += '0';
    out += s.DecimalSeparator;
    out.append(static_cast<size_t>(-d.exponent), '0');
    return out + d.digits;
  }
  for (long i = 0; i < d.exponent; ++i) out += digit_at(d, i);
  if (n > d.exponent) {
    out += s.DecimalSeparator;
    out.append(d.digits, static_cast<size_t>(d.exponent), std::string::npos);
  }
  return out;
}

std::string exponent_form(double value, int precision, int digits, const TFormatSettings& s) {
  precision = std::clamp(precision, 1, kMaxPrecision);
  const DecimalValue d = to_decimal(value, precision, -1);
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  out += digit_at(d, 0);
  if (precision > 1) {
    out += s.DecimalSeparator;
    for (long i = 1; i < precision; ++i) out += digit_at(d, i);
  }
  const int exp = d.digits.empty() ? 0 : d.exponent - 1;
  return out + "E" + exponent_text(exp, digits, true);
}

// Unsigned fixed text with decimals digits; empty when the value needs more
// than precision integer digits.
bool fixed_digits(const DecimalValue& d, int precision, int decimals, bool thousands, const TFormatSettings& s,
                  std::string& out) {
  // Tested on the rounded value, which may have gained a digit: 9.99 with precision 1 is already
  // 10 here, so it is refused and the caller falls back to general.
  if (d.exponent > std::clamp(precision, 1, kMaxPrecision)) return false;
  std::string int_part;
  for (long i = 0; i < d.exponent; ++i) int_part += digit_at(d, i);
  if (int_part.empty()) int_part = "0";
  if (thousands) group_thousands(int_part, s.ThousandSeparator);
  out = int_part;
  if (decimals > 0) {
    out += s.DecimalSeparator;
    for (long i = 0; i < decimals; ++i) out += digit_at(d, d.exponent + i);
  }
  return true;
}

std::string currency_text(bool negative, const std::string& number, const TFormatSettings& s) {
  const std::string& c = s.CurrencyString;
  if (!negative) {
    switch (s.CurrencyFormat) {
      case 1: return number + c;
      case 2: return c + " " + number;
      case 3: return number + " " + c;
      default: return c + number;
    }
  }
  switch (s.NegCurrFormat) {
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "(" + c + number + ")";
  }
}

// ---- picture formats ----

struct Picture {
  // For '#,##0.0#' the four counts are 4, 1, 2 and 1, and thousands is set.
  int int_places = 0;   // '0' and '#' before the decimal point
  int int_zeros = 0;    // places from the first '0' to the point
  int dec_places = 0;   // '0' and '#' after the point
  int dec_zeros = 0;    // places up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
};

// Splits the format at ';' outside quotes.
std::vector<std::string> split_sections(const std::string& f) {
  // Starting with one section lets callers use sections[0] even for an empty format. Quotes stay
  // in the text because parse_picture and PictureWriter need them; an unclosed quote takes in the
  // rest.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : f) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

bool is_exponent_at(const std::string& f, size_t i) {
  return (f[i] == 'E' || f[i] == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-');
}

// Must recognise quotes, exponents and points just as PictureWriter::render does, since the writer
// sizes and places its digits by these counts.
Picture parse_picture(const std::string& f) {
  Picture p;
  bool after_point = false;
  bool seen_zero = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '\'' || c == '"') {
      const size_t close = f.find(c, i + 1);
      i = close == std::string::npos ? f.size() : close;
    } else if (is_exponent_at(f, i)) {
      p.scientific = true;
      break;
    } else if (c == '.') {
      after_point = true;
    } else if (c == ',') {
      p.thousands = true;
    } else if (c == '0' || c == '#') {
      if (after_point) {
        ++p.dec_places;
        if (c == '0') p.dec_zeros = p.dec_places;
      } else {
        ++p.int_places;
        if (c == '0') seen_zero = true;
        if (seen_zero) ++p.int_zeros;
      }
    }
  }
  return p;
}

// Lays a decimal value into a picture. render appends to the digit strings and leaves int_done_
// set, so one object serves one call. The format, picture and settings are held by reference and
// must outlive it.
class PictureWriter {
 public:
  PictureWriter(const std::string& f, const Picture& p, const TFormatSettings& s) : f_(f), p_(p), s_(s) {}

  std::string render(const DecimalValue& d, bool minus) {
    int exp = 0;
    if (p_.scientific) {
      // The mantissa takes as many integer digits as the picture has places, at least one, and the
      // exponent makes up the difference: 12345 under '00.0E+0' gives 12.3E+3.
      const int lead = std::max(p_.int_places, 1);
      if (!d.digits.empty()) exp = d.exponent - lead;
      for (long i = 0; i < lead; ++i) int_digits_ += digit_at(d, i);
      for (long i = 0; i < p_.dec_places; ++i) frac_digits_ += digit_at(d, lead + i);
    } else {
      for (long i = 0; i < d.exponent; ++i) int_digits_ += digit_at(d, i);
      for (long i = 0; i < p_.dec_places; ++i) frac_digits_ += digit_at(d, d.exponent + i);
    }
    // Integer digits are padded up to the first 0 place and the fraction is trimmed back to the
    // last one: 5 under '000' gives 005, and 1.5 under '0.0##' gives 1.5. Under '#.0' the value
    // 0.5 has no integer digit and prints .5.
    if (static_cast<int>(int_digits_.size()) < p_.int_zeros)
      int_digits_.insert(0, static_cast<size_t>(p_.int_zeros) - int_digits_.size(), '0');
    while (static_cast<int>(frac_digits_.size()) > p_.dec_zeros && frac_digits_.back() == '0')
      frac_digits_.pop_back();

    std::string out = minus ? "-" : "";
    bool after_point = false;
    int int_slot = 0;
    size_t frac_slot = 0;
    for (size_t i = 0; i < f_.size(); ++i) {
      const char c = f_[i];
      if (c == '\'' || c == '"') {
        const size_t close = f_.find(c, i + 1);
        const size_t stop = close == std::string::npos ? f_.size() : close;
        out.append(f_, i + 1, stop - i - 1);
        i = stop;
      } else if (is_exponent_at(f_, i)) {
        flush_int(out);
        out += c;
        const bool plus = f_[i + 1] == '+';
        // Skips the letter and the sign, then counts zeros as the minimum of exponent digits; the
        // step back afterwards offsets the loop's own ++i.
        i += 2;
        int zeros = 0;
        while (i < f_.size() && f_[i] == '0') {
          ++zeros;
          ++i;
        }
        --i;
        out += exponent_text(exp, zeros, plus);
      } else if (c == '.') {
        if (!after_point) {
          flush_int(out);
          after_point = true;
          if (!frac_digits_.empty()) out += s_.DecimalSeparator;
        }
      } else if (c == ',') {
      } else if (c == '0' || c == '#') {
        if (after_point) {
          if (frac_slot < frac_digits_.size()) out += frac_digits_[frac_slot];
          ++frac_slot;
        } else {
          put_int_slot(out, int_slot++);
        }
      } else {
        out += c;
      }
    }
    flush_int(out);
    return out;
  }

 private:
  // The digits that have no place of their own go with the first place.
  void put_int_slot(std::string& out, int slot) {
    // 1234 under '0' has first = 3, so slot 0 prints digits 0 to 2 and then its own. 5 under '##0'
    // has first = -2, so slots 0 and 1 print nothing and slot 2 prints the 5.
    const int n = static_cast<int>(int_digits_.size());
    const int first = n - p_.int_places;  // digit index of slot 0
    if (slot == 0) {
      for (int j = 0; j < first; ++j) put_digit(out, j);
    }
    if (first + slot >= 0) put_digit(out, first + slot);
    if (slot == p_.int_places - 1) int_done_ = true;
  }

  // Serves pictures with decimal places but no integer place: 12.5 under '.00' still prints 12.50.
  // It is called at the point, at the exponent and at the end, and int_done_ lets it act just
  // once.
  void flush_int(std::string& out) {
    if (int_done_) return;
    int_done_ = true;
    if (p_.int_places == 0 && p_.dec_places > 0)
      for (int j = 0; j < static_cast<int>(int_digits_.size()); ++j) put_digit(out, j);
  }

  void put_digit(std::string& out, int j) {
    out += int_digits_[static_cast<size_t>(j)];
    const int from_right = static_cast<int>(int_digits_.size()) - 1 - j;
    if (p_.thousands && !p_.scientific && from_right > 0 && from_right % 3 == 0) out += s_.ThousandSeparator;
  }

  const std::string& f_;
  const Picture& p_;
  const TFormatSettings& s_;
  std::string int_digits_;
  std::string frac_digits_;
  bool int_done_ = false;
};

DecimalValue picture_decimal(double value, const Picture& p) {
  if (p.scientific)
    return to_decimal(value, std::min(std::max(p.int_places, 1) + p.dec_places, kPicturePrecision), -1);
  return to_decimal(value, kPicturePrecision, p.dec_places);
}

}  // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                       const TFormatSettings& settings) {
  // to_decimal looks for an 'e' in the to_chars output, which infinities and NaN do not have, so
  // they must leave here.
  if (!std::isfinite(value)) return AnsiString(special_text(value));
  switch (format) {
    case ffExponent:
      return AnsiString(exponent_form(value, precision, digits, settings));
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // A negative count would switch off rounding to decimals in to_decimal, so it becomes 0.
      digits = std::clamp(digits, 0, kMaxPrecision);
      const DecimalValue d = to_decimal(value, precision, digits);
      std::string number;
      if (!fixed_digits(d, precision, digits, format != ffFixed, settings, number))
        return AnsiString(general(value, precision, 0, settings));
      // A value that rounds to zero loses its sign: -0.001 with two decimals gives 0.00.
      const bool minus = d.negative && !d.digits.empty();
      if (format == ffCurrency) return AnsiString(currency_text(minus, number, settings));
      return AnsiString(minus ? "-" + number : number);
    }
    case ffGeneral:
      break;
  }
  return AnsiString(general(value, precision, digits, settings));
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

AnsiString FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

AnsiString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

// The section is chosen by sign first, then again if the value rounds to zero under that section's
// places. A negative section marks the sign itself, so minus is cleared: -1234.5 under
// '#,##0.00;(#,##0.00)' gives (1,234.50).
AnsiString FormatFloat(const AnsiString& format, double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return AnsiString(special_text(value));
  const std::vector<std::string> sections = split_sections(format);
  const std::string* section = &sections[0];
  bool minus = value < 0;
  if (minus && sections.size() >= 2 && !sections[1].empty()) {
    section = &sections[1];
    minus = false;
  }
  if (section->empty()) return FloatToStr(value, settings);
  Picture picture = parse_picture(*section);
  DecimalValue d = picture_decimal(value, picture);
  if (d.digits.empty()) {
    minus = false;
    if (sections.size() >= 3 && !sections[2].empty()) {
      section = &sections[2];
      picture = parse_picture(*section);
      d = picture_decimal(0.0, picture);
    }
  }
  return AnsiString(PictureWriter(*section, picture, settings).render(d, minus));
}

AnsiString FormatFloat(const AnsiString& format, double value) {
  return FormatFloat(format, value, FormatSettings());
}

// Checks the syntax itself while copying into plain with '.' as separator, then lets from_chars
// convert. The scan keeps out inf and nan, which from_chars would accept. value is written only on
// success.
bool TextToFloat(const AnsiString& text, double& value, const TFormatSettings& settings) {
  const AnsiString s = Trim(text);
  std::string plain;
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') plain += s[i++];
    return i - start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
  size_t mantissa = digits();
  if (i < s.size() && s[i] == settings.DecimalSeparator) {
    plain += '.';
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  // from_chars takes a leading minus but no plus. plain cannot be empty here, as the mantissa has
  // a digit.
  const char* first = plain.data() + (plain[0] == '+' ? 1 : 0);
  double v = 0;
  auto r = std::from_chars(first, plain.data() + plain.size(), v);
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return false;
  value = v;
  return true;
}

bool TextToFloat(const AnsiString& text, double& value) { return TextToFloat(text, value, FormatSettings()); }

bool TryStrToFloat(const AnsiString& text, double& value) { return TextToFloat(text, value); }

double StrToFloat(const AnsiString& text, const TFormatSettings& settings) {
  double v = 0;
  if (!TextToFloat(text, v, settings)) throw EConvertError(SInvalidFloat, {text});
  return v;
}

double StrToFloat(const AnsiString& text) { return StrToFloat(text, FormatSettings()); }

double StrToFloatDef(const AnsiString& text, double def) {
  double v = 0;
  return TextToFloat(text, v) ? v : def;
}

AnsiString CurrToStr(Currency value) {
  // Val counts ten-thousandths. Negating as unsigned also covers the lowest int64 value, which has
  // no positive counterpart.
  const uint64_t magnitude = value.Val < 0 ? 0 - static_cast<uint64_t>(value.Val) : static_cast<uint64_t>(value.Val);
  std::string out = value.Val < 0 ? "-" : "";
  out += std::to_string(magnitude / 10000);
  // Adding 10000 preserves leading zeros: for 12.05 the remainder 500 becomes 10500, then 0500,
  // and trims to 05.
  std::string frac = std::to_string(10000 + magnitude % 10000).substr(1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) {
    out += FormatSettings().DecimalSeparator;
    out += frac;
  }
  return AnsiString(std::move(out));
}
