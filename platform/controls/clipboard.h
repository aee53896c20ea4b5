// TClipboard: the clipboard that WM_CUT, WM_COPY and WM_PASTE go through.
// Headless: it holds text for this process only (CF_TEXT), nothing is
// shared with other programs. Clipboard() is the process's one clipboard,
// made on first use. Main thread only.
#pragma once

#include "platform/classes/persistent.h"

inline constexpr unsigned CF_TEXT = 1;

class TClipboard : public TPersistent {
  ZERVA_CLASS(TClipboard, TPersistent)

  TClipboard() = default;

  // Open/Close nest; they only count, as nothing else can hold it.
  void Open() { ++open_count_; }
  void Close() {
    if (open_count_ > 0) --open_count_;
  }
  void Clear();
  bool HasFormat(unsigned format) const { return format == CF_TEXT && has_text_; }
  // Empty when the clipboard holds no text.
  const AnsiString& AsText() const { return text_; }
  void SetAsText(const AnsiString& text);
  // Copies up to size - 1 characters and a terminating NUL; answers the
  // characters copied.
  int GetTextBuf(char* buffer, int size) const;
  void SetTextBuf(const char* text) { SetAsText(text ? AnsiString(text) : AnsiString()); }

 private:
  AnsiString text_;
  bool has_text_ = false;
  int open_count_ = 0;
};

TClipboard* Clipboard();
