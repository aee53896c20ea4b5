/*
 * Converts rich text between a TRichDocument and RTF. When reading, ReadRtf checks the signature
 * and runs a one-pass parser: Run splits the input into braces, control words and characters,
 * control_word changes the state of the current group, and put_char handles characters according
 * to that state's destination. Characters of equal format gather in a pending run, which has to be
 * flushed before a paragraph ends and at the end of the input. When writing, WriteRtf builds the
 * body first, because visiting the runs fills the font and colour tables that come before it in
 * the output.
 */
#include "platform/controls/rtf_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "support/pvarn/utf8.h"

namespace {

// Bounds what the font and colour tables of an input can allocate. A font that was not stored is
// simply not found by a later \f, which then keeps the current face.
constexpr int kMaxTableEntries = 4096;

enum class TDest { Text, FontTable, ColorTable, Skip };

struct TGroupState {
  TRichCharFormat format;
  TRichParaFormat para;
  TDest dest = TDest::Text;
  int uc = 1;
};

struct TFontEntry {
  AnsiString face;
  uint8_t charset = 1;
};

// Good for one Run, since pos_ only moves forward. It keeps references to the input, the base
// format and the document, so all three must outlive it.
class TRtfParser {
 public:
  TRtfParser(const AnsiString& in, const TRichCharFormat& base, TRichDocument& doc)
      : in_(in), base_(base), doc_(doc) {}

  bool Run(AnsiString& error);

 private:
  void flush();
  void put_char(char c);
  void put_code_point(uint32_t cp);
  void control_word(const std::string& word, bool has_param, int param);
  void skip_after_unicode();

  const AnsiString& in_;
  const TRichCharFormat& base_;
  TRichDocument& doc_;
  size_t pos_ = 0;
  // The states of the enclosing groups; the current group's state is in st_, not on the stack.
  std::vector<TGroupState> stack_;
  TGroupState st_;
  AnsiString pending_;
  TRichCharFormat pending_format_;
  std::map<int, TFontEntry> fonts_;
  int font_entry_ = 0;
  AnsiString font_name_;
  std::vector<TColor> colors_;
  // -1 means the component was not given, which tells an empty colour entry from black.
  int red_ = -1, green_ = -1, blue_ = -1;
  uint32_t high_surrogate_ = 0;
  bool ignorable_ = false;  // the group started with \*
};

void TRtfParser::flush() {
  if (pending_.empty()) return;
  doc_.Append(pending_, pending_format_);
  pending_.clear();
}

void TRtfParser::put_char(char c) {
  switch (st_.dest) {
    case TDest::Text:
      // Paragraphs and lines come from \par and \line only; other control bytes are dropped.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\v') return;
      // A format change closes the run, so pending_ has one format throughout and Append is called
      // per run, not per character.
      if (!pending_.empty() && !(pending_format_ == st_.format)) flush();
      pending_format_ = st_.format;
      pending_ += c;
      return;
    case TDest::FontTable:
      if (c == ';') {
        // The name goes to the entry chosen by the last \f. In {\f2\fcharset0 Arial;} the charset
        // has already created entry 2, and the ';' fills in its face.
        if (static_cast<int>(fonts_.size()) < kMaxTableEntries) fonts_[font_entry_].face = font_name_;
        font_name_.clear();
      } else if (font_name_.size() < 256) {
        font_name_ += c;
      }
      return;
    case TDest::ColorTable:
      if (c == ';' && static_cast<int>(colors_.size()) < kMaxTableEntries) {
        // An entry with no components, such as the usual leading ';', is the default colour.
        // Otherwise red is the low byte: \red255\green128\blue0; gives 255 | 128 << 8 = 0x80FF. A
        // component left out counts as 0.
        if (red_ < 0 && green_ < 0 && blue_ < 0)
          colors_.push_back(clDefault);
        else
          colors_.push_back(static_cast<TColor>(std::max(red_, 0) | (std::max(green_, 0) << 8) |
                                                (std::max(blue_, 0) << 16)));
        red_ = green_ = blue_ = -1;
      }
      return;
    case TDest::Skip:
      return;
  }
}

void TRtfParser::put_code_point(uint32_t cp) {
  if (cp >= 0xD800 && cp < 0xDC00) {
    high_surrogate_ = cp;
    return;
  }
  if (cp >= 0xDC00 && cp < 0xE000) {
    if (!high_surrogate_) return;
    cp = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (cp - 0xDC00);
  }
  high_surrogate_ = 0;
  std::string bytes;
  utf8::append(static_cast<char32_t>(cp), bytes);
  for (char c : bytes) put_char(c);
}

void TRtfParser::skip_after_unicode() {
  // Skips the uc replacement characters that follow \uN (a \'hh counts as one).
  for (int n = 0; n < st_.uc && pos_ < in_.size();) {
    const char c = in_[pos_];
    // A brace ends the skipping early and is left unread, so Run still sees it and the group
    // nesting stays right.
    if (c == '{' || c == '}') return;
    if (c == '\\') {
      if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
        // The four bytes of \'hh are one replacement character. The min keeps pos_ inside an input
        // cut off in the middle of them.
        pos_ = std::min(in_.size(), pos_ + 4);
        ++n;
        continue;
      }
      return;
    }
    if (c != '\r' && c != '\n') ++n;
    ++pos_;
  }
}

