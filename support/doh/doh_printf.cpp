// doh_printf and doh_vprintf: printf-style formatting into file-like objects.
// Every conversion is formatted here (never by the C library), so no
// directive can overrun a buffer and numbers always use ".".
#include "support/doh/doh_object.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace doh_detail;

namespace {

// Formats printf-style text into a file-like object. doh_vprintf copies plain characters through
// and collects each % directive into this record of flags, width and precision; the conversion
// letter then picks a formatter such as format_integer, format_double or format_string. These
// return a std::string already padded by pad, which doh_vprintf writes and adds to its total.
// doh_printf only wraps its arguments in a va_list for it.
struct directive {
  bool minus = false, plus = false, space = false, hash = false, zero = false;
  int width = 0;
  int precision = -1;  // none
  int longs = 0;       // count of 'l' (1 long, 2 long long), -1 'h', -2 'hh'
  bool long_double = false;
  std::string encoder;
};

constexpr const char* kConversions = "dioxXucsSfeEgGpn";

// Pads `body` (after an optional prefix of sign or base) to the width.
std::string pad(const directive& d, const std::string& prefix, const std::string& body,
                bool zero_fill) {
  const size_t length = prefix.size() + body.size();
  const size_t width = static_cast<size_t>(d.width);
  // Spaces go outside the prefix and zeros between prefix and body: width 6 with "-" and "42"
  // gives "   -42" or "-00042". The minus flag wins over zero fill and gives "-42   ".
  const size_t fill = length < width ? width - length : 0;
  std::string out;
  out.reserve(length + fill);
  if (!d.minus && !zero_fill) out.append(fill, ' ');
  out.append(prefix);
  if (!d.minus && zero_fill) out.append(fill, '0');
  out.append(body);
  if (d.minus) out.append(fill, ' ');
  return out;
}

std::string digits_of(unsigned long long value, int base, bool upper) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  std::string text(buffer, result.ptr);
  if (upper)
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
      return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    });
  return text;
}

std::string format_integer(const directive& d, char conv, bool negative,
                           unsigned long long magnitude) {
  const int base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
  // A zero value with precision 0 has no digits, so %.0d of 0 yields only what sign and width add.
  std::string body =
      d.precision == 0 && magnitude == 0 ? "" : digits_of(magnitude, base, conv == 'X');
  if (d.precision > 0 && body.size() < static_cast<size_t>(d.precision))
    body.insert(0, d.precision - body.size(), '0');
  std::string prefix;
  if (conv == 'd' || conv == 'i') {
    const char sign = negative ? '-' : d.plus ? '+' : d.space ? ' ' : '\0';
    if (sign != '\0') prefix.push_back(sign);
  } else if (d.hash) {
    if (conv == 'o' && (body.empty() || body[0] != '0')) body.insert(0, 1, '0');
    if ((conv == 'x' || conv == 'X') && magnitude != 0) {
      prefix += '0';
      prefix += conv;
    }
  }
  // An explicit precision turns the 0 flag off, so %08.3d of 5 gives five spaces and 005.
  return pad(d, prefix, body, d.zero && d.precision < 0);
}

// Fixed or scientific text of a finite, non-negative value.
std::string to_text(double value, std::chars_format format, int precision) {
  // The largest double has 309 digits before the point, so 330 besides the precision leaves room
  // for the point or an exponent as well.
  std::string buffer(static_cast<size_t>(precision) + 330, '\0');
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  buffer.resize(result.ptr - buffer.data());
  return buffer;
}

// Removes trailing zeros of the fraction (and a bare point) before any exponent.
void strip_fraction_zeros(std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return;
  // Without an exponent, find gives npos and the end of the text is used. "1.500e+10" becomes
  // "1.5e+10", and "2.000" loses its point too and becomes "2".
  const size_t exponent = std::min(text.find('e'), text.size());
  size_t end = exponent;
  while (end > point + 1 && text[end - 1] == '0') --end;
  if (end == point + 1) --end;
  text.erase(end, exponent - end);
}

