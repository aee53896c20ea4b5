// TRichDocument: the content of a rich edit: text with a character format
// per character and a paragraph format per paragraph.
//
// The text is UTF-8; paragraphs are separated by '\r' (one position each),
// a line break inside a paragraph is '\v'. Positions count bytes. Formats
// are kept in a small table that characters index, so a long text with few
// formats stays compact. Plain value type: copying makes a snapshot (undo).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/controls/control_enums.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/rtl/ansi_string.h"

struct TRichCharFormat {
  AnsiString Face = "MS Sans Serif";
  int HeightTwips = 160;  // 8 pt
  TColor Color = clWindowText;
  uint8_t Charset = 1;
  TFontStyles Style;

  bool operator==(const TRichCharFormat& other) const = default;
  int Size() const { return HeightTwips / 20; }
};

struct TRichParaFormat {
  TAlignment Alignment = taLeftJustify;
  int FirstIndentTwips = 0;  // of the first line, relative to LeftIndent
  int LeftIndentTwips = 0;
  int RightIndentTwips = 0;
  bool Bullet = false;

  bool operator==(const TRichParaFormat& other) const = default;
};

class TRichDocument {
 public:
  TRichDocument();

  const AnsiString& Text() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  int ParagraphCount() const { return static_cast<int>(paras_.size()); }
  // The paragraph holding position pos (the last one at the end).
  int ParagraphAt(int pos) const;
  // [start, end) of a paragraph's text, without its '\r'.
  void ParagraphRange(int index, int& start, int& end) const;
  const TRichParaFormat& Paragraph(int index) const { return paras_[static_cast<size_t>(index)]; }
  const TRichCharFormat& CharFormat(int pos) const;
  // The format typed text takes at pos (that of the character before it).
  const TRichCharFormat& InsertFormat(int pos) const;
  const TRichCharFormat& DefaultFormat() const { return default_; }
  void SetDefaultFormat(const TRichCharFormat& format) { default_ = format; }

  // Replaces [start, start + length) with text in format; positions are
  // clamped. New paragraphs take the format of the one they split.
  void Replace(int start, int length, const AnsiString& text, const TRichCharFormat& format);
  // Appends one paragraph's worth of text (no '\r') in format and, with
  // end_paragraph, closes the paragraph with para.
  void Append(const AnsiString& text, const TRichCharFormat& format);
  void EndParagraph(const TRichParaFormat& para);
  void SetParagraphFormat(int index, const TRichParaFormat& para) { paras_[static_cast<size_t>(index)] = para; }
  // Applies apply to the format of every character in [start, end).
  template <class F>
  void ChangeCharFormat(int start, int end, F apply);
  void Clear();
  // The text with "\r\n" between paragraphs and "\r\n" for line breaks.
  AnsiString PlainText() const;
  // Runs of equal format within [start, end): calls f(run_start, run_end, format).
  template <class F>
  void ForEachRun(int start, int end, F f) const;

  // Same text, paragraph formats and character formats (paragraph marks aside).
  bool operator==(const TRichDocument& other) const;

 private:
  uint16_t format_index(const TRichCharFormat& format);
  void compact_formats();
  // The start of every paragraph, made again after a change of the text.
  const std::vector<int>& starts() const;

  AnsiString text_;
  std::vector<uint16_t> char_formats_;   // one per byte of text_
  std::vector<TRichCharFormat> formats_;  // the table they index
  std::vector<TRichParaFormat> paras_;    // one per paragraph (count of '\r' + 1)
  TRichCharFormat default_;
  mutable std::vector<int> starts_;
  mutable bool starts_valid_ = false;
};

template <class F>
void TRichDocument::ChangeCharFormat(int start, int end, F apply) {
  start = std::max(0, start);
  end = std::min(end, Length());
  for (int i = start; i < end; ++i) {
    TRichCharFormat f = formats_[char_formats_[static_cast<size_t>(i)]];
    apply(f);
    char_formats_[static_cast<size_t>(i)] = format_index(f);
  }
  compact_formats();
}

template <class F>
void TRichDocument::ForEachRun(int start, int end, F f) const {
  int i = std::max(0, start);
  end = std::min(end, Length());
  while (i < end) {
    int j = i + 1;
    const uint16_t fi = char_formats_[static_cast<size_t>(i)];
    while (j < end && char_formats_[static_cast<size_t>(j)] == fi) ++j;
    f(i, j, formats_[fi]);
    i = j;
  }
}