// Works in two stages: the word may first switch the group's destination, then it is interpreted
// for the destination now in force. Formatting words therefore have no effect inside tables or
// skipped groups, and unknown words in text are ignored.
void TRtfParser::control_word(const std::string& w, bool has_param, int param) {
  // \b and \b1 switch a style on, \b0 switches it off.
  const bool on = !has_param || param != 0;
  if (w == "fonttbl") {
    st_.dest = TDest::FontTable;
  } else if (w == "colortbl") {
    st_.dest = TDest::ColorTable;
  } else if (w == "pn" || w == "pntext" || w == "pnlvlblt") {
    // The bullet belongs to the paragraph, outside the group that names it.
    st_.para.Bullet = true;
    // The closing brace replaces st_ with a state from stack_, so a bullet set only in st_ would
    // be lost there. It then lasts until \pard resets the paragraph format.
    for (TGroupState& outer : stack_) outer.para.Bullet = true;
    st_.dest = TDest::Skip;
  } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" || w == "footer" ||
             w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr" || w == "listtable" ||
             w == "listoverridetable" || w == "fldinst" || w == "themedata" || w == "datastore" ||
             w == "latentstyles" || w == "generator" || w == "xmlnstbl" || w == "rsidtbl" || ignorable_) {
    st_.dest = TDest::Skip;
  }
  // \* applies to the next control word only; left set, it would turn a later word of the group
  // into a skip.
  ignorable_ = false;
  if (st_.dest == TDest::Skip) return;
  if (st_.dest == TDest::FontTable) {
    if (w == "f") font_entry_ = param;
    if (w == "fcharset" && static_cast<int>(fonts_.size()) < kMaxTableEntries)
      fonts_[font_entry_].charset = static_cast<uint8_t>(std::clamp(param, 0, 255));
    return;
  }
  if (st_.dest == TDest::ColorTable) {
    const int v = std::clamp(param, 0, 255);
    if (w == "red") red_ = v;
    if (w == "green") green_ = v;
    if (w == "blue") blue_ = v;
    return;
  }
  TRichCharFormat& f = st_.format;
  auto style = [&](TFontStyle s) { f.Style = on ? f.Style << s : f.Style >> s; };
  if (w == "par") {
    // The pending text belongs to the paragraph being ended, so it must reach the document first.
    flush();
    doc_.EndParagraph(st_.para);
  } else if (w == "line") {
    put_char('\v');
  } else if (w == "tab") {
    put_char('\t');
  } else if (w == "b") {
    style(fsBold);
  } else if (w == "i") {
    style(fsItalic);
  } else if (w == "ul") {
    style(fsUnderline);
  } else if (w == "ulnone") {
    f.Style >> fsUnderline;
  } else if (w == "strike") {
    style(fsStrikeOut);
  } else if (w == "fs") {
    // The parameter is in half-points and a half-point is 10 twips: \fs24 gives 240 twips, 12
    // points. The clamp limits the result to 20..32760.
    f.HeightTwips = std::clamp(has_param ? param : 24, 2, 3276) * 10;
  } else if (w == "f") {
    auto it = fonts_.find(param);
    if (it != fonts_.end()) {
      f.Face = it->second.face;
      f.Charset = it->second.charset;
    }
  } else if (w == "cf") {
    // Index 0, a negative index and one past the table all fall back to the default, which is then
    // replaced by the base colour.
    const TColor c = param > 0 && param < static_cast<int>(colors_.size()) ? colors_[param] : clDefault;
    f.Color = c == clDefault ? base_.Color : c;
  } else if (w == "plain") {
    f = base_;
  } else if (w == "pard") {
    st_.para = TRichParaFormat();
  } else if (w == "ql" || w == "qj") {
    st_.para.Alignment = taLeftJustify;
  } else if (w == "qc") {
    st_.para.Alignment = taCenter;
  } else if (w == "qr") {
    st_.para.Alignment = taRightJustify;
  } else if (w == "fi") {
    st_.para.FirstIndentTwips = std::clamp(param, -1000000, 1000000);
  } else if (w == "li") {
    st_.para.LeftIndentTwips = std::clamp(param, -1000000, 1000000);
  } else if (w == "ri") {
    st_.para.RightIndentTwips = std::clamp(param, -1000000, 1000000);
  } else if (w == "uc") {
    st_.uc = std::clamp(param, 0, 16);
  } else if (w == "u") {
    // RTF writes the 16-bit unit as a signed number: -10179 + 65536 = 55357, which is 0xD83D.
    put_code_point(static_cast<uint32_t>(param < 0 ? param + 65536 : param) & 0xFFFF);
    skip_after_unicode();
  } else if (w == "lquote") {
    put_code_point(0x2018);
  } else if (w == "rquote") {
    put_code_point(0x2019);
  } else if (w == "ldblquote") {
    put_code_point(0x201C);
  } else if (w == "rdblquote") {
    put_code_point(0x201D);
  } else if (w == "bullet") {
    put_code_point(0x2022);
  } else if (w == "endash") {
    put_code_point(0x2013);
  } else if (w == "emdash") {
    put_code_point(0x2014);
  }
}

