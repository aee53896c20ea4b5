// What the handling of a window message serves (call_out.h): the control
// the message is for, the windows it lies in up to its form and the
// component each belongs to, each with what it rests on. The code that
// handles the message reads them after the call outs it makes; when one
// went or was closed meanwhile, the handling ends quietly where the message
// is dispatched.
#pragma once

#include <utility>

#include "platform/controls/control.h"
#include "platform/rtl/call_out.h"

// Names what a message for a control serves: the control, the windows it
// lies in and their owners, with what each rests on.
void ServeMessageTarget(TServedSet& set, const TObject* target);

// Runs handle as the handling of a window message for target (null: a
// window of no control, such as a utility window or a thread timer),
// running callable (the window procedure's, else null).
template <class Handle>
void HandleWindowMessage(const TControl* target, const void* callable, Handle&& handle) {
  TMessageDispatch::Run(target, &ServeMessageTarget, callable, std::forward<Handle>(handle));
}
template <class Handle>
void HandleWindowMessage(const TControl* target, Handle&& handle) {
  HandleWindowMessage(target, nullptr, std::forward<Handle>(handle));
}
