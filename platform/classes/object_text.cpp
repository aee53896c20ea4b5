/*
 * Converts stored objects between their binary stream format and an indented text form, and tells
 * which of the two a stream holds. BinaryToText recurses through objects, properties and values
 * with a TReader, gathers the text in memory and writes it out at the end. TextToBinary is a
 * recursive-descent parser with one token of lookahead that writes elements through a TWriter as
 * it parses them. The two mirror each other: the suffixes, prefixes and quoting that one emits are
 * what let the other pick the same value type.
 */
#include "platform/classes/object_text.h"

#include <locale.h>
#include <strings.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/classes/filer_const.h"
#include "platform/classes/reader.h"
#include "platform/rtl/wide_string.h"
#include "platform/classes/writer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sys_const.h"
#include "support/pvarn/utf8.h"
#include "platform/rtl/windows_1252.h"

namespace {

constexpr int kMaxObjectTextDepth = 200;
constexpr const char* kEol = "\r\n";

bool ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// A plain identifier, or with dotted set, identifiers joined by dots.
bool valid_ident(const AnsiString& s, bool dotted) {
  if (s.empty()) return false;
  // True while the next character must open an identifier: at the beginning and after a dot.
  bool start = true;
  for (char c : s) {
    if (start) {
      if (!ident_start(c)) return false;
      start = false;
    } else if (c == '.' && dotted) {
      start = true;
    } else if (!ident_char(c)) {
      return false;
    }
  }
  // Still set here when the text ends in a dot, so "Font." fails while "Font.Name" passes.
  return !start;
}

// Quoted runs of printable ASCII and upper-half bytes, #n for control
// characters. An upper-half byte stays as it is (UTF-8 text, or a stray byte
// that no #n could give back, since #128-#255 read as Windows-1252).
AnsiString quote_bytes(const AnsiString& bytes) {
  AnsiString out;
  bool open = false;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = s[i];
    // The number of bytes to copy inside quotes; 0 sends the byte out as #n. A line feed after
    // It's gives 'It''s'#10: the inner quote is doubled and the run is closed before the #.
    size_t run = c >= 32 && c != 127 ? 1 : 0;
    size_t next = i;
    char32_t code = 0;
    // A whole UTF-8 sequence is copied in one step; a byte that does not decode keeps the run of 1
    // set above.
    if (c >= 128 && utf8::next(bytes, next, code)) run = next - i;
    if (run > 0) {
      if (!open) out += '\'';
      open = true;
      if (c == '\'') out += '\'';
      out.append(bytes, i, run);
      i += run;
    } else {
      if (open) out += '\'';
      open = false;
      out += '#' + IntToStr(c);
      ++i;
    }
  }
  if (open) out += '\'';
  return out.empty() ? AnsiString("''") : out;
}

// Works like quote_bytes, but a unit outside printable ASCII becomes #n, so the result is pure
// ASCII. A character beyond U+FFFF comes out as its two surrogates: U+1F600 gives #55357#56832.
AnsiString quote_units(const std::u16string& units) {
  AnsiString out;
  bool open = false;
  for (char16_t u : units) {
    if (u >= 32 && u < 127) {
      if (!open) out += '\'';
      open = true;
      if (u == '\'') out += '\'';
      out += static_cast<char>(u);
    } else {
      if (open) out += '\'';
      open = false;
      out += '#' + IntToStr(u);
    }
  }
  if (open) out += '\'';
  return out.empty() ? AnsiString("''") : out;
}

// Shortest digits that read back to the same value, always with a '.'.
template <class T>
AnsiString float_text(T value) {
  // Infinity and NaN have no spelling in the text form.
  if (!std::isfinite(value)) throw EReadError(SInvalidFloatValue);
  char buf[64];
  // The scientific form is used only to get the shortest digits and the exponent apart; the layout
  // is rebuilt below. 1500 arrives as 1.5e+03 and yields digits "15" and exp 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string sci(buf, r.ptr);
  const size_t e = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exp = std::atoi(sci.c_str() + e + 1);
  std::string out = negative ? "-" : "";
  if (exp >= -5 && exp < 15) {
    if (exp >= 0) {
      // Pad to one digit beyond the point: "15" with exp 3 grows to "15000", which is then split
      // as 1500.0.
      if (digits.size() <= static_cast<size_t>(exp) + 1) digits.append(static_cast<size_t>(exp) + 2 - digits.size(), '0');
      out += digits.substr(0, static_cast<size_t>(exp) + 1) + "." + digits.substr(static_cast<size_t>(exp) + 1);
    } else {
      // 0.05 has digits "5" and exp -2, so one zero goes between the point and the digit.
      out += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    }
  } else {
    // Outside the plain range the exponent is kept, with a fraction even for a single digit: 1e20
    // becomes 1.0E20.
    out += digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "E" + std::to_string(exp);
  }
  return out;
}

