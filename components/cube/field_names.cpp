/*
 * Sorts a field name into one of five kinds, turns the refused kinds into errors, tests name
 * templates and settles whether a collection is emptied before it is refilled. base_kind judges
 * the bytes alone, GetFieldNameKind adds the length limit, and CheckFieldName maps that answer to
 * an exception. Nothing here keeps state between calls.
 */
#include "components/cube/field_names.h"

#include "components/foundation/message_catalogue.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_format.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/classes/collection.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/win_const.h"

namespace {

bool is_blank(unsigned char c) { return c >= 1 && c <= 32; }
bool is_control(unsigned char c) { return c < 32; }
bool is_ident_start(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_ident_char(unsigned char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

// An empty name counts as all blank, so front() and back() below are reached only with at least
// one byte. A lone tab is therefore fnk_Blank, although a tab inside a longer name makes it
// fnk_Invalid.
int base_kind(const AnsiString& name) {
  bool all_blank = true;
  for (unsigned char c : name) all_blank = all_blank && is_blank(c);
  if (all_blank) return fnk_Blank;
  const auto first = static_cast<unsigned char>(name.front());
  const auto last = static_cast<unsigned char>(name.back());
  if (is_blank(first) || is_blank(last)) return fnk_Invalid;
  for (unsigned char c : name)
    if (is_control(c) || c == '{' || c == '}' || c == '.') return fnk_Invalid;
  if (!is_ident_start(first)) return fnk_Other;
  for (unsigned char c : name)
    if (!is_ident_char(c)) return fnk_Other;
  return fnk_Identifier;
}

// The template formatted with n, or false when it does not format.
bool format_with(const AnsiString& name_template, int n, AnsiString& out) {
  try {
    const TVarRec args[] = {n};
    out = ZervaFormat(name_template, args, 0);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

int GetFieldNameKind(const AnsiString& name) {
  const int kind = base_kind(name);
  // Length matters only for names otherwise valid: 253 bytes pass, 254 give fnk_TooLong, and a
  // long name containing "." stays fnk_Invalid.
  if ((kind == fnk_Identifier || kind == fnk_Other) && name.Length() > MaxFieldNameLength) return fnk_TooLong;
  return kind;
}

void CheckFieldName(const AnsiString& name) {
  switch (GetFieldNameKind(name)) {
    case fnk_Blank:
      throw EOLAPFieldError(ERR_FLD_EMPTYNAME);
    case fnk_Invalid: {
      const TVarRec args[] = {name};
      throw EOLAPFieldError(ERR_FLD_BADNAME, args, 0);
    }
    case fnk_TooLong: {
      const TVarRec args[] = {name, MaxFieldNameLength};
      throw EOLAPFieldError(ERR_FLD_LONGNAME, args, 1);
    }
    default:
      return;
  }
}

void CheckNameTemplate(const AnsiString& name_template) {
  AnsiString one, zero, high, lower;
  // The texts are compared only after all four calls have formatted. A template that ignores its
  // number yields one == zero and fails.
  const bool ok = format_with(name_template, 1, one) && format_with(name_template, 0, zero) &&
                  format_with(name_template, 999, high) && format_with(name_template, 998, lower) &&
                  one != zero && high != lower;
  if (ok) return;
  const TVarRec args[] = {name_template};
  throw EOLAPFieldError(ERR_FLD_BADNAMEFMT, args, 0);
}

int AskRecreateFields(TCollection* collection, unsigned flags, int message_id) {
  // Flag 2 is tested first, so it wins over flag 1 and needs no collection: flags 3 answer
  // idKeepAndAdd without asking.
  if (flags & 2) return idKeepAndAdd;
  if (!(flags & 1) || !collection || collection->Count() == 0 || IsConsole) return idRecreate;
  const AnsiString text = Zervacube::LocalizeTextMessage(message_id);
  const AnsiString caption = Application ? Application->Name() : AnsiString();
  return MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
}
