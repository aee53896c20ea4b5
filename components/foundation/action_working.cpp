/*
 * Tells a handler when a long operation starts and ends, and supplies a default handler that
 * switches Screen's cursor. started_ pairs the two calls, so stop and the destructor together
 * signal one end per start. The wait count and saved cursor are shared by all objects, which lets
 * default waits nest.
 */
#include "components/foundation/action_working.h"

#include <exception>

#include "platform/controls/screen.h"

namespace {
int default_wait_count = 0;
TCursor saved_cursor = crDefault;
}  // namespace

ActionWorking::ActionWorking(TObject* sender, const TActionWaitEvent& handler, TWaitActionType type,
                             bool start_now)
    : sender_(sender),
      sender_flag_(sender),
      type_(type),
      handler_(handler ? handler : TActionWaitEvent(this, &ActionWorking::DefaultEvent)) {
  if (start_now) start();
}

ActionWorking::~ActionWorking() noexcept(false) {
  const TInDestructor in_destructor;
  if (std::uncaught_exceptions() == 0) {
    stop();
    return;
  }
  // An error is on its way: the handler's own cannot replace it.
  try {
    stop();
  } catch (...) {
  }
}

void ActionWorking::start() {
  if (started_ || !sender_ || !handler_) return;
  // Set before the call, so a handler that calls start again is not signalled twice.
  started_ = true;
  handler_(sender_, type_, true);
}

void ActionWorking::stop() {
  if (!started_ || !sender_ || !handler_) return;
  // Cleared first: if the handler throws, the destructor does not signal the end again.
  started_ = false;
  // A sender freed by the code told of the start is not passed on.
  handler_(sender_flag_.going() ? nullptr : sender_, type_, false);
}

void ActionWorking::DefaultEvent(TObject*, TWaitActionType, bool starting) {
  if (starting) {
    if (default_wait_count == 0 && Screen) {
      saved_cursor = Screen->Cursor();
      Screen->SetCursor(crHourGlass);
    }
    ++default_wait_count;
  } else if (default_wait_count > 0) {
    // With two waits open, the first end leaves the count at 1 and the hourglass showing.
    if (--default_wait_count == 0 && Screen)
      Screen->SetCursor(Screen->ComponentState().Contains(csDesigning) ? crDefault : saved_cursor);
  }
}

int ActionWorking::DefaultWaitCount() { return default_wait_count; }