// The raw value counts ten-thousandths, so integer arithmetic gives the exact decimal text: -12500
// becomes -1.25 and 10000 becomes 1.0.
AnsiString currency_text(int64_t raw) {
  const bool negative = raw < 0;
  // Negating as unsigned also covers the lowest int64, whose magnitude has no signed counterpart.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  std::string frac = std::to_string(magnitude % 10000);
  // Restore the leading zeros that to_string drops: raw 10050 leaves 50, which must read 0050 to
  // give 1.005.
  frac.insert(0, 4 - frac.size(), '0');
  while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + frac;
}

// ---- binary to text ----

class BinaryToText {
 public:
  BinaryToText(TStream* input, TStream* output) : input_(input), output_(output), reader_(input, 4096) {}

  void Run() {
    reader_.ReadSignature();
    object(0);
    reader_.FlushBuffer();
    // The output is first touched here, so input that fails to convert leaves it unchanged.
    output_->WriteBuffer(text_.data(), static_cast<int64_t>(text_.size()));
  }

 private:
  // Counts one level of recursion for as long as it lives, exceptions included. object() and
  // value() share the counter, so objects inside objects and lists inside lists draw on the same
  // limit, which keeps deeply nested input from exhausting the call stack.
  class Nest {
   public:
    explicit Nest(int& depth) : depth_(depth) {
      if (++depth_ > kMaxObjectTextDepth) throw EReadError(SNestingTooDeep);
    }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    int& depth_;
  };

  static AnsiString ident(const AnsiString& s, bool dotted) {
    if (!valid_ident(s, dotted)) throw EReadError(SInvalidIdent, {s});
    return s;
  }