// Returns false only when groups nest too deeply. Input that stops early leaves the loop normally,
// so the text read so far is still flushed.
bool TRtfParser::Run(AnsiString& error) {
  st_.format = base_;
  pending_format_ = base_;
  const size_t n = in_.size();
  while (pos_ < n) {
    const char c = in_[pos_++];
    if (c == '{') {
      if (static_cast<int>(stack_.size()) >= kMaxRtfDepth) {
        error = "RTF groups are nested too deeply";
        return false;
      }
      stack_.push_back(st_);
      continue;
    }
    if (c == '}') {
      // Stores a font name whose group closes without the ';' that normally ends it.
      if (st_.dest == TDest::FontTable && !font_name_.empty()) {
        if (static_cast<int>(fonts_.size()) < kMaxTableEntries) fonts_[font_entry_].face = font_name_;
        font_name_.clear();
      }
      // Leaves before the state is restored: st_ must still hold the document group's paragraph
      // format, which the last paragraph gets after the loop. Anything behind this brace is
      // ignored.
      if (stack_.size() <= 1) break;  // the end of the document group
      st_ = stack_.back();
      stack_.pop_back();
      ignorable_ = false;
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (c != '\\') {
      put_char(c);
      continue;
    }
    if (pos_ >= n) break;
    const char d = in_[pos_];
    if (std::isalpha(static_cast<unsigned char>(d))) {
      std::string word;
      while (pos_ < n && std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
        // Letters past the 32nd are dropped but still consumed, so they do not turn up as text.
        if (word.size() < 32) word += in_[pos_];
        ++pos_;
      }
      bool negative = false, has_param = false;
      int64_t value = 0;
      // The '-' belongs to the number only if a digit follows; otherwise it stays in the input as
      // text.
      if (pos_ < n && in_[pos_] == '-' && pos_ + 1 < n && std::isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
        negative = true;
        ++pos_;
      }
      while (pos_ < n && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
        has_param = true;
        value = std::min<int64_t>(value * 10 + (in_[pos_] - '0'), int64_t{1} << 40);  // huge numbers saturate
        ++pos_;
      }
      // One space ends a control word and is not text; a second space would be.
      if (pos_ < n && in_[pos_] == ' ') ++pos_;
      value = std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
      control_word(word, has_param, static_cast<int>(value));
      continue;
    }
    ++pos_;
    switch (d) {
      case '\'': {
        int byte = 0;
        int digits = 0;
        while (digits < 2 && pos_ < n && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
          const char h = in_[pos_++];
          byte = byte * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
          ++digits;
        }
        if (digits == 2) {
          // Bytes from 0x80 up become code points, so \'e9 is stored as the two UTF-8 bytes of
          // U+00E9 and not as a lone byte.
          if (st_.dest == TDest::Text && byte >= 0x80)
            put_code_point(static_cast<uint32_t>(byte));
          else
            put_char(static_cast<char>(byte));
        }
        break;
      }
      case '*': ignorable_ = true; break;
      case '\\':
      case '{':
      case '}': put_char(d); break;
      case '~': put_code_point(0xA0); break;
      case '_': put_char('-'); break;
      case '\r':
      case '\n': control_word("par", false, 0); break;
      default: break;
    }
  }
  flush();
  // The last paragraph usually has no \par after it, so its format is set here.
  doc_.SetParagraphFormat(doc_.ParagraphCount() - 1, st_.para);
  return true;
}

// ---- writing

void escape_text(AnsiString& out, const AnsiString& text, int start, int end) {
  // Works on bytes from start up to, but not including, end. The space after \tab and \line ends
  // the control word, so following letters or digits are not read as part of it.
  for (int i = start; i < end;) {
    const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c == '\t') {
      out += "\\tab ";
      ++i;
      continue;
    }
    if (c == '\v') {
      out += "\\line ";
      ++i;
      continue;
    }
    if (c < 0x80) {
      if (c >= 0x20) out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence: Latin-1 as \'hh, the rest as \uN with a '?' fallback.
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    uint32_t cp = 0;
    // A stray continuation byte, or a sequence cut off by end, is not decoded; its bytes are
    // written one at a time as \'hh.
    bool valid = len > 0 && i + len <= end;
    if (valid) {
      // The shift leaves the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F = 3, then 3 <<
      // 6 | 0x29 = 0xE9, written as \'e9.
      cp = c & (0x7F >> len);
      for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[static_cast<size_t>(i + k)]);
        if ((cc & 0xC0) != 0x80) valid = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    char buf[24];
    if (!valid) {
      std::snprintf(buf, sizeof buf, "\\'%02x", c);
      out += buf;
      ++i;
      continue;
    }
    i += len;
    if (cp < 0x100) {
      std::snprintf(buf, sizeof buf, "\\'%02x", cp);
      out += buf;
    } else if (cp < 0x10000) {
      std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<int16_t>(cp)));
      out += buf;
    } else {
      const uint32_t v = cp - 0x10000;
      std::snprintf(buf, sizeof buf, "\\u%d?\\u%d?", static_cast<int>(static_cast<int16_t>(0xD800 + (v >> 10))),
                    static_cast<int>(static_cast<int16_t>(0xDC00 + (v & 0x3FF))));
      out += buf;
    }
  }
}

}  // namespace