std::string format_double(const directive& d, char conv, double value) {
  const bool upper = conv == 'E' || conv == 'G';
  const bool negative = std::signbit(value);
  const std::string sign = negative ? "-" : d.plus ? "+" : d.space ? " " : "";
  if (!std::isfinite(value)) {
    std::string body = std::isnan(value) ? "nan" : "inf";
    if (upper)
      std::transform(body.begin(), body.end(), body.begin(), [](char c) { return c - 'a' + 'A'; });
    return pad(d, sign, body, false);
  }
  const double magnitude = std::fabs(value);
  const int precision = d.precision < 0 ? 6 : d.precision;
  std::string body;
  if (conv == 'f') {
    body = to_text(magnitude, std::chars_format::fixed, precision);
  } else if (conv == 'e' || conv == 'E') {
    body = to_text(magnitude, std::chars_format::scientific, precision);
  } else {
    // For g the precision counts significant digits. The exponent is read from the rounded text,
    // since rounding can raise it. 1234.5 at the default 6 gives 1.23450e+03, so fixed text with 6
    // - 1 - 3 = 2 decimals, 1234.50, stripped to 1234.5. An exponent below -4, or not below the
    // precision, keeps the scientific form.
    const int significant = precision == 0 ? 1 : precision;
    const std::string probe = to_text(magnitude, std::chars_format::scientific, significant - 1);
    const int exponent = std::atoi(probe.c_str() + probe.find('e') + 1);
    if (significant > exponent && exponent >= -4)
      body = to_text(magnitude, std::chars_format::fixed, significant - 1 - exponent);
    else
      body = probe;
    if (!d.hash) strip_fraction_zeros(body);
  }
  if (d.hash && body.find('.') == std::string::npos) {
    const size_t exponent = std::min(body.find('e'), body.size());
    body.insert(exponent, 1, '.');
  }
  // Comes last because the steps above look for a lowercase e.
  if (upper) std::replace(body.begin(), body.end(), 'e', 'E');
  return pad(d, sign, body, d.zero);
}

std::string format_text(const directive& d, const char* text, size_t length) {
  if (d.precision >= 0) length = std::min(length, static_cast<size_t>(d.precision));
  return pad(d, "", std::string(text, length), false);
}

// Releases the temporary objects of a %s conversion on every path.
struct temporaries {
  DOH* items[2] = {nullptr, nullptr};
  ~temporaries() {
    doh_delete(items[0]);
    doh_delete(items[1]);
  }
};

// Takes a plain C string, a string object or another object, which doh_str turns into text; null
// prints as empty. Without an encoder a C string is formatted directly, while with one it is
// wrapped in a string object first. New objects sit in temp until the text has been copied out.
std::string format_string(const directive& d, DOH* arg) {
  temporaries temp;
  DOH* text = arg;
  if (!doh_check(arg)) {
    if (d.encoder.empty()) {
      const char* s = arg ? static_cast<const char*>(arg) : "";
      return format_text(d, s, std::strlen(s));
    }
    text = temp.items[0] = doh_new_string(arg);
  } else if (!doh_is_string(arg)) {
    text = temp.items[0] = doh_str(arg);
  }
  if (!d.encoder.empty()) {
    text = temp.items[1] = doh_encode(d.encoder.c_str(), text);
    if (!doh_is_string(text)) {
      DOH* str = doh_str(text);
      doh_delete(temp.items[1]);
      text = temp.items[1] = str;
    }
  }
  const text_view v = text_of(text);
  return format_text(d, v.text, static_cast<size_t>(v.length));
}

long long signed_argument(const directive& d, va_list& args) {
  if (d.longs >= 2) return va_arg(args, long long);
  if (d.longs == 1) return va_arg(args, long);
  // Variadic calls pass short and char as int, so they are read as int and narrowed after: 200
  // under hh becomes -56. args is a reference, so the caller's list moves on.
  const int value = va_arg(args, int);
  if (d.longs == -1) return static_cast<short>(value);
  if (d.longs == -2) return static_cast<signed char>(value);
  return value;
}

unsigned long long unsigned_argument(const directive& d, va_list& args) {
  if (d.longs >= 2) return va_arg(args, unsigned long long);
  if (d.longs == 1) return va_arg(args, unsigned long);
  const unsigned value = va_arg(args, unsigned);
  if (d.longs == -1) return static_cast<unsigned short>(value);
  if (d.longs == -2) return static_cast<unsigned char>(value);
  return value;
}

// Reads digits into a count that saturates instead of overflowing.
int read_number(const char*& p) {
  long long n = 0;
  while (*p >= '0' && *p <= '9') {
    n = std::min<long long>(n * 10 + (*p - '0'), INT_MAX);
    ++p;
  }
  return static_cast<int>(n);
}

}  // namespace

