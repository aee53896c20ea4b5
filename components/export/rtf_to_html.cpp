/*
 * Turns RTF into HTML by keeping due tags as state and writing them late. run walks the bytes and
 * passes control sequences to ControlWord and text to EmitChar. ControlWord mostly records what is
 * wanted (paragraph tag, font, size, colour, styles), and EmitChar has PendingTags write what is
 * due before the character itself. Where a later word could overwrite a due tag, ControlWord calls
 * EmitChar(0) to write it at once. Font and colour tables must precede the text that uses them, as
 * FontTag looks their entries up while writing.
 */
#include "components/export/rtf_to_html.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/exception.h"
#include "support/pvarn/utf8.h"

namespace {

// Due paragraph tags.
enum : int {
  kParaNone = -1,
  kParaStart = 0,
  kListStart = 1,
  kListItem = 2,
  kListItemEnd = 3,
  kListEnd = 4,
  kLineBreak = 5,
};

// A character style switch.
enum : int { kOff = 0, kOpenDue = 1, kOpen = 2, kCloseDue = 3 };

constexpr size_t kMaxFontName = 63;
constexpr size_t kMaxColorText = 10;

[[noreturn]] void RtfError(const char* what) {
  throw Exception(AnsiString("Error processing rtf: ") + what);
}

// Characters of the Windows-1252 range 0x80-0x9F, for bytes given by "\'"
// escapes (the rest of the upper half is Latin-1).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

AnsiString attribute_escape(const AnsiString& text) {
  AnsiString out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class Converter {
 public:
  // Keeps a reference, so rtf must outlive the converter; run moves the result out, so each text
  // needs its own converter.
  explicit Converter(const AnsiString& rtf) : text_(rtf), n_(rtf.size()) {}

  AnsiString run() {
    ResetState();
    size_t i = 0;
    while (i < n_) {
      if (depth_ < 0) RtfError("StackUnderflow");
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c < 0x20) {
        ++i;
      } else if (c == '\\') {
        i = ControlWord(i);
      } else if (c == '{') {
        ++depth_;
        ++i;
      } else if (c == '}') {
        --depth_;
        // The table ends with its own brace, not with those of its entries: in
        // "{\rtf1{\fonttbl{\f0 Arial;}}" the table is at depth 2, the entry's brace leads back to
        // 2, and the next one to 1, which clears the flag.
        if (table_depth_ > depth_) {
          in_font_table_ = false;
          table_depth_ = 0;
        }
        ++i;
      } else {
        EmitChar(c);
        ++i;
      }
    }
    // The check in the loop runs before each byte, so a surplus brace as the last byte is caught
    // here.
    if (depth_ < 0) RtfError("StackUnderflow");
    if (depth_ > 0) RtfError("UnmatchedBrace");
    return std::move(out_);
  }

 private:
  void ResetState() {
    alignment_ = 0;
    para_emitted_ = false;
    para_ = kParaNone;
    // \deff has its effect here: \deflang calls ResetState again, which makes the font it named
    // current without asking for a FONT tag.
    font_ = default_font_;
    size_ = 3;
    color_ = 0;
    bold_ = italic_ = underline_ = kOff;
    style_emitted_ = false;
    in_font_table_ = false;
  }

  // From pos, counting "{" up and "}" down, to the end or where the count
  // falls below 0. whole: the offset of that stop; otherwise the offset just
  // after the last complete group, 0 when there is none.
  size_t GroupEnd(size_t pos, bool whole) const {
    int count = 0;
    size_t last_complete = 0;
    size_t k = pos;
    for (; k < n_; ++k) {
      if (text_[k] == '{') {
        ++count;
      } else if (text_[k] == '}') {
        if (--count < 0) break;
        if (count == 0) last_complete = k + 1 - pos;
      }
    }
    if (k > n_) k = n_;
    return whole ? k - pos : last_complete;
  }

  size_t CountDelimiters(size_t pos) const {
    size_t k = pos;
    while (k < n_ && (text_[k] == ' ' || text_[k] == ';')) ++k;
    return k - pos;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  }

  static bool ends_word(unsigned char c) {
    return c < 0x20 || c == ' ' || (c >= '0' && c <= '9') || c == ';' || c == '\\' || c == '{' ||
           c == '}';
  }

  // The parameter as a number, or def when it is empty or no number.
  static int numeric(std::string_view parameter, int def) {
    if (parameter.empty()) return def;
    int64_t value = 0;
    for (const char c : parameter) {
      if (c < '0' || c > '9') return def;
      value = value * 10 + (c - '0');
      if (value > INT32_MAX) return def;
    }
    return static_cast<int>(value);
  }

  static AnsiString hex2(int n) {
    static const char digits[] = "0123456789ABCDEF";
    AnsiString out;
    for (uint32_t v = static_cast<uint32_t>(n); v != 0; v >>= 4)
      out.insert(out.begin(), digits[v & 15]);
    while (out.size() < 2) out.insert(out.begin(), '0');
    return out;
  }

  void AddFont(int number, const AnsiString& name) {
    if (!name.empty()) fonts_[number] = name;
  }
  AnsiString FontName(int number) const {
    const auto it = fonts_.find(number);
    return it == fonts_.end() ? AnsiString() : it->second;
  }
  AnsiString ColorName(int index) const {
    return index >= 0 && static_cast<size_t>(index) < colors_.size() ? colors_[index]
                                                                     : AnsiString();
  }

  // With closing set, ends a tag already written and leaves a style that is merely due untouched,
  // since nothing of it is in the output yet. Without it, carries out the due change: kOpenDue
  // writes "<B>" and becomes kOpen, kCloseDue writes "</B>" and becomes kOff.
  static void StyleTag(int& state, char letter, bool closing, AnsiString& out) {
    if (closing) {
      if (state == kOpen || state == kCloseDue) {
        out += "</";
        out += letter;
        out += '>';
        state = kOff;
      }
      return;
    }
    if (state == kOpenDue || state == kOpen) {
      out += '<';
      out += letter;
      out += '>';
      state = kOpen;
    } else if (state == kCloseDue) {
      out += "</";
      out += letter;
      out += '>';
      state = kOff;
    }
  }
  void StyleTags(bool closing) {
    StyleTag(bold_, 'B', closing, out_);
    StyleTag(italic_, 'I', closing, out_);
    StyleTag(underline_, 'U', closing, out_);
  }

  void ParagraphTags() {
    if (para_emitted_) return;
    int s = para_;
    if ((s == kListStart || s == kListItem) && alignment_ != 0)
      out_ += alignment_ == 1 ? "<DIV ALIGN=RIGHT>" : "<DIV ALIGN=CENTER>";
    switch (s) {
      case kParaStart:
        out_ += "\r\n<P ";
        if (alignment_ == 1) out_ += "ALIGN=RIGHT ";
        if (alignment_ == 2) out_ += "ALIGN=CENTER ";
        out_ += "style=\"margin: 0\">";
        alignment_ = 0;
        s = kParaNone;
        break;
      case kListStart:
        out_ += "\r\n<UL>";
        break;
      case kListItem:
        out_ += "\r\n<LI>";
        break;
      case kListItemEnd:
        out_ += "</LI>";
        break;
      case kListEnd:
        out_ += "\r\n</UL>";
        if (alignment_ == 0) out_ += "<BR>";
        break;
      case kLineBreak:
        out_ += "<BR>\r\n\u00A0 \u00A0 \u00A0";
        break;
      default:
        break;
    }
    // These two are finished once written. The other list states stay in para_ after their tag, so
    // that a later \par or \pard can tell that a list is in progress.
    if (s == kListEnd || s == kLineBreak) {
      s = kParaNone;
      if (alignment_ != 0) {
        out_ += "</DIV>\r\n";
        alignment_ = 0;
      }
    }
    para_ = s;
    para_emitted_ = true;
  }

  // Face, colour and size share one tag, so "\f1\fs28\cf2" before a character writes a single FONT
  // with the latest of each. Style tags follow it, inside the font.
  void FontTag() {
    if (style_emitted_) return;
    if (font_pending_) {
      out_ += "<FONT ";
      const AnsiString face = FontName(font_);
      if (!face.empty()) out_ += "FACE=\"" + attribute_escape(face) + "\" ";
      const AnsiString color = ColorName(color_);
      if (!color.empty()) out_ += "COLOR=\"" + attribute_escape(color) + "\" ";
      out_ += "SIZE=\"" + IntToStr(size_) + "\">";
      font_pending_ = false;
    }
    StyleTags(false);
    style_emitted_ = true;
  }

  // Styles with a written tag are ended ahead of a due paragraph tag, which they would otherwise
  // reach across. The font comes after the paragraph because the FONT tag belongs inside it.
  void PendingTags() {
    const bool due = !para_emitted_ && para_ >= 0;
    if (due) StyleTags(true);
    ParagraphTags();
    if (due) StyleTags(false);
    FontTag();
  }

  // c is a byte of the text, or a character code from an escape (0 writes
  // only the due tags).
  void EmitChar(unsigned c, bool escaped = false) {
    PendingTags();
    switch (c) {
      case 0:
        break;
      case 9:
        out_ += "&#9;";
        break;
      case '&':
        out_ += "&amp;";
        break;
      case '<':
        out_ += "&lt;";
        break;
      case '>':
        out_ += "&gt;";
        break;
      default:
        // Example: "\'e9" arrives as 0xE9, the same code in Latin-1, and is written as the UTF-8
        // bytes C3 A9. An unescaped byte is copied as it stands, which keeps UTF-8 sequences in
        // the text whole.
        if (escaped && c >= 0x80) {
          // "\'xx" names a byte of the document's single-byte code page.
          const char32_t u = c < 0xA0 ? kWindows1252High[c - 0x80] : static_cast<char32_t>(c);
          std::string s;
          utf8::append(u, s);
          out_ += s;
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }

  // A "\f" word inside the font table: reads the entry's name from pos (just
  // after the parameter); returns where to continue.
  size_t FontEntry(size_t pos, int number) {
    size_t k = pos;
    while (k < n_ && text_[k] != ' ' && text_[k] != '{' && text_[k] != '}') ++k;
    // Skips groups nested in the entry: in "{\f0\fnil{\*\fname Arial;}Arial;}" the scan stops at
    // the inner "{", and this moves past its "}" to the plain name.
    k += GroupEnd(k, false);
    AnsiString name;
    while (k < n_ && text_[k] != ';') {
      if (name.size() < kMaxFontName) name += text_[k];
      ++k;
    }
    AddFont(number, name);
    return k + GroupEnd(k, true);
  }

  // The sequence at text_[i] == '\'; returns the index to continue at.
  size_t ControlWord(size_t i) {
    if (i + 1 >= n_) return n_;
    const char next = text_[i + 1];
    if (next == '\'') {
      const int hi = i + 2 < n_ ? HexDigit(text_[i + 2]) : 0;
      const int lo = i + 3 < n_ ? HexDigit(text_[i + 3]) : 0;
      EmitChar(static_cast<unsigned>((16 * hi + lo) & 0xFF), true);
      return std::min(i + 4, n_);
    }
    // Marks a destination a reader may ignore; its group is skipped up to the closing brace, which
    // run must still see to keep depth_ right.
    if (next == '*') return i + 2 + GroupEnd(i + 2, true);
    if (next == '\\' || next == '{' || next == '}') {
      EmitChar(static_cast<unsigned char>(next));
      return i + 2;
    }

    // k starts past the backslash, so even an empty word moves on by one byte and run cannot
    // stall. The word keeps its backslash, hence the comparisons below include it.
    size_t k = i + 1;
    while (k < n_ && !ends_word(static_cast<unsigned char>(text_[k]))) ++k;
    const std::string_view word(text_.data() + i, k - i);
    const size_t param_start = k;
    while (k < n_ && ((text_[k] >= '0' && text_[k] <= '9') || (text_[k] >= 'a' && text_[k] <= 'z')))
      ++k;
    const std::string_view param(text_.data() + param_start, k - param_start);
    // FontEntry looks for the space before the name, so it needs the position ahead of the
    // delimiters.
    const size_t after_param = k;
    const size_t delimiters = CountDelimiters(k);
    const size_t next_pos = k + delimiters;

    if (word == "\\par") {
      // The item's end is just noted: a \pntext or \pard that follows replaces it with the next
      // item or the end of the list.
      if (para_ == kListItem) para_ = kListItemEnd;
      para_emitted_ = false;
    } else if (word == "\\line") {
      para_ = kLineBreak;
      para_emitted_ = false;
    } else if (word == "\\f") {
      const int n = numeric(param, 0);
      if (in_font_table_) return FontEntry(after_param, n);
      if (n != font_) {
        font_ = n;
        font_pending_ = true;
        style_emitted_ = false;
      }
    } else if (word == "\\plain") {
      // The end tags are written at once through EmitChar(0), so that the styles are kOff again
      // when a following \b arrives; that word starts a style just from kOff.
      for (int* s : {&bold_, &italic_, &underline_})
        if (*s == kOpen) *s = kCloseDue;
      if (bold_ == kCloseDue || italic_ == kCloseDue || underline_ == kCloseDue || color_ != 0) {
        color_ = 0;
        style_emitted_ = false;
        EmitChar(0);
      }
    } else if (word == "\\fs") {
      // \fs counts half-points: "\fs24" gives 12 points and size 3, "\fs17" gives 8 after the
      // integer division and size 1.
      const int points = numeric(param, 11) / 2;
      const int size = points >= 6 && points <= 8     ? 1
                       : points >= 9 && points <= 10  ? 2
                       : points >= 11 && points <= 12 ? 3
                       : points >= 13 && points <= 14 ? 4
                       : points >= 15 && points <= 16 ? 5
                                                      : 6;
      if (size != size_) {
        size_ = size;
        style_emitted_ = false;
        font_pending_ = true;
      }
    } else if (word == "\\tab") {
      EmitChar(9);
    } else if (word == "\\ul" || word == "\\b" || word == "\\i") {
      style_emitted_ = false;
      int& s = word == "\\ul" ? underline_ : word == "\\b" ? bold_ : italic_;
      if (s == kOff) s = kOpenDue;
    } else if (word == "\\cf") {
      const int n = numeric(param, 0);
      if (n != color_) {
        color_ = n;
        style_emitted_ = false;
        font_pending_ = true;
      }
    } else if (word == "\\qc") {
      // The P tag waits for the first character, so an alignment named after \pard still gets into
      // it.
      alignment_ = 2;
      para_emitted_ = false;
    } else if (word == "\\qr") {
      alignment_ = 1;
      para_emitted_ = false;
    } else if (word == "\\pntext") {
      para_emitted_ = false;
      para_ = kListItem;
      return next_pos + GroupEnd(next_pos, true);
    } else if (word == "\\fi") {
      para_emitted_ = false;
      para_ = kListStart;
      EmitChar(0);
    } else if (word == "\\pard") {
      // A list in progress leaves para_ above 0. Its end has to be written here, by EmitChar(0),
      // because para_ is then set to the start of the new paragraph; the flag is cleared a second
      // time so that this start is due as well.
      if (para_ > 0) para_ = kListEnd;
      para_emitted_ = false;
      EmitChar(0);
      para_emitted_ = false;
      para_ = kParaStart;
    } else if (word == "\\red") {
      // \red starts the text, \green adds to it and \blue completes and stores it, so the three
      // must come in this order: 255, 0 and 10 give "#FF000A".
      color_text_ = ("#" + hex2(numeric(param, 255))).substr(0, kMaxColorText);
    } else if (word == "\\green") {
      color_text_ = (color_text_ + hex2(numeric(param, 255))).substr(0, kMaxColorText);
    } else if (word == "\\blue") {
      color_text_ = (color_text_ + hex2(numeric(param, 255))).substr(0, kMaxColorText);
      colors_.push_back(Trim(color_text_));
    } else if (word == "\\deff") {
      default_font_ = numeric(param, 0);
    } else if (word == "\\fonttbl") {
      in_font_table_ = true;
      table_depth_ = depth_;
    } else if (word == "\\colortbl") {
      table_depth_ = depth_;
      // An empty first entry is the default colour and must take index 0: after "{\colortbl
      // ;\red255\green0\blue0;}" \cf1 finds "#FF0000".
      if (param.empty() && delimiters > 0) colors_.emplace_back();
    } else if (word == "\\deflang") {
      ResetState();
    } else if (word == "\\stylesheet" || word == "\\info") {
      return next_pos + GroupEnd(next_pos, true);
    }
    return next_pos;
  }

  const AnsiString& text_;
  const size_t n_;
  int depth_ = 0;
  AnsiString out_;
  AnsiString color_text_;

  bool in_font_table_ = false;
  int table_depth_ = 0;  // brace depth of the font or colour table, 0 outside
  std::unordered_map<int, AnsiString> fonts_;
  std::vector<AnsiString> colors_;
  int alignment_ = 0;  // 0 none, 1 right, 2 centre
  int para_ = kParaNone;
  bool para_emitted_ = false;
  bool font_pending_ = false;
  int default_font_ = 0;
  int font_ = 0;
  int size_ = 3;
  int color_ = 0;
  int bold_ = kOff;
  int italic_ = kOff;
  int underline_ = kOff;
  bool style_emitted_ = false;
};

}  // namespace

AnsiString RtfToHtml(const AnsiString& rtf) {
  return Converter(rtf).run();
}

// Looks at both ends and counts no braces, so RtfToHtml can still raise an error for a text that
// passes.
bool is_rtf_text(const AnsiString& text) {
  if (text.size() < 7 || text.compare(0, 5, "{\\rtf") != 0) return false;
  size_t i = text.size() - 1;
  while (i > 0 && (text[i] == '\r' || text[i] == '\n')) --i;
  return i > 0 && text[i] == '}';
}
