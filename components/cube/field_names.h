// Naming rules of the component layer's fields: the classification of a
// field name, the stricter check applied to cube fields, the check of a
// collection's name template, and the question whether to recreate the
// fields of a collection that a source is about to fill again.
#pragma once

#include "platform/rtl/ansi_string.h"

class TCollection;

// Kinds of GetFieldNameKind.
inline constexpr int fnk_Blank = 1;       // empty, or blanks only
inline constexpr int fnk_Invalid = 2;     // blank at an end, control char, "{", "}" or "."
inline constexpr int fnk_TooLong = 4;     // an otherwise valid name over 253 bytes
inline constexpr int fnk_Identifier = 8;  // letter or "_", then letters, digits or "_"
inline constexpr int fnk_Other = 16;      // any other text

// The longest valid cube-field name, in bytes.
inline constexpr int MaxFieldNameLength = 253;

// Classifies a name by the first rule that matches it (see the kinds). A
// blank is a byte of code 1 to 32, a control character one below 32 (a
// zero byte included: it would cut the name short wherever it is used as C
// text).
int GetFieldNameKind(const AnsiString& name);

// The cube-field check: EOLAPFieldError 33 for a blank name, 32 for an
// invalid one, 34 for one that is too long; identifiers and other text pass.
void CheckFieldName(const AnsiString& name);

// A template passes when formatting it with 1 and 0, and with 999 and 998,
// gives different texts; a formatting error fails it. A failed check raises
// EOLAPFieldError 39 with the template.
void CheckNameTemplate(const AnsiString& name_template);

// Answers of AskRecreateFields, as a message box gives them.
inline constexpr int idRecreate = 6;  // clear, then create
inline constexpr int idKeepAndAdd = 7;
inline constexpr int idCancelRecreate = 2;

// Whether an operation that creates fields from a source clears the
// collection first: flag 2 keeps the items and adds the missing ones (7);
// without flag 1, or for an empty collection, the items are recreated (6).
// So is the answer of a console application (IsConsole); otherwise a message
// box with the text of message_id asks Yes (6), No (7) or Cancel (2).
int AskRecreateFields(TCollection* collection, unsigned flags, int message_id);
