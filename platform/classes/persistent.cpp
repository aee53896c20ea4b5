#include "platform/classes/persistent.h"

#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TPersistent)

void TPersistent::Assign(TPersistent* source) {
  if (!source) AssignError(nullptr);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  throw EConvertError(SAssignError, {source ? source->ClassName() : AnsiString("nil"), ClassName()});
}

AnsiString TPersistent::GetNamePath() {
  AnsiString result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const AnsiString s = owner->GetNamePath();
    if (!s.empty()) result = s + "." + result;
  }
  return result;
}
