#include "support/pvarn/format.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace pvarn {

namespace {

// Limits of the digit generator: at most 78 requested digits, strings end by
// position 79 of an 80-character digit buffer.
constexpr int kDigitLimit = 80;
// Room for the integer digits of the largest double (309) and the fraction.
constexpr int kDigitBuffer = 400;
// Text of one numeric conversion, with one slot in front for its prefix; room
// for the largest precision after the 309 integer digits of the largest double.
constexpr int kWorkSize = 1024;
constexpr int kMaxPrecision = 500;
constexpr int kMaxGPrecision = kDigitLimit - 2;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Writes through the caller's window, counting characters.
class Output {
 public:
  Output(formatter_flush flush, ap_vformatter_buff* buffer)
      : flush_(flush), buffer_(buffer), cur_(buffer->curpos), end_(buffer->endpos) {}

  bool put(char c) {
    if (cur_ >= end_) {
      buffer_->curpos = cur_;
      if (flush_(buffer_) != 0) return false;
      cur_ = buffer_->curpos;
      end_ = buffer_->endpos;
      if (cur_ >= end_) return false;  // a callback that made no room stops us
    }
    if (count_ == INT_MAX) return false;
    *cur_++ = c;
    ++count_;
    return true;
  }
  bool put(const char* text, int length) {
    for (int i = 0; i < length; ++i)
      if (!put(text[i])) return false;
    return true;
  }
  bool repeat(char c, long n) {
    for (; n > 0; --n)
      if (!put(c)) return false;
    return true;
  }
  int count() const { return count_; }
  int finish() {
    buffer_->curpos = cur_;
    return count_;
  }
  int stop() {
    buffer_->curpos = cur_;
    return -1;
  }