bool IsRtf(const AnsiString& data) {
  size_t i = data.find_first_not_of(" \t\r\n");
  return i != AnsiString::npos && data.compare(i, 5, "{\\rtf") == 0;
}

bool ReadRtf(const AnsiString& rtf, const TRichCharFormat& base, TRichDocument& doc, AnsiString& error) {
  if (!IsRtf(rtf)) {
    error = "The text is not RTF";
    return false;
  }
  // Parsing goes into a separate document, so doc keeps its content when the input is refused.
  TRichDocument read;
  read.SetDefaultFormat(base);
  read.Clear();
  TRtfParser parser(rtf, base, read);
  if (!parser.Run(error)) return false;
  doc = std::move(read);
  return true;
}

AnsiString WriteRtf(const TRichDocument& doc, int start, int end) {
  // start is clamped first because it is the lower bound for end; a reversed range becomes empty.
  start = std::clamp(start, 0, doc.Length());
  end = std::clamp(end, start, doc.Length());
  std::vector<TFontEntry> fonts;
  std::vector<TColor> colors;
  auto font_index = [&](const TRichCharFormat& f) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i].face == f.Face && fonts[i].charset == f.Charset) return static_cast<int>(i);
    fonts.push_back({f.Face, f.Charset});
    return static_cast<int>(fonts.size() - 1);
  };
  auto color_index = [&](TColor c) {
    // 0 stands for the document's default colour, the empty first entry of the table, so real
    // colours are numbered from 1.
    if (c == doc.DefaultFormat().Color) return 0;
    const TColor rgb = ColorToRGB(c);
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == rgb) return static_cast<int>(i + 1);
    colors.push_back(rgb);
    return static_cast<int>(colors.size());
  };
  // Makes the default font number 0, which \deff0 and the bullet's \f0 rely on.
  font_index(doc.DefaultFormat());
  AnsiString body;
  const int first = doc.ParagraphAt(start), last = doc.ParagraphAt(end);
  char buf[96];
  for (int p = first; p <= last; ++p) {
    int ps = 0, pe = 0;
    doc.ParagraphRange(p, ps, pe);
    const TRichParaFormat& para = doc.Paragraph(p);
    body += "\\pard";
    if (para.Alignment == taCenter) body += "\\qc";
    if (para.Alignment == taRightJustify) body += "\\qr";
    if (para.FirstIndentTwips) body += "\\fi" + IntToStr(para.FirstIndentTwips);
    if (para.LeftIndentTwips) body += "\\li" + IntToStr(para.LeftIndentTwips);
    if (para.RightIndentTwips) body += "\\ri" + IntToStr(para.RightIndentTwips);
    if (para.Bullet) body += "{\\pntext\\f0\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}";
    doc.ForEachRun(std::max(ps, start), std::min(pe, end), [&](int rs, int re, const TRichCharFormat& f) {
      // \plain clears the styles of the run before, so only the styles that are on need writing.
      std::snprintf(buf, sizeof buf, "\\plain\\f%d\\fs%d\\cf%d", font_index(f), std::max(1, f.HeightTwips / 10),
                    color_index(f.Color));
      body += buf;
      if (f.Style.Contains(fsBold)) body += "\\b";
      if (f.Style.Contains(fsItalic)) body += "\\i";
      if (f.Style.Contains(fsUnderline)) body += "\\ul";
      if (f.Style.Contains(fsStrikeOut)) body += "\\strike";
      body += ' ';
      escape_text(body, doc.Text(), rs, re);
    });
    // No \par after the last paragraph, since reading it back would add an empty one.
    if (p < last) body += "\\par\r\n";
  }
  AnsiString out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i) {
    std::snprintf(buf, sizeof buf, "{\\f%d\\fnil\\fcharset%d ", static_cast<int>(i), fonts[i].charset);
    out += buf;
    escape_text(out, fonts[i].face, 0, fonts[i].face.Length());
    out += ";}";
  }
  out += "}\r\n{\\colortbl ;";
  for (TColor c : colors) {
    std::snprintf(buf, sizeof buf, "\\red%d\\green%d\\blue%d;", static_cast<int>(c & 0xFF),
                  static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    out += buf;
  }
  out += "}\r\n\\viewkind4\\uc1";
  out += body;
  out += "}\r\n";
  return out;
}
