/*
 * Holds one text in memory with a flag beside it, so a text set to empty still counts as present.
 */
#include "platform/controls/clipboard.h"

#include <algorithm>
#include <cstring>

ZERVA_PUBLISHED(TClipboard)

void TClipboard::Clear() {
  text_.clear();
  has_text_ = false;
}

void TClipboard::SetAsText(const AnsiString& text) {
  text_ = text;
  has_text_ = true;
}

int TClipboard::GetTextBuf(char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  // Leaves room for the NUL: size 4 copies at most 3 characters.
  size_t n = std::min(text_.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text_.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

TClipboard* Clipboard() {
  static TClipboard* clipboard = new TClipboard;
  return clipboard;
}
