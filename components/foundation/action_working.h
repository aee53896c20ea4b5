// ActionWorking: a scope object around a long operation of a component. It
// calls the component's OnActionWait handler with (sender, type, true) when
// the operation starts and (sender, type, false) when the scope ends; without
// a handler the default one shows the hourglass cursor on Screen while any
// wait is open (nested waits are counted process-wide). With a null sender
// nothing is signalled. Exceptions of the handler propagate. The end told
// as the scope ends is told as a destructor does: what the handler frees
// ends nothing there, and the code around takes that ending right after
// (TInDestructor::TakeEnding, or a checkpoint of its closing). Main thread
// only.
#pragma once

#include <cstdint>

#include "platform/classes/tobject.h"
#include "platform/classes/type_info.h"
#include "platform/rtl/closure.h"

class TObject;

// The kinds of long operations; wat_Chart is a chart filling its series
// from a view.
ZERVA_ENUM(TWaitActionType, uint8_t, wat_Open, wat_Save, wat_Permute, wat_Filter, wat_Collapse, wat_Sort,
           wat_Chart);

using TActionWaitEvent = TClosure<void(TObject* sender, TWaitActionType type, bool starting)>;

class ActionWorking {
 public:
  // Its default handler is the library's own code.
  using TLibraryCode = ActionWorking;

  ActionWorking(TObject* sender, const TActionWaitEvent& handler, TWaitActionType type, bool start_now = true);
  ActionWorking(const ActionWorking&) = delete;
  ActionWorking& operator=(const ActionWorking&) = delete;
  virtual ~ActionWorking() noexcept(false);

  // Signals the start, once.
  void start();
  // Signals the end when the start was signalled.
  void stop();

  // The handler used when a component has none. The first start saves
  // Screen's cursor and shows the hourglass; the end of the last open wait
  // restores it (crDefault while Screen is designing). Without Screen only
  // the count changes; an end without a start changes nothing.
  void DefaultEvent(TObject* sender, TWaitActionType type, bool starting);
  // Open waits of the default handler.
  static int DefaultWaitCount();

 private:
  TObject* sender_;
  TGoingFlag sender_flag_;
  TWaitActionType type_;
  TActionWaitEvent handler_;
  bool started_ = false;
};