  // Reads a length stored low byte first. It must be non-negative and no larger than what remains
  // of the input, so a damaged length is refused before the hex loop starts.
  int32_t read_size() {
    uint8_t b[4];
    reader_.Read(b, 4);
    const int32_t size = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24));
    if (size < 0 || size > input_->Size() - reader_.Position()) throw EReadError(SReadError);
    return size;
  }

  // Follows the stored order: prefix, class name, object name, a list of properties, then a list
  // of child objects, each list closed by its own end marker. The text puts the object name before
  // the class name, so both are read before either is written.
  void object(int indent) {
    Nest nest(depth_);
    TFilerFlags flags;
    int child_pos = -1;
    reader_.ReadPrefix(flags, child_pos);
    const AnsiString class_name = ident(reader_.ReadStr(), false);
    const AnsiString name = reader_.ReadStr();
    const AnsiString pad(static_cast<size_t>(indent), ' ');
    text_ += pad;
    if (flags.Contains(ffInherited)) text_ += flags.Contains(ffInline) ? "inherited inline " : "inherited ";
    else text_ += flags.Contains(ffInline) ? "inline " : "object ";
    // An unnamed object is written with the class name alone and no colon.
    if (!name.empty()) text_ += ident(name, false) + ": ";
    text_ += class_name;
    if (flags.Contains(ffChildPos)) text_ += " [" + IntToStr(child_pos) + "]";
    text_ += kEol;
    while (!reader_.EndOfList()) property(indent + 2);
    reader_.ReadListEnd();
    while (!reader_.EndOfList()) object(indent + 2);
    reader_.ReadListEnd();
    text_ += pad + "end" + kEol;
  }

  void property(int indent) {
    text_ += AnsiString(static_cast<size_t>(indent), ' ') + ident(reader_.ReadStr(), true) + " = ";
    value(indent);
    text_ += kEol;
  }

  void value(int indent) {
    Nest nest(depth_);
    const AnsiString inner(static_cast<size_t>(indent) + 2, ' ');
    // NextValue only looks at the type byte. Cases with a typed Read call leave it for that call;
    // the others take it with ReadValue first and then read the raw content.
    switch (reader_.NextValue()) {
      case vaList:
        reader_.ReadValue();
        text_ += '(';
        while (!reader_.EndOfList()) {
          text_ += kEol + inner;
          value(indent + 2);
        }
        reader_.ReadListEnd();
        text_ += ')';
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
        text_ += IntToStr(reader_.ReadInteger());
        break;
      case vaInt64:
        text_ += IntToStr(reader_.ReadInt64());
        break;
      case vaExtended: {
        reader_.ReadValue();
        uint8_t bytes[10];
        reader_.Read(bytes, 10);
        // A float without a suffix stands for this ten-byte type; the s, c and d below mark the
        // other float types for the way back.
        text_ += float_text(ExtendedToLongDouble(bytes));
        break;
      }
      case vaSingle:
        text_ += float_text(reader_.ReadSingle()) + "s";
        break;
      case vaCurrency:
        text_ += currency_text(reader_.ReadCurrency().Val) + "c";
        break;
      case vaDate:
        text_ += float_text(reader_.ReadDate().Val) + "d";
        break;
      case vaString:
      case vaLString:
        text_ += quote_bytes(reader_.ReadString());
        break;
      case vaUTF8String:
        text_ += "u" + quote_bytes(reader_.ReadString());
        break;
      case vaWString: {
        const std::u16string units = UTF8Decode(reader_.ReadString());
        bool wide = false;
        for (char16_t u : units) wide = wide || u > 255;
        // A unit above 255 is written as #n, which by itself makes the literal wide when it is
        // read again. Without one the w prefix has to say so: abc becomes w'abc', while U+03A9
        // becomes just #937.
        text_ += (wide ? "" : "w") + quote_units(units);
        break;
      }
      case vaIdent:
        text_ += ident(reader_.ReadIdent(), true);
        break;
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        text_ += reader_.ReadIdent();
        break;
      case vaBinary: {
        reader_.ReadValue();
        const int32_t size = read_size();
        static constexpr char hex[] = "0123456789ABCDEF";
        text_ += '{';
        uint8_t chunk[32];
        for (int32_t done = 0; done < size;) {
          // Each line holds at most 32 bytes, or 64 hex digits: 40 bytes make a line of 32 and one
          // of 8. With size 0 the loop is skipped and the text is {}.
          const int32_t n = std::min<int32_t>(32, size - done);
          reader_.Read(chunk, n);
          text_ += kEol + inner;
          for (int32_t i = 0; i < n; ++i) {
            text_ += hex[chunk[i] >> 4];
            text_ += hex[chunk[i] & 15];
          }
          done += n;
        }
        text_ += '}';
        break;
      }
      case vaSet: {
        reader_.ReadValue();
        text_ += '[';
        bool first = true;
        // The elements are plain strings with no type bytes; an empty one ends the set.
        for (AnsiString element; !(element = reader_.ReadStr()).empty(); first = false)
          text_ += (first ? "" : ", ") + ident(element, false);
        text_ += ']';
        break;
      }
      case vaCollection: {
        reader_.ReadValue();
        text_ += '<';
        while (!reader_.EndOfList()) {
          text_ += kEol + inner + "item";
          const TValueType next = reader_.NextValue();
          // An item may carry an integer before its property list; it is shown in brackets, as in
          // "item [3]".
          if (next == vaInt8 || next == vaInt16 || next == vaInt32)
            text_ += " [" + IntToStr(reader_.ReadInteger()) + "]";
          text_ += kEol;
          reader_.ReadListBegin();
          while (!reader_.EndOfList()) property(indent + 4);
          reader_.ReadListEnd();
          text_ += inner + "end";
        }
        reader_.ReadListEnd();
        text_ += '>';
        break;
      }
      default:
        throw EReadError(SInvalidImage);
    }
  }

  TStream* input_;
  TStream* output_;
  TReader reader_;
  AnsiString text_;
  int depth_ = 0;
};

// ---- text to binary ----

enum class Tok { End, Symbol, Ident, String, Integer, Float };

