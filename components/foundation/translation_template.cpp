/*
 * Builds an editable text listing of message rows, appended to the caller's string. Each row is
 * sorted into one kind by its flags, ID and name; the kind decides whether the row is wanted,
 * which group header precedes it and how its key is written. Message texts are escaped on the way
 * out.
 */
#include "components/foundation/translation_template.h"

#include <string_view>

namespace {

// One bit per kind, so the caller's mask can combine them: 12 selects enumerated and error
// messages. kNone matches no mask.
enum : unsigned { kNone = 0, kTerms = 1, kContexts = 2, kEnumerated = 4, kErrors = 8 };

unsigned kind_of(const TZervaMessageData& row) {
  // The order of the tests matters: an internal row is dropped even when it is a term, and a term
  // stays a term whatever its ID.
  if (row.Flags & TZervaMessageData::kInternal) return kNone;
  if (row.Flags & TZervaMessageData::kTerm) return kTerms;
  if (row.ID <= 0) return kContexts;
  return std::string_view(row.Name).starts_with("ERR_") ? kErrors : kEnumerated;
}

const char* group_title(unsigned kind) {
  switch (kind) {
    case kTerms:
      return "Terms";
    case kContexts:
      return "Context-specified messages";
    case kEnumerated:
      return "Enumerated messages";
    default:
      return "Error messages";
  }
}

// Control characters other than tab, CR and 0x1A-0x1F, the backslash and DEL.
void append_escaped(std::string& out, const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = text; *p; ++p) {
    // Unsigned, so that bytes from 0x80 up compare as 128 to 255 and are copied unchanged.
    const auto c = static_cast<unsigned char>(*p);
    switch (c) {
      case 0x07:
        out += "\\a";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x5C:
        out += "\\\\";
        break;
      case 0x7F:
        out += "\\x7F";
        break;
      default:
        if ((c >= 0x01 && c <= 0x06) || c == 0x0B || (c >= 0x0E && c <= 0x19)) {
          out += "\\x";
          // Codes below 0x10 get a single digit: 0x0B becomes \xB, while 0x19 becomes \x19.
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

}  // namespace

int WriteTranslationTemplate(std::string& out, const AnsiString& directory,
                             const AnsiString& language, const TZervaMessageData* rows,
                             unsigned kinds) {
  out += "# -*- coding: latin-1 -*-\n";
  out += "# Translation of messages for " + directory + " project.\n";
  out += "# Copyright (C) 2004 Brenmoor Lab\n";
  out += "#\n";
  out += "\nPROJECT.DIRECTORY = \"" + directory + "\"\n";
  out += "PROJECT.ORGANIZATION = \"Brenmoor Lab\"\n";
  out += "PROJECT.LANGUAGE = \"" + language + "\"\n\n";

  int written = 0;
  unsigned group = kNone;
  for (const TZervaMessageData* row = rows; row && row->Name; ++row) {
    const unsigned kind = kind_of(*row);
    if (!(kind & kinds)) continue;
    // Rows are not sorted here, so a kind that returns after another gets its header again.
    if (kind != group) {
      out += "\n#\n# ";
      out += group_title(kind);
      out += "\n#\n";
      group = kind;
    }
    const char* text = row->Current ? row->Current : row->Text ? row->Text : "";
    if (kind == kTerms) {
      out += "TERM[\"";
      append_escaped(out, row->Text);
      out += "\"]=\"";
      // The key stays Text even when Current replaces the value: Text Sum with Current Total gives
      // TERM["Sum"]="Total".
      append_escaped(out, row->Current ? row->Current : row->Text);
    } else if (kind == kContexts) {
      out += "CONTEXT[\"";
      out += row->Name;
      out += "\"]=\"";
      append_escaped(out, text);
    } else {
      out += "ID.";
      out += row->Name;
      out += "=\"";
      append_escaped(out, text);
    }
    out += "\"\n";
    ++written;
  }
  return written;
}
