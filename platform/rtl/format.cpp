#include "platform/rtl/format.h"

#include <cstdint>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/sys_const.h"
#include "platform/rtl/variant.h"

namespace {

class Formatter {
 public:
  Formatter(const AnsiString& format, const TVarRec* args, int high, const TFormatSettings& settings)
      : f_(format), args_(args), high_(high), s_(settings) {}

  AnsiString run() {
    std::string out;
    for (size_t i = 0; i < f_.size();) {
      const char c = f_[i++];
      if (c != '%') {
        out += c;
        continue;
      }
      if (i < f_.size() && f_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      directive(i, out);
    }
    return AnsiString(std::move(out));
  }

 private:
  // The faulty format travels as an argument to a message format of its own, so its percent signs
  // are not interpreted again.
  [[noreturn]] void invalid() const { throw EConvertError(SInvalidFormat, {f_}); }

  const TVarRec& next_arg() {
    // high_ is the last valid index, so -1 makes the first request fail. An index beyond the end,
    // set by directive, is caught here too.
    if (args_ == nullptr || next_ > high_) throw EConvertError(SArgumentMissing, {f_});
    return args_[next_++];
  }

  // Widths, precisions and indexes above this are refused, whether written
  // or taken from an argument: they would build texts of gigabytes.
  static constexpr int64_t kMaxNumber = 1'000'000;

  // A number or "*"; -1 when neither is there.
  int number(size_t& i) {
    // Only the upper limit is tested for '*', so a negative argument is returned as it is;
    // directive takes it as no width given, or as precision 0.
    if (i < f_.size() && f_[i] == '*') {
      ++i;
      const TVarRec& a = next_arg();
      if (a.VType != vtInteger || a.VInteger > kMaxNumber) invalid();
      return a.VInteger;
    }
    if (i >= f_.size() || f_[i] < '0' || f_[i] > '9') return -1;
    int64_t n = 0;
    while (i < f_.size() && f_[i] >= '0' && f_[i] <= '9') {
      n = n * 10 + (f_[i++] - '0');
      if (n > kMaxNumber) invalid();
    }
    return static_cast<int>(n);
  }

  void directive(size_t& i, std::string& out) {
    // The first number is an index or a width, and only a ':' after it decides. '%8d' keeps 8 as
    // the width; '%1:-8d' moves next_ to 1, and n = -2 makes the width be read after the '-'.
    int n = number(i);
    if (i < f_.size() && f_[i] == ':') {
      if (n < 0) invalid();
      next_ = n;
      ++i;
      n = -2;  // the index consumed it
    }
    bool left = false;
    if (i < f_.size() && f_[i] == '-') {
      left = true;
      ++i;
    }
    int width = n >= 0 ? n : number(i);
    int precision = -1;
    if (i < f_.size() && f_[i] == '.') {
      ++i;
      precision = number(i);
      if (precision < 0) precision = 0;
    }
    // A lone percent sign at the end, as in '100%', arrives here and raises.
    if (i >= f_.size()) invalid();
    const char type = static_cast<char>(f_[i++] | 0x20);
    std::string text = convert(type, precision);
    if (width > static_cast<int>(text.size())) {
      const std::string pad(static_cast<size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }

  std::string convert(char type, int precision) {
    switch (type) {
      case 'd':
      case 'u':
      case 'x':
        return integer(type, precision);
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm':
        return floating(type, precision);
      case 'p':
        return pointer();
      case 's':
        return string(precision);
      default:
        invalid();
    }
  }

  std::string integer(char type, int precision) {
    const TVarRec& a = next_arg();
    int64_t v = 0;
    bool wide = false;
    switch (a.VType) {
      case vtInteger:
        v = a.VInteger;
        break;
      case vtInt64:
        v = a.VInt64;
        wide = true;
        break;
      case vtVariant:
        v = a.VVariant->AsInt64();
        wide = v < INT32_MIN || v > INT32_MAX;
        break;
      default:
        invalid();
    }
    std::string digits;
    bool minus = false;
    if (type == 'd') {
      minus = v < 0;
      // The magnitude is negated as unsigned because the lowest int64 value has no positive
      // counterpart.
      digits = std::to_string(minus ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
    } else {
      // A 32-bit -1 in hexadecimal gives FFFFFFFF, an Int64 -1 gives sixteen F's; a Variant counts
      // as 32-bit whenever its value fits.
      const uint64_t bits = wide ? static_cast<uint64_t>(v) : static_cast<uint32_t>(v);
      digits = type == 'u' ? std::to_string(bits) : std::string(IntToHex(static_cast<int64_t>(bits), 1));
    }
    // Zeros go in before the sign is added, so -42 with precision 5 gives -00042.
    if (precision > static_cast<int>(digits.size()))
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return minus ? "-" + digits : digits;
  }

  // Integer arguments are refused, not converted. The fixed, number and currency forms ask for 18
  // significant digits, so values from 1E18 up come out in general notation.
  std::string floating(char type, int precision) {
    const TVarRec& a = next_arg();
    double v = 0;
    switch (a.VType) {
      case vtExtended:
        v = static_cast<double>(a.VExtended);
        break;
      case vtCurrency:
        v = Currency::FromRaw(a.VCurrency).ToDouble();
        break;
      case vtVariant:
        v = a.VVariant->AsDouble();
        break;
      default:
        invalid();
    }
    switch (type) {
      case 'e':
        return FloatToStrF(v, ffExponent, precision < 0 ? 15 : precision, 3, s_);
      case 'f':
        return FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision, s_);
      case 'g':
        return FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 0, s_);
      case 'n':
        return FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision, s_);
      default:
        return FloatToStrF(v, ffCurrency, 18, precision < 0 ? s_.CurrencyDecimals : precision, s_);
    }
  }

  std::string pointer() {
    const TVarRec& a = next_arg();
    switch (a.VType) {
      case vtPointer:
      case vtPChar:
      case vtObject:
      case vtClass:
        return IntToHex(static_cast<int64_t>(reinterpret_cast<uintptr_t>(a.VPointer)), 16);
      default:
        invalid();
    }
  }

  std::string string(int precision) {
    const TVarRec& a = next_arg();
    std::string s;
    switch (a.VType) {
      case vtAnsiString:
        s = a.VAnsiString;
        break;
      case vtPChar:
        // A null pointer prints as an empty text.
        if (a.VPChar) s = a.VPChar;
        break;
      case vtChar:
        s = std::string(1, a.VChar);
        break;
      case vtVariant:
        s = a.VVariant->AsString();
        break;
      default:
        invalid();
    }
    if (precision >= 0 && precision < static_cast<int>(s.size())) s.resize(static_cast<size_t>(precision));
    return s;
  }

  const AnsiString& f_;
  const TVarRec* args_;
  int high_;
  const TFormatSettings& s_;
  int next_ = 0;
};

}  // namespace

AnsiString Format(const AnsiString& format, const TVarRec* args, int high, const TFormatSettings& settings) {
  return Formatter(format, args, high, settings).run();
}

AnsiString Format(const AnsiString& format, const TVarRec* args, int high) {
  return Format(format, args, high, FormatSettings());
}

// An empty list gives high = -1, the agreed value for no arguments.
AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args) {
  return Format(format, args.begin(), static_cast<int>(args.size()) - 1, FormatSettings());
}