struct Token {
  Tok kind = Tok::End;
  char symbol = 0;
  AnsiString text;         // identifier; float digits
  std::u16string units;    // string: the characters (bytes widened, or UTF-16 units)
  bool wide = false;       // string: a #n above 255, or w'...'
  bool utf8 = false;       // string: u'...'
  int64_t integer = 0;
  char suffix = 0;         // float: 0, 's', 'c' or 'd'
};

// Parser and scanner in one. token_ is the current token and pos_ the first character after it;
// next() overwrites token_, so whatever is still needed from it must be copied first. Parsing
// methods are entered on their first token and leave token_ on the one after their last.
class TextToBinary {
 public:
  TextToBinary(AnsiString text, TStream* output) : text_(std::move(text)), writer_(output, 4096) {}

  size_t Run() {
    next();
    writer_.WriteSignature();
    object();
    writer_.FlushBuffer();
    // By now object() has moved past the closing "end", so this is the offset of the token that
    // follows it, or the text's length if only blanks remain.
    return token_start_;
  }

 private:
  [[noreturn]] void error(const AnsiString& message) const { throw EParserError(SParseError, {message, line_}); }

  void skip_blanks() {
    // The cast matters where char is signed: UTF-8 bytes would be negative there and pass for
    // blanks.
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  // Quoted runs and #n joined into one literal: bytes, or UTF-16 units when
  // the literal is wide (quoted runs then hold UTF-8 text). In bytes, #128 to
  // #255 are Windows-1252 characters, written as UTF-8; in a wide literal
  // every #n is a code point.
  void scan_string(Token& t) {
    // Whether the literal is wide is known only at its end, so the byte form and the UTF-16 form
    // are built side by side and one is dropped.
    AnsiString bytes;
    std::u16string units;
    AnsiString run;
    bool any_wide = false;
    // Quoted bytes are decoded a run at a time, so a multi-byte character is not split. The run
    // must be flushed before a #n unit is added, or the order would change.
    auto flush = [&] {
      if (!run.empty()) units += UTF8Decode(run);
      run.clear();
    };
    while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
      if (text_[pos_] == '\'') {
        for (++pos_;; ++pos_) {
          // A literal cannot span lines; longer text is joined with '+' in string_value.
          if (pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n') error(SInvalidString);
          if (text_[pos_] == '\'') {
            // A quote not followed by another closes the run; a doubled one falls through and adds
            // a single quote.
            if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\'') {
              ++pos_;
              break;
            }
            ++pos_;
          }
          bytes += text_[pos_];
          run += text_[pos_];
        }
      } else {
        ++pos_;
        uint32_t n = 0;
        const size_t start = pos_;
        // Stopping once n passes 0xFFFF keeps n from overflowing however many digits follow; the
        // check below then refuses the value.
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && n <= 0xFFFF)
          n = n * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
        if (pos_ == start || n > 0xFFFF) error(SInvalidString);
        any_wide = any_wide || n > 255;
        // #128 adds the UTF-8 bytes of the euro sign here, while the unit added below stays 128
        // for the wide form.
        if (n >= 128 && n <= 255)
          utf8::append(Windows1252ToUnicode(static_cast<unsigned char>(n)), bytes);
        else
          bytes += static_cast<char>(n & 0xFF);
        flush();
        units += static_cast<char16_t>(n);
      }
    }
    flush();
    t.kind = Tok::String;
    // u'...' promises UTF-8 bytes, which contradicts a #n that would turn the literal wide.
    if (t.utf8 && any_wide) error(SInvalidString);
    if (t.wide || any_wide) {
      t.wide = true;
      t.units = units;
    } else {
      t.text = bytes;
    }
  }

  // Only finds where the number ends; the strict check comes from from_chars. Thus 1.2.3 is taken
  // whole as a float and refused later, when parse_float sees parsing stop before the end.
  void scan_number(Token& t) {
    const size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    bool is_float = false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        is_float = true;
        ++pos_;
        if ((c == 'e' || c == 'E') && pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      } else {
        break;
      }
    }
    t.text = text_.substr(start, pos_ - start);
    // strchr also matches the terminating zero of its list, so a zero byte in the text has to be
    // ruled out separately.
    if (pos_ < text_.size() && std::strchr("sScCdD", text_[pos_]) && text_[pos_] != 0) {
      t.suffix = static_cast<char>(text_[pos_] | 0x20);
      // Setting bit 0x20 lowers the letter. A suffix makes the number a float even without a
      // point, so 5c is a currency value.
      is_float = true;
      ++pos_;
    }
    if (pos_ < text_.size() && ident_char(text_[pos_])) error(SNumberExpected);
    if (is_float) {
      t.kind = Tok::Float;
      return;
    }
    t.kind = Tok::Integer;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    const auto r = std::from_chars(first, last, t.integer);
    // Digits left over or a value beyond int64 is an error, not a truncated result.
    if (r.ptr != last || r.ec != std::errc() || first == last) error(SNumberExpected);
  }

  void next() {
    skip_blanks();
    token_start_ = pos_;
    token_ = Token();
    // The fresh token is already Tok::End, so calling next() again at the end of the text is
    // harmless.
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (ident_start(c)) {
      const size_t start = pos_;
      while (pos_ < text_.size() && (ident_char(text_[pos_]) || text_[pos_] == '.')) ++pos_;
      token_.text = text_.substr(start, pos_ - start);
      // w'...' and u'...' mark wide and UTF-8 strings.
      if (token_.text.size() == 1 && pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
        const char marker = static_cast<char>(token_.text[0] | 0x20);
        if (marker == 'w' || marker == 'u') {
          token_.wide = marker == 'w';
          token_.utf8 = marker == 'u';
          scan_string(token_);
          return;
        }
      }
      // The loop above takes dots freely, so names such as "A..B" or "A." are caught here.
      if (!valid_ident(token_.text, true)) error(SIdentifierExpected);
      token_.kind = Tok::Ident;
    } else if (c == '\'' || c == '#') {
      scan_string(token_);
    } else if ((c >= '0' && c <= '9') || (c == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' &&
                                          text_[pos_ + 1] <= '9')) {
      scan_number(token_);
    } else if (c == '$') {
      const size_t start = ++pos_;
      uint64_t v = 0;
      while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
        // Sixteen hex digits fill 64 bits, so a seventeenth is refused. The bits are kept as they
        // are: $FFFFFFFFFFFFFFFF becomes -1.
        if (pos_ - start >= 16) error(SNumberExpected);
        const char h = text_[pos_++];
        v = v * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      if (pos_ == start) error(SNumberExpected);
      token_.kind = Tok::Integer;
      token_.integer = static_cast<int64_t>(v);
    } else {
      // Any other character becomes a symbol, even one the grammar has no use for; the parser
      // rejects it where it does not fit.
      token_.kind = Tok::Symbol;
      token_.symbol = c;
      ++pos_;
    }
  }

  bool is_symbol(char c) const { return token_.kind == Tok::Symbol && token_.symbol == c; }
  bool is_word(const char* w) const { return token_.kind == Tok::Ident && SameText(token_.text, w); }

  void expect_symbol(char c) {
    if (!is_symbol(c)) error(Format(SCharExpected, {AnsiString(1, c)}));
    next();
  }

  // Dotted names are scanned as one token, so dotted decides here whether "Font.Name" is
  // acceptable in this place.
  AnsiString expect_ident(bool dotted) {
    if (token_.kind != Tok::Ident || !valid_ident(token_.text, dotted)) error(SIdentifierExpected);
    AnsiString s = token_.text;
    next();
    return s;
  }

  int64_t expect_integer() {
    if (token_.kind != Tok::Integer) error(SNumberExpected);
    const int64_t v = token_.integer;
    next();
    return v;
  }

  // In an object's property list these words begin a child object, so a property there cannot bear
  // one of them as its whole name.
  bool at_object_keyword() const { return is_word("object") || is_word("inherited") || is_word("inline"); }

  class Nest {
   public:
    Nest(int& depth, const TextToBinary& owner) : depth_(depth) {
      if (++depth_ > kMaxObjectTextDepth) owner.error(SNestingTooDeep);
    }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    int& depth_;
  };

  // Parses one object with its children and writes it in the order BinaryToText reads it. The
  // prefix goes first in the binary, so the whole header line is parsed before anything is
  // written.
  void object() {
    Nest nest(depth_, *this);
    TFilerFlags flags;
    if (is_word("inherited")) {
      flags << ffInherited;
      next();
      // "inherited inline Name: TClass"; "inherited inline: TClass" names an object "inline".
      if (is_word("inline") && !(pos_ < text_.size() && peek_after_blanks() == ':')) {
        flags << ffInline;
        next();
      }
    } else if (is_word("inline")) {
      flags << ffInline;
      next();
    } else if (is_word("object")) {
      next();
    } else {
      error(Format(SSymbolExpected, {AnsiString("object")}));
    }
    AnsiString name;
    // The first identifier counts as the class until a colon shows it was the object's name:
    // "object TPanel" has no name, "object Panel1: TPanel" has both.
    AnsiString class_name = expect_ident(false);
    if (is_symbol(':')) {
      next();
      name = class_name;
      class_name = expect_ident(false);
    }
    // The class name's length byte opens the object: from 240 on it would
    // read back as a filer-flags prefix.
    if (class_name.size() >= 240) error(SIdentifierExpected);
    int child_pos = -1;
    if (is_symbol('[')) {
      next();
      const int64_t v = expect_integer();
      if (v < INT32_MIN || v > INT32_MAX) error(SNumberExpected);
      child_pos = static_cast<int>(v);
      flags << ffChildPos;
      expect_symbol(']');
    }
    writer_.WritePrefix(flags, child_pos);
    writer_.WriteStr(class_name);
    writer_.WriteStr(name);
    while (!at_object_keyword() && !is_word("end")) property();
    // Closes the property list; the second end marker below closes the children. Both are written
    // even when the lists are empty, as the reading side expects the pair.
    writer_.WriteListEnd();
    while (at_object_keyword()) object();
    writer_.WriteListEnd();
    if (!is_word("end")) error(Format(SSymbolExpected, {AnsiString("end")}));
    next();
  }

  // Looks past the current token without moving pos_ or line_, so the scan can resume as if
  // nothing had happened. Returns 0 at the end of the text.
  char peek_after_blanks() const {
    size_t p = pos_;
    while (p < text_.size() && static_cast<unsigned char>(text_[p]) <= ' ') ++p;
    return p < text_.size() ? text_[p] : 0;
  }

  void property() {
    const AnsiString name = expect_ident(true);
    if (name.size() > 255) error(SIdentifierExpected);
    writer_.WriteStr(name);
    expect_symbol('=');
    value();
  }

  // Writes four bytes, low byte first and with no type byte, the layout read_size takes apart.
  void write_int32(int32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(static_cast<uint32_t>(v) >> 24)};
    writer_.Write(b, 4);
  }

  // The whole text must be a number: from_chars stopping early is an error.
  template <class T>
  T parse_float(const AnsiString& digits) {
    T v{};
    const char* first = digits.data();
    const char* last = first + digits.size();
    const auto r = std::from_chars(first, last, v);
    if (r.ptr != last || first == last) error(SNumberExpected);
    if (r.ec == std::errc::result_out_of_range) {
      // Subnormals: from_chars reports them out of range; read them through
      // the C locale's strtold, which gives the nearest value.
      static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
      const long double wide = strtold_l(digits.c_str(), nullptr, c_locale);
      v = static_cast<T>(wide);
      // A number too large for T ends as infinity and is refused; one too small is kept as the
      // nearest subnormal or zero.
      if (!std::isfinite(v)) error(SNumberExpected);
    }
    return v;
  }

  // Builds the scaled integer from the decimal digits, so no binary rounding occurs: -1.25 gives
  // whole "1" and frac "2500", magnitude 12500 and raw -12500. Only a number with an exponent goes
  // through floating point.
  Currency parse_currency(const AnsiString& digits) {
    const size_t dot = digits.find('.');
    if (digits.find_first_of("eE") != std::string::npos) return Currency(static_cast<double>(parse_float<long double>(digits)));
    const bool negative = !digits.empty() && digits[0] == '-';
    const AnsiString whole = digits.substr(negative ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (negative ? 1 : 0));
    AnsiString frac = dot == std::string::npos ? AnsiString() : digits.substr(dot + 1);
    while (frac.size() > 4 && frac.back() == '0') frac.pop_back();
    // Zeros beyond the fourth decimal have been dropped, so 1.50000 passes while 1.23456, which
    // cannot be held exactly, is refused.
    if (frac.size() > 4 || whole.empty()) error(SNumberExpected);
    frac.append(4 - frac.size(), '0');
    uint64_t magnitude = 0;
    for (char c : whole + frac) {
      // Tested before multiplying, so that magnitude * 10 plus a digit still fits in 64 bits.
      if (c < '0' || c > '9' || magnitude > (UINT64_MAX - 9) / 10) error(SNumberExpected);
      magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    }
    // The negative side reaches one step further, to 2^63; the unsigned negation below turns that
    // into the lowest int64.
    if (magnitude > (negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX))) error(SNumberExpected);
    return Currency::FromRaw(negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude));
  }

  // 'one' + 'two' continues a literal over lines. Each piece means what it
  // means alone; the joined text is wide when a piece is, else UTF-8 when a
  // piece is, else bytes.
  void string_value() {
    std::vector<Token> pieces{token_};
    next();
    while (is_symbol('+')) {
      next();
      if (token_.kind != Tok::String) error(SStringExpected);
      pieces.push_back(token_);
      next();
    }
    Token t;
    // A later piece can make the whole text wide, so the kinds are settled before any piece is
    // joined.
    for (const Token& piece : pieces) {
      t.wide = t.wide || piece.wide;
      t.utf8 = t.utf8 || piece.utf8;
    }
    // Narrow pieces are decoded from UTF-8 when joined to wide ones. So #128 + #937 starts with
    // the euro sign, U+20AC, whereas the single literal #128#937 starts with unit 128.
    for (const Token& piece : pieces) {
      if (!t.wide)
        t.text += piece.text;
      else
        t.units += piece.wide ? piece.units : UTF8Decode(piece.text);
    }
    if (t.wide) {
      writer_.WriteValue(vaWString);
      if (t.units.size() > static_cast<size_t>(INT32_MAX)) error(SInvalidString);
      // The length counts UTF-16 units, not bytes: w'abc' writes 3 and then six bytes, the low
      // byte of each unit first.
      write_int32(static_cast<int32_t>(t.units.size()));
      for (char16_t u : t.units) {
        const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
        writer_.Write(b, 2);
      }
    } else if (t.utf8) {
      writer_.WriteUTF8String(t.text);
    } else {
      writer_.WriteString(t.text);
    }
  }

  void value() {
    Nest nest(depth_, *this);
    switch (token_.kind) {
      case Tok::Integer:
        writer_.WriteInteger(token_.integer);
        next();
        return;
      case Tok::Float: {
        // next() replaces token_, so the digits and the suffix are copied before it is called.
        const AnsiString digits = token_.text;
        const char suffix = token_.suffix;
        next();
        if (suffix == 's') {
          writer_.WriteSingle(parse_float<float>(digits));
        } else if (suffix == 'c') {
          writer_.WriteCurrency(parse_currency(digits));
        } else if (suffix == 'd') {
          writer_.WriteDate(TDateTime(parse_float<double>(digits)));
        } else {
          uint8_t bytes[10];
          LongDoubleToExtended(parse_float<long double>(digits), bytes);
          writer_.WriteValue(vaExtended);
          writer_.Write(bytes, 10);
        }
        return;
      }
      case Tok::String:
        string_value();
        return;
      case Tok::Ident:
        if (token_.text.size() > 255) error(SIdentifierExpected);
        writer_.WriteIdent(token_.text);
        next();
        return;
      case Tok::End:
        error(SInvalidText);
      case Tok::Symbol:
        break;
    }
    switch (token_.symbol) {
      case '[':
        next();
        writer_.WriteValue(vaSet);
        while (!is_symbol(']')) {
          writer_.WriteStr(expect_ident(false));
          if (!is_symbol(']')) expect_symbol(',');
        }
        // The empty string ends the set, matching the loop that reads it back.
        writer_.WriteStr(AnsiString());
        next();
        return;
      case '(':
        next();
        // Elements are separated by blanks alone. If the closing parenthesis is missing, value()
        // meets the end of the text and reports it, so the loop below still ends.
        writer_.WriteListBegin();
        while (!is_symbol(')')) value();
        writer_.WriteListEnd();
        next();
        return;
      case '{': {
        // Hex digits up to '}', read straight from the text.
        AnsiString bytes;
        // Holds the first digit of a byte until the second arrives; -1 means none is waiting. 4F
        // gives 4 * 16 + 15 = 79. The scanner is bypassed because it would take digits such as 1E5
        // for a float.
        int high = -1;
        for (;; ++pos_) {
          if (pos_ >= text_.size()) error(SInvalidBinary);
          const char c = text_[pos_];
          if (c == '}') break;
          if (c == '\n') ++line_;
          // Blanks are skipped anywhere, even between the two digits of one byte.
          if (static_cast<unsigned char>(c) <= ' ') continue;
          if (!std::isxdigit(static_cast<unsigned char>(c))) error(SInvalidBinary);
          const int nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
          if (high < 0) {
            high = nibble;
          } else {
            bytes += static_cast<char>(high * 16 + nibble);
            high = -1;
          }
        }
        // A digit is left without its partner, so the number of digits was odd.
        if (high >= 0) error(SInvalidBinary);
        // Step over the closing brace by hand, as it was not scanned as a token; next() then
        // resumes behind it.
        ++pos_;
        writer_.WriteValue(vaBinary);
        write_int32(static_cast<int32_t>(bytes.size()));
        writer_.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        next();
        return;
      }
      case '<':
        next();
        writer_.WriteValue(vaCollection);
        while (!is_symbol('>')) {
          if (!is_word("item")) error(Format(SSymbolExpected, {AnsiString("item")}));
          next();
          // The bracketed number is optional and is written ahead of the item's list, where the
          // reading side looks for it.
          if (is_symbol('[')) {
            next();
            writer_.WriteInteger(expect_integer());
            expect_symbol(']');
          }
          writer_.WriteListBegin();
          while (!is_word("end")) property();
          writer_.WriteListEnd();
          next();
        }
        writer_.WriteListEnd();
        next();
        return;
      default:
        error(SInvalidText);
    }
  }

  AnsiString text_;
  size_t pos_ = 0;
  size_t token_start_ = 0;
  int line_ = 1;
  int depth_ = 0;
  Token token_;
  TWriter writer_;
};

}  // namespace

