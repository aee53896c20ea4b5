// LocalizedMessages: one decoded language pack, the translations of one
// language for one message directory.
//
// A pack is the base64 text of a gzip-compressed localized-message stream:
// "ML\r\n", a 4-byte language code, a reserved word, the entry count and the
// size of the entry data (32-bit little-endian), then the entries as pairs of
// NUL-terminated key and text. The object owns a copy of the entry data (with
// three zero bytes appended); the catalogue points its rows' texts into it,
// so it must live as long as its language stays loaded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/rtl/ansi_string.h"

class LocalizedMessages {
 public:
  // Decodes a pack. Raises EOLAPLocalizationError 11 for a stream that is not
  // a localized-message stream, 12 for an improbable count or size; errors of
  // the gzip stream (damaged or truncated data) pass as the stream raises them.
  static std::unique_ptr<LocalizedMessages> decode(const char* packed);

  LocalizedMessages(const LocalizedMessages&) = delete;
  LocalizedMessages& operator=(const LocalizedMessages&) = delete;

  // The language code as read (NUL padding removed).
  AnsiString language() const;

  // Calls f(key, text) for each entry in stream order, up to the end of the
  // data or the first empty key.
  template <class F>
  void for_each_entry(F f) const {
    const char* p = data_.get();
    const char* end = p + size_;
    while (p < end && *p != '\0') {
      const char* key = p;
      p += std::char_traits<char>::length(p) + 1;
      const char* text = p;  // the appended zeros end a text cut off by the data's end
      p += std::char_traits<char>::length(p) + 1;
      f(key, text);
    }
  }

 private:
  LocalizedMessages() = default;

  char language_[4] = {};
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};
