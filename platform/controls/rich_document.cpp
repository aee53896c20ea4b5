#include "platform/controls/rich_document.h"

#include <algorithm>
#include <limits>

TRichDocument::TRichDocument() : paras_(1) { formats_.push_back(default_); }

const std::vector<int>& TRichDocument::starts() const {
  if (!starts_valid_) {
    starts_.assign(1, 0);
    for (size_t i = 0; i < text_.size(); ++i)
      if (text_[i] == '\r') starts_.push_back(static_cast<int>(i) + 1);
    starts_valid_ = true;
  }
  return starts_;
}

int TRichDocument::ParagraphAt(int pos) const {
  pos = std::clamp(pos, 0, Length());
  const std::vector<int>& s = starts();
  return static_cast<int>(std::upper_bound(s.begin(), s.end(), pos) - s.begin()) - 1;
}

void TRichDocument::ParagraphRange(int index, int& start, int& end) const {
  const std::vector<int>& s = starts();
  if (index < 0 || index >= static_cast<int>(s.size())) {
    start = end = Length();
    return;
  }
  start = s[static_cast<size_t>(index)];
  end = index + 1 < static_cast<int>(s.size()) ? s[static_cast<size_t>(index) + 1] - 1 : Length();
}

const TRichCharFormat& TRichDocument::CharFormat(int pos) const {
  if (pos < 0 || pos >= Length()) return default_;
  return formats_[char_formats_[static_cast<size_t>(pos)]];
}

const TRichCharFormat& TRichDocument::InsertFormat(int pos) const {
  if (Length() == 0) return default_;
  return CharFormat(std::clamp(pos - 1, 0, Length() - 1));
}

uint16_t TRichDocument::format_index(const TRichCharFormat& format) {
  for (size_t i = 0; i < formats_.size(); ++i)
    if (formats_[i] == format) return static_cast<uint16_t>(i);
  if (formats_.size() >= std::numeric_limits<uint16_t>::max()) compact_formats();
  if (formats_.size() >= std::numeric_limits<uint16_t>::max()) return 0;  // table full: the first format
  formats_.push_back(format);
  return static_cast<uint16_t>(formats_.size() - 1);
}

void TRichDocument::compact_formats() {
  std::vector<int> used(formats_.size(), -1);
  std::vector<TRichCharFormat> kept;
  for (uint16_t& fi : char_formats_) {
    if (used[fi] < 0) {
      used[fi] = static_cast<int>(kept.size());
      kept.push_back(formats_[fi]);
    }
    fi = static_cast<uint16_t>(used[fi]);
  }
  if (kept.empty()) kept.push_back(default_);
  formats_ = std::move(kept);
}

void TRichDocument::Replace(int start, int length, const AnsiString& text, const TRichCharFormat& format) {
  start = std::clamp(start, 0, Length());
  length = std::clamp(length, 0, Length() - start);
  const int para = ParagraphAt(start);
  const int removed_paras = static_cast<int>(std::count(text_.begin() + start, text_.begin() + start + length, '\r'));
  const int added_paras = static_cast<int>(std::count(text.begin(), text.end(), '\r'));
  const TRichParaFormat split = paras_[static_cast<size_t>(para)];
  paras_.erase(paras_.begin() + para + 1, paras_.begin() + para + 1 + removed_paras);
  paras_.insert(paras_.begin() + para + 1, static_cast<size_t>(added_paras), split);
  const uint16_t fi = format_index(format);
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(length), text);
  starts_valid_ = false;
  char_formats_.erase(char_formats_.begin() + start, char_formats_.begin() + start + length);
  char_formats_.insert(char_formats_.begin() + start, text.size(), fi);
  compact_formats();
}

void TRichDocument::Append(const AnsiString& text, const TRichCharFormat& format) {
  const uint16_t fi = format_index(format);
  const size_t at = text_.size();
  text_ += text;
  // Paragraph breaks come only from EndParagraph: keep one format per paragraph.
  std::replace(text_.begin() + static_cast<std::ptrdiff_t>(at), text_.end(), '\r', ' ');
  starts_valid_ = false;
  char_formats_.insert(char_formats_.end(), text.size(), fi);
}

void TRichDocument::EndParagraph(const TRichParaFormat& para) {
  paras_.back() = para;
  const uint16_t fi = char_formats_.empty() ? format_index(default_) : char_formats_.back();
  text_ += '\r';
  starts_valid_ = false;
  char_formats_.push_back(fi);
  paras_.push_back(para);
}

void TRichDocument::Clear() {
  text_.clear();
  starts_valid_ = false;
  char_formats_.clear();
  formats_.assign(1, default_);
  paras_.assign(1, TRichParaFormat());
}

AnsiString TRichDocument::PlainText() const {
  AnsiString out;
  out.reserve(text_.size() + paras_.size());
  for (char c : text_) {
    if (c == '\r' || c == '\v')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

bool TRichDocument::operator==(const TRichDocument& other) const {
  if (text_ != other.text_ || paras_ != other.paras_) return false;
  // Paragraph marks show nothing, so their formats do not count.
  for (int i = 0; i < Length(); ++i)
    if (text_[static_cast<size_t>(i)] != '\r' && !(CharFormat(i) == other.CharFormat(i))) return false;
  return true;
}