// Judges by the first 300 bytes at most and puts the stream back where it was, so the caller can
// go on to convert it from the same place.
TStreamOriginalFormat TestStreamFormat(TStream* stream) {
  const int64_t start = stream->Position();
  uint8_t head[300] = {};
  const int32_t got = stream->Read(head, sizeof head);
  stream->SetPosition(start);
  const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
  if (n >= 4 && std::memcmp(head, FilerSignature, 4) == 0) return sofBinary;
  if (n >= 3 && head[0] == 0xFF && head[1] == 10 && head[2] == 0) {
    size_t p = 3;
    while (p < n && head[p] != 0) ++p;
    // Step over the zero that ends the name and the six bytes behind it. With a two-letter name
    // the zero is at offset 5 and the signature is expected at 12. If that lies beyond the bytes
    // read, the format counts as unknown.
    p += 1 + 2 + 4;
    if (p + 4 <= n && std::memcmp(head + p, FilerSignature, 4) == 0) return sofBinary;
    return sofUnknown;
  }
  size_t p = n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
  while (p < n && head[p] <= ' ') ++p;
  for (const char* word : {"object", "inherited", "inline"}) {
    const size_t len = std::strlen(word);
    // The keyword must be followed by a blank within the bytes read, so "objects" does not count,
    // nor does a stream that ends right after the word.
    if (p + len < n && strncasecmp(reinterpret_cast<const char*>(head + p), word, len) == 0 && head[p + len] <= ' ')
      return sofText;
  }
  return sofUnknown;
}

void ObjectBinaryToText(TStream* input, TStream* output) { BinaryToText(input, output).Run(); }

// Reads everything from the current position to the end, converts one object and then moves the
// input back to the token after it. Several objects in a row can thus be converted by repeated
// calls. If parsing throws, the input is not moved back.
void ObjectTextToBinary(TStream* input, TStream* output) {
  const int64_t start = input->Position();
  const int64_t size = input->Size() - start;
  // Negative when the position lies past the end of the stream.
  if (size < 0) throw EReadError(SReadError);
  AnsiString text(static_cast<size_t>(size), '\0');
  input->ReadBuffer(text.data(), size);
  const size_t end = TextToBinary(std::move(text), output).Run();
  input->SetPosition(start + static_cast<int64_t>(end));
}