 private:
  formatter_flush flush_;
  ap_vformatter_buff* buffer_;
  char* cur_;
  char* end_;
  int count_ = 0;
};

// One % directive.
struct Directive {
  bool left = false;
  bool plus = false;
  bool blank = false;
  bool alternate = false;
  char pad = ' ';
  int width = 0;
  int precision = 0;
  bool has_precision = false;
};

// Decimal digits of n written backwards ending before `end`; at least one digit.
char* digits_decimal(std::uint32_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

// Octal (3 bits a digit) or hexadecimal (4 bits a digit) digits written backwards.
char* digits_radix2(std::uintmax_t n, int bits, bool upper, char* end) {
  const char* table = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  const std::uintmax_t mask = (1u << bits) - 1;
  do {
    *--end = table[n & mask];
    n >>= bits;
  } while (n != 0);
  return end;
}

// Digit string of a float: `d` holds the digits and a NUL; the decimal point
// stands after `point` digits (negative: zeros follow the point).
struct FloatDigits {
  char d[kDigitBuffer];
  int point = 0;
  bool negative = false;
};

// The generator: integer-part digits by repeated multiplication with 0.1 in
// extended precision (with a 0.03 bias), fraction digits by multiplication
// with 10; the string is rounded half away from zero at position R, where R is
// `count` digits (significant) or `count` digits after the point (fixed).
void float_digits(double value, int count, bool fixed, FloatDigits& out) {
  if (count >= kDigitLimit - 1) count = kDigitLimit - 2;
  out.negative = !(value >= 0);
  double whole = 0;
  double fraction = std::modf(std::fabs(value), &whole);
  char* d = out.d;
  int pos = 0;
  int point = 0;
  if (whole != 0) {
    char reversed[kDigitBuffer];
    long double rest = whole;
    while (rest != 0 && point < kDigitBuffer - 1) {
      long double next = 0;
      const long double f = std::modf(rest * 0.1L, &next);
      rest = next;
      int digit = static_cast<int>((f + 0.03L) * 10);
      if (digit > 9) digit = 9;  // whatever the product's rounding, a digit stays a digit
      reversed[point++] = static_cast<char>('0' + digit);
    }
    while (pos < point) d[pos] = reversed[point - 1 - pos], ++pos;
  } else if (fraction > 0) {
    while (fraction * 10 < 1) {
      fraction *= 10;
      --point;
    }
  }
  const int r = fixed ? count + point : count;
  out.point = point;
  if (r < 0) {
    d[0] = '\0';
    return;
  }
  while (pos <= r && pos < kDigitLimit) {
    double digit = 0;
    fraction = std::modf(fraction * 10, &digit);
    d[pos++] = static_cast<char>('0' + static_cast<int>(digit));
  }
  if (r >= kDigitLimit) {
    d[kDigitLimit - 1] = '\0';
    return;
  }
  int end = r;
  int k = r;
  d[k] = static_cast<char>(d[k] + 5);
  while (d[k] > '9') {
    d[k] = '0';
    if (k > 0) {
      --k;
      ++d[k];
    } else {
      d[0] = '1';
      ++out.point;
      if (fixed) ++end;
    }
  }
  d[end] = '\0';
}

// Copies the rest of a digit string after the decimals already written from
// `decimals` on; a string cut at the generator's limit is filled with zeros up
// to the precision.
char* finish_decimals(const char* s, char* decimals, int precision, char* out) {
  while (*s) *out++ = *s++;
  while (out - decimals < precision) *out++ = '0';
  return out;
}

// Text of e, E and f without the sign; returns its end.
char* format_float_fe(char conversion, double value, int precision, bool alternate, char* out,
                      bool& negative) {
  FloatDigits fd;
  if (conversion == 'f')
    float_digits(value, precision, true, fd);
  else
    float_digits(value, precision + 1, false, fd);
  negative = fd.negative;
  const char* s = fd.d;
  const int point = fd.point;
  if (conversion == 'f') {
    if (point <= 0) {
      *out++ = '0';
      if (precision > 0 || alternate) *out++ = '.';
      char* const decimals = out;
      // Never more zeros than the precision: a tiny value has no digits left.
      for (int i = 0; i < -point && i < precision; ++i) *out++ = '0';
      return finish_decimals(s, decimals, precision, out);
    }
    for (int i = 0; i < point; ++i) *out++ = *s ? *s++ : '0';
    if (precision > 0 || alternate) *out++ = '.';
    return finish_decimals(s, out, precision, out);
  }
  *out++ = *s ? *s++ : '0';
  if (precision > 0 || alternate) *out++ = '.';
  out = finish_decimals(s, out, precision, out);
  *out++ = conversion;
  const int exponent = value == 0 ? 0 : point - 1;
  if (exponent == 0) {
    *out++ = '+';
    *out++ = '0';
    *out++ = '0';
    return out;
  }
  *out++ = exponent < 0 ? '-' : '+';
  const unsigned magnitude = exponent < 0 ? 0u - static_cast<unsigned>(exponent)
                                          : static_cast<unsigned>(exponent);
  char digits[16];
  char* first = digits_decimal(magnitude, digits + sizeof digits);
  if (magnitude < 10) *out++ = '0';
  while (first < digits + sizeof digits) *out++ = *first++;
  return out;
}

// Text of g without the sign: no zero before the point, trailing zeros
// dropped, exponential form only for many zeros; returns its end.
char* format_float_g(double value, int precision, bool alternate, char* out, bool& negative) {
  FloatDigits fd;
  float_digits(value, precision, false, fd);
  negative = fd.negative;
  const char* d = fd.d;
  const int point = fd.point;
  int n = precision;
  while (n > 1 && d[n - 1] == '0') --n;
  if ((point >= 0 && point - n > 4) || point < -3) {
    *out++ = d[0];
    *out++ = '.';
    for (int i = 1; i < n; ++i) *out++ = d[i];
    *out++ = 'e';
    const int exponent = point - 1;
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    if (magnitude >= 10) *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (point <= 0) {
    if (d[0] != '0') *out++ = '.';
    for (int i = 0; i < -point; ++i) *out++ = '0';
    for (int i = 0; i < n; ++i) *out++ = d[i];
  } else {
    for (int i = 0; i < n; ++i) {
      *out++ = d[i];
      if (i + 1 == point) *out++ = '.';
    }
    if (n < point) {
      for (int i = 0; i < point - n; ++i) *out++ = '0';
      *out++ = '.';
    }
  }
  if (!alternate && out[-1] == '.') --out;
  return out;
}

char sign_prefix(bool negative, const Directive& dir) {
  if (negative) return '-';
  if (dir.plus) return '+';
  if (dir.blank) return ' ';
  return 0;
}

// Writes prefix and text padded to the directive's width.
bool emit(Output& out, const Directive& dir, char prefix, const char* text, int length) {
  long width = dir.width;
  long total = length + (prefix ? 1 : 0);
  if (dir.left) {
    if (prefix && !out.put(prefix)) return false;
    return out.put(text, length) && out.repeat(dir.pad, width - total);
  }
  if (width > total && prefix && dir.pad == '0') {
    if (!out.put(prefix)) return false;
    prefix = 0;
    --total;
    --width;
  }
  if (!out.repeat(dir.pad, width - total)) return false;
  if (prefix && !out.put(prefix)) return false;
  return out.put(text, length);
}

// Reads a run of decimal digits, saturating far below INT_MAX.
int read_number(const char*& f) {
  int n = 0;
  for (; is_digit(*f); ++f)
    if (n < INT_MAX / 10 - 10) n = n * 10 + (*f - '0');
  return n;
}

// Text of inf and nan, which the digit generator does not serve.
char* special_float(double value, char conversion, char* out, bool& negative) {
  const bool upper = conversion == 'E' || conversion == 'G';
  negative = std::signbit(value);
  const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
  std::memcpy(out, text, 3);
  return out + 3;
}

// Flags, width, precision and length modifier of a directive; `f` stands after
// the '%' and ends on the conversion character.
Directive read_directive(const char*& f, va_list* args) {
  Directive dir;
  if (!is_lower(*f)) {
    for (;; ++f) {
      if (*f == '-')
        dir.left = true;
      else if (*f == '+')
        dir.plus = true;
      else if (*f == '#')
        dir.alternate = true;
      else if (*f == ' ')
        dir.blank = true;
      else if (*f == '0')
        dir.pad = '0';
      else
        break;
    }
    if (*f == '*') {
      ++f;
      const int w = va_arg(*args, int);
      dir.left = dir.left || w < 0;
      dir.width = w == INT_MIN ? INT_MAX : (w < 0 ? -w : w);
    } else {
      dir.width = read_number(f);
    }
    if (*f == '.') {
      ++f;
      dir.has_precision = true;
      if (*f == '*') {
        ++f;
        const int p = va_arg(*args, int);
        dir.precision = p < 0 ? 0 : p;
      } else {
        dir.precision = read_number(f);
      }
    }
  }
  if (*f == 'l' || *f == 'h' || *f == 'L')
    ++f;
  else if (f[0] == 'I' && f[1] == '6' && f[2] == '4')
    f += 3;
  return dir;
}

// Text of d, i, u, o, x and X written backwards before `end`; returns its start.
char* integer_text(char conversion, int value, const Directive& dir, char* end, char& prefix) {
  const auto bits = static_cast<std::uint32_t>(value);
  char* text;
  if (conversion == 'o' || conversion == 'x' || conversion == 'X') {
    text = digits_radix2(bits, conversion == 'o' ? 3 : 4, conversion == 'X', end);
  } else {
    const bool negative = conversion != 'u' && value < 0;
    text = digits_decimal(negative ? 0u - bits : bits, end);
    if (conversion != 'u') prefix = sign_prefix(negative, dir);
  }
  if (dir.has_precision) {
    const int p = dir.precision < kMaxPrecision ? dir.precision : kMaxPrecision;
    while (end - text < p) *--text = '0';
  }
  if (dir.alternate) {
    if (conversion == 'o') {
      if (*text != '0') *--text = '0';
    } else if (conversion != 'd' && conversion != 'i' && conversion != 'u' && bits != 0) {
      *--text = conversion;
      *--text = '0';
    }
  }
  return text;
}

// Text of e, E, f, g and G written from `text` on; returns its end.
char* float_text(char conversion, double value, Directive& dir, char* text, char& prefix) {
  int p = dir.has_precision ? dir.precision : 6;
  bool negative = false;
  char* end;
  if (!std::isfinite(value)) {
    end = special_float(value, conversion, text, negative);
    dir.pad = ' ';
  } else if (conversion == 'g' || conversion == 'G') {
    if (p == 0) p = 1;
    if (p > kMaxGPrecision) p = kMaxGPrecision;
    end = format_float_g(value, p, dir.alternate, text, negative);
    if (dir.alternate && !std::memchr(text, '.', end - text)) *end++ = '.';
    if (conversion == 'G') {
      if (char* e = static_cast<char*>(std::memchr(text, 'e', end - text))) *e = 'E';
    }
  } else {
    if (p > kMaxPrecision) p = kMaxPrecision;
    end = format_float_fe(conversion, value, p, dir.alternate, text, negative);
  }
  prefix = sign_prefix(negative, dir);
  return end;
}

// Formats one directive; false when the output refused a character.
bool convert(char conversion, const char*& f, Directive& dir, va_list* args, Output& out) {
  char work[kWorkSize];
  char* const work_end = work + kWorkSize;
  const char* text = nullptr;
  int length = 0;
  char prefix = 0;
  switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      text = integer_text(conversion, va_arg(*args, int), dir, work_end, prefix);
      length = static_cast<int>(work_end - text);
      break;
    case 'c':
      work[0] = static_cast<char>(va_arg(*args, int));
      text = work;
      length = 1;
      dir.pad = ' ';
      break;
    case 's': {
      const char* s = va_arg(*args, const char*);
      text = s ? s : "(null)";
      length = static_cast<int>(s == nullptr      ? 6
                                : dir.has_precision ? strnlen(s, dir.precision)
                                                    : strnlen(s, INT_MAX));
      dir.pad = ' ';
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      text = work + 1;
      length = static_cast<int>(float_text(conversion, va_arg(*args, double), dir, work + 1, prefix) -
                                text);
      break;
    case 'n':
      if (int* where = va_arg(*args, int*)) *where = out.count();
      return true;
    case 'p':
      if (*f++ == 'p') {
        const auto v = reinterpret_cast<std::uintptr_t>(va_arg(*args, void*));
        text = digits_radix2(v, 4, false, work_end);
        length = static_cast<int>(work_end - text);
        dir.pad = ' ';
      } else {
        text = "bogus %p";
        length = 8;
      }
      break;
    case '%':
      text = "%";
      length = 1;
      dir.pad = ' ';
      break;
    default:
      work[0] = '%';
      work[1] = conversion;
      text = work;
      length = 2;
      dir.pad = ' ';
      break;
  }
  return emit(out, dir, prefix, text, length);
}

}  // namespace

int format_engine(formatter_flush flush, ap_vformatter_buff* buffer, const char* format,
                  va_list args) {
  Output out(flush, buffer);
  va_list ap;
  va_copy(ap, args);
  bool ok = true;
  for (const char* f = format; ok && *f;) {
    if (*f != '%') {
      ok = out.put(*f++);
      continue;
    }
    ++f;
    Directive dir = read_directive(f, &ap);
    const char conversion = *f;
    // A directive at the end of the format, or a lone "p" there, ends the text.
    if (conversion == '\0' || (conversion == 'p' && f[1] == '\0')) break;
    ++f;
    ok = convert(conversion, f, dir, &ap, out);
  }
  va_end(ap);
  return ok ? out.finish() : out.stop();
}

namespace {

int fixed_buffer_full(ap_vformatter_buff*) { return -1; }

}  // namespace

int vsnprintf(char* buffer, std::size_t length, const char* format, va_list args) {
  if (length == 0) return 0;
  ap_vformatter_buff window{buffer, buffer + length - 1};
  const int count = format_engine(fixed_buffer_full, &window, format, args);
  *window.curpos = '\0';
  if (count != -1) return count;
  return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

int snprintf(char* buffer, std::size_t length, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = vsnprintf(buffer, length, format, args);
  va_end(args);
  return count;
}

// String builder: the window is the string itself, doubled whenever it fills.
template <int>
struct _formatted_str;

template <>
struct _formatted_str<0> : ap_vformatter_buff {
  std::string text;

  _formatted_str() : ap_vformatter_buff{nullptr, nullptr} {}
  _formatted_str(const _formatted_str&) = delete;
  _formatted_str& operator=(const _formatted_str&) = delete;

  static int grow(ap_vformatter_buff* buffer) {
    auto* self = static_cast<_formatted_str*>(buffer);
    const std::size_t offset = self->text.empty() ? 0 : self->curpos - self->text.data();
    const std::size_t size = self->text.size();
    if (size > self->text.max_size() / 2) throw std::length_error("pvarn::strprintf");
    self->text.resize(size == 0 ? 2 : size * 2);
    self->curpos = self->text.data() + offset;
    self->endpos = self->text.data() + self->text.size();
    return 0;
  }
};

std::string vstrprintf(const char* format, va_list args) {
  _formatted_str<0> builder;
  const int count = format_engine(&_formatted_str<0>::grow, &builder, format, args);
  if (count < 0) throw std::length_error("pvarn::strprintf");
  builder.text.resize(static_cast<std::size_t>(count));
  return builder.text;
}

std::string strprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  try {
    text = vstrprintf(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return text;
}

}  // namespace pvarn

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  try {
    text = pvarn::vstrprintf(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return text;
}