int doh_vprintf(DOH* file, const char* format, va_list ap) {
  // Works on a copy, so the caller's list stays where it was, and args is a true va_list that can
  // be passed by reference even where the parameter has decayed to a pointer.
  va_list args;
  va_copy(args, ap);
  struct end_args {
    va_list& a;
    ~end_args() { va_end(a); }
  } guard{args};

  int total = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      // The cast keeps byte 0xFF as 255. As -1 it would look like a failure with a file that
      // returns the character written, as string_putc does.
      if (doh_putc(static_cast<unsigned char>(*p), file) == -1) return -1;
      ++total;
      ++p;
      continue;
    }
    ++p;
    if (*p == '%') {
      if (doh_putc('%', file) == -1) return -1;
      ++total;
      ++p;
      continue;
    }
    directive d;
    std::string raw = "%";  // the directive as collected, written if the format ends in it
    bool in_precision = false;
    char conv = 0;
    while (*p && !conv) {
      const char c = *p;
      if (std::strchr(kConversions, c)) {
        conv = c;
        ++p;
      } else if (c == '(') {
        // %(name)s gives the encoder "name". With no closing bracket the rest of the format is
        // taken, and the directive ends there without a conversion.
        const char* close = std::strchr(p, ')');
        const char* end = close ? close : p + std::strlen(p);
        d.encoder.assign(p + 1, end);
        raw.append(p, close ? end + 1 : end);
        p = close ? end + 1 : end;
      } else if (c == '*') {
        const int n = va_arg(args, int);
        // A negative * width means left-adjust with its absolute value, so -8 acts like %-8;
        // INT_MIN has no positive int counterpart and becomes INT_MAX. A negative precision counts
        // as none given.
        if (in_precision) {
          d.precision = n < 0 ? -1 : n;
        } else {
          d.minus = d.minus || n < 0;
          d.width = n < 0 ? (n == INT_MIN ? INT_MAX : -n) : n;
        }
        raw += std::to_string(n);
        ++p;
      } else if (c == '.') {
        in_precision = true;
        d.precision = 0;
        raw += c;
        ++p;
      } else if (c >= '1' && c <= '9' && !in_precision) {
        // A leading 0 is a flag, so only 1 to 9 start a width: %05d sets zero and then reads 5,
        // while in %10d the 0 is read as part of the number.
        const char* digits = p;
        d.width = read_number(p);
        raw.append(digits, p);
      } else if (c >= '0' && c <= '9' && in_precision) {
        const char* digits = p;
        d.precision = read_number(p);
        raw.append(digits, p);
      } else {
        if (c == '-') d.minus = true;
        if (c == '+') d.plus = true;
        if (c == ' ') d.space = true;
        if (c == '#') d.hash = true;
        if (c == '0') d.zero = true;
        if (c == 'l') d.longs = d.longs > 0 ? d.longs + 1 : 1;
        if (c == 'h') d.longs = d.longs < 0 ? -2 : -1;
        if (c == 'L') d.long_double = true;
        raw += c;
        ++p;
      }
    }
    std::string out;
    switch (conv) {
      case 0:  // the format ended inside the directive
        // Written back as collected, so a format ending in %5 prints %5; a * shows up as the
        // number it was given.
        out = raw;
        break;
      case 's':
      case 'S': {
        DOH* arg = va_arg(args, DOH*);
        out = format_string(d, arg);
        // S gives up the caller's reference to the object, after its text has been copied into
        // out.
        if (conv == 'S' && doh_check(arg)) doh_delete(arg);
        break;
      }
      case 'd':
      case 'i': {
        const long long v = signed_argument(d, args);
        // Negating in unsigned arithmetic also gives the right magnitude for the smallest long
        // long, which has no positive counterpart.
        const unsigned long long magnitude =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        out = format_integer(d, conv, v < 0, magnitude);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        out = format_integer(d, conv, false, unsigned_argument(d, args));
        break;
      case 'c': {
        const char ch = static_cast<char>(va_arg(args, int));
        out = pad(d, "", std::string(1, ch), false);
        break;
      }
      case 'p': {
        const auto address = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        out = pad(d, address ? "0x" : "", address ? digits_of(address, 16, false) : "(nil)", false);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        const double v =
            d.long_double ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
        out = format_double(d, conv, v);
        break;
      }
      default:  // 'n' produces nothing and takes no argument
        break;
    }
    // Checked before the casts to int below, so neither the length passed on nor the sum with
    // total overflows here.
    if (out.size() > static_cast<size_t>(INT_MAX - total)) throw std::bad_alloc();
    if (!out.empty() && doh_write_all(file, out.data(), static_cast<int>(out.size())) < 0)
      return -1;
    total += static_cast<int>(out.size());
  }
  return total;
}

int doh_printf(DOH* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result;
  try {
    result = doh_vprintf(file, format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}
