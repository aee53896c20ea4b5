// Rows of a message table and the language packs that translate them.
//
// A package describes its texts in a static table of TZervaMessageData rows
// (ended by a row with ID < 0 and null Name and Text) and registers it with
// the message catalogue together with its TInternalLocMsgSource. The package
// owns the table, the packs and every text they point to; they must outlive
// the registration.
#pragma once

#include <cstdint>

struct TZervaMessageData {
  static constexpr uint32_t kInternal = 1;  // never written to a translation template
  static constexpr uint32_t kTerm = 2;

  // > 0 a numbered message; otherwise a term (Flags has kTerm) or a context message.
  int32_t ID;
  uint32_t Flags;
  // Numbered message: its symbolic name; context message: the dotted property
  // path it translates; term: the term itself.
  const char* Name;
  // The English text (the term itself for a term); null for a context message
  // that a translation created.
  const char* Text;
  // The text in the current language; null in static tables.
  const char* Current;
};

// One built-in language pack: a two-letter code and the base64 text of a
// gzip-compressed localized-message stream.
struct TLocMsgSourceRow {
  char Language[8];
  const char* Packed;  // null (or Language empty) in the row that ends the array
};

struct TInternalLocMsgSource {
  const TLocMsgSourceRow* Rows;
};
