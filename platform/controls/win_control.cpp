#include "platform/controls/win_control.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TWinControl)

TWinControl::~TWinControl() { free_controls(); }

void TWinControl::BeforeDestruction() {
  Destroying();
  free_controls();
  TControl::BeforeDestruction();
}

HWND TWinControl::Handle() {
  if (!handle_) handle_ = NewWindowHandle();
  return handle_;
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(SListIndexError, {index});
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::free_controls() {
  while (!controls_.empty()) {
    TControl* control = controls_.back();
    controls_.pop_back();
    control->parent_ = nullptr;
    control->Free();
  }
}
