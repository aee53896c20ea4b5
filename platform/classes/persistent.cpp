#include "platform/classes/persistent.h"

#include <utility>

#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TPersistent)

namespace {

// A plain pointer: objects freed while static objects go may still ask.
thread_local TFreeWatch* first_watch = nullptr;

}  // namespace

TFreeWatch::TFreeWatch(TGone gone) : gone_(std::move(gone)), next_(first_watch) {
  if (next_) next_->prev_ = this;
  first_watch = this;
}

TFreeWatch::~TFreeWatch() {
  if (prev_)
    prev_->next_ = next_;
  else
    first_watch = next_;
  if (next_) next_->prev_ = prev_;
}

TPersistent::~TPersistent() {
  for (TFreeWatch* watch = first_watch; watch; watch = watch->next_) watch->gone_(this);
}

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
