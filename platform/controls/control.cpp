#include "platform/controls/control.h"

#include <algorithm>

#include "platform/controls/win_control.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TControl)

TControl::~TControl() { leave_parent(); }

void TControl::BeforeDestruction() {
  Destroying();
  leave_parent();
  TComponent::BeforeDestruction();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  for (const TControl* p = parent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation(SControlParentLoop, {Name()});
  leave_parent();
  if (!parent) return;
  parent->controls_.push_back(this);
  parent_ = parent;
}

void TControl::leave_parent() {
  if (!parent_) return;
  std::erase(parent_->controls_, this);
  parent_ = nullptr;
}
