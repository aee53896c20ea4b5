// The frame of a window message's handling (call_out.h): the control the
// message is for, the windows it lies in up to its form and the component
// each belongs to, each with what it rests on. The code that handles the
// message reads them after the call outs it makes; when one went or was
// closed meanwhile, the handling ends quietly where the message is
// dispatched.
#pragma once

#include "platform/classes/tobject.h"
#include "platform/rtl/call_out.h"

class TControl;

class TMessageFrame final : public TServedFrame {
 public:
  // target null: a window of no control (a utility window, a thread timer).
  explicit TMessageFrame(const TControl* target);

 private:
  void serve(TRestsOn& rests) const override;
};

// Runs handle as the handling of a window message for target.
template <class Handle>
void HandleWindowMessage(const TControl* target, Handle&& handle) {
  TMessageDispatch::Run<TMessageFrame>(std::forward<Handle>(handle), target);
}
