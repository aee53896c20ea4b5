/*
 * Runs one drag at a time from a single shared TDrag record. begin arms it, mouse_move starts it
 * past the threshold and then tracks the target, and a release, a cancel or end goes through
 * finish, which resets the record before it tells the target and the drag object. Handlers called
 * on the way may end the drag or free a control; forget then clears the record, so the helpers
 * test it again after such calls.
 */
#include "platform/controls/drag_manager.h"

#include <cstdlib>
#include <memory>

#include "platform/classes/held.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

void TDragObject::Finished(TObject*, int, int, bool) {}

TCursor TDragObject::GetDragCursor(bool accepted, int, int) {
  return accepted ? crDrag : crNoDrop;
}

void TDragControlObject::Finished(TObject* target, int x, int y, bool accepted) {
  EndDrag(accepted ? target : nullptr, x, y);
}

void TDragControlObject::EndDrag(TObject* target, int x, int y) {
  if (Control) Control->DoEndDrag(target, x, y);
}

// Searches in two steps: the window under the point, then its child there in client coordinates.
// The window itself is the answer when no child is hit.
TControl* FindDragTarget(TPoint screen, bool allow_disabled) {
  TWinControl* window = headless_input::window_at(screen, allow_disabled);
  if (!window) return nullptr;
  TControl* child = window->ControlAtPos(window->ScreenToClient(screen), allow_disabled);
  return child ? child : window;
}

namespace {

// source alone means armed; started and object follow in start(). object points at owned or at
// what DoStartDrag supplied, which the manager does not delete.
struct TDrag {
  TControl* source = nullptr;
  TPoint start;
  int threshold = 0;
  bool started = false;
  TDragObject* object = nullptr;
  std::unique_ptr<TDragObject> owned;  // the manager's own drag object
  TControl* target = nullptr;
  bool accepted = false;
};

TDrag& drag() {
  static TDrag* state = new TDrag;
  return *state;
}

// rec lives on this stack frame, so the receiver must not keep its address after Perform returns.
LRESULT send_drag(TControl* target, TDragMessage msg, TPoint screen, TDragObject* object) {
  TDragRec rec{screen, object, target};
  return target->Perform(CM_DRAG, msg, reinterpret_cast<LPARAM>(&rec));
}

void start() {
  TDrag& d = drag();
  d.started = true;
  SetCaptureControl(nullptr);
  // The press that armed the drag makes no click.
  d.source->SetControlState(d.source->ControlState() - TControlState{csClicked, csLButtonDown});
  TDragObject* object = nullptr;
  TControl* source = d.source;
  source->DoStartDrag(object);
  if (drag().source != source) return;  // the source went away while starting
  if (!object) {
    d.owned = std::make_unique<TDragControlObject>(source);
    object = d.owned.get();
  }
  d.object = object;
  object->ShowDragImage();
}

void move_to(TPoint screen) {
  TDrag& d = drag();
  if (!d.object) return;
  d.object->DragPos = screen;
  TControl* target = FindDragTarget(screen, false);
  if (target != d.target) {
    // The control left may free the one entered, or end the drag.
    const THeld<TControl> entered(target);
    if (d.target) send_drag(d.target, dmDragLeave, screen, d.object);
    if (!drag().object) return;
    d.target = entered;
    d.accepted = d.target && send_drag(d.target, dmDragEnter, screen, d.object) != 0;
  } else if (target) {
    d.accepted = send_drag(target, dmDragMove, screen, d.object) != 0;
  }
  if (!drag().object) return;
  TPoint local = d.target ? d.target->ScreenToClient(screen) : screen;
  d.object->DragTarget = d.target;
  d.object->DragTargetPos = local;
  // accepted is stored after the handler returns, so it can be true although forget cleared target
  // meanwhile; both must hold for the accepting cursor.
  SetCurrentCursor(d.object->GetDragCursor(d.accepted && d.target, local.x, local.y));
}

void finish(bool drop) {
  TDrag& d = drag();
  TDragObject* object = d.object;
  TControl* target = d.target;
  bool accepted = drop && d.accepted && target;
  TPoint screen = object ? object->DragPos : d.start;
  // Keeps the manager's own object alive until this function returns; the reset below would
  // otherwise free it before Finished is called.
  std::unique_ptr<TDragObject> owned = std::move(d.owned);
  d = TDrag{};  // a new drag may start from the handlers below
  SetCurrentCursor(crDefault);
  if (!object) return;
  TPoint local = target ? target->ScreenToClient(screen) : screen;
  object->HideDragImage();
  object->Dropped = accepted;
  object->Cancelling = !accepted;
  if (target) {
    d.target = target;  // lets forget() clear it while the handlers run
    if (accepted)
      send_drag(target, dmDragDrop, screen, object);
    else
      send_drag(target, dmDragLeave, screen, object);
    target = d.target;
    d.target = nullptr;
  }
  // A target freed by its own drop handler is null by now, and the object then hears accepted as
  // false.
  object->Finished(accepted ? target : nullptr, local.x, local.y, accepted && target);
}

}  // namespace

namespace DragManager {

void begin(TControl* control, bool immediate, int threshold) {
  TDrag& d = drag();
  if (d.source || !control) return;
  d.source = control;
  GetCursorPos(&d.start);
  d.threshold = threshold < 0 ? GetSystemMetrics(SM_CXDRAG) : threshold;
  if (immediate) {
    start();
    if (drag().object) move_to(d.start);
  }
}

void end(bool drop) {
  if (drag().source) finish(drop);
}

TControl* source() {
  return drag().source;
}
bool started() {
  return drag().started;
}
TDragObject* drag_object() {
  return drag().object;
}
TControl* target() {
  return drag().target;
}

bool mouse_move(TPoint screen) {
  TDrag& d = drag();
  if (!d.source) return false;
  if (!d.started) {
    // Both axes must stay under the threshold to keep waiting: with 5, a move of (4, 4) stays
    // armed and (5, 0) starts the drag. Returning false leaves the move to the caller.
    if (std::abs(screen.x - d.start.x) < d.threshold &&
        std::abs(screen.y - d.start.y) < d.threshold)
      return false;
    start();
    if (!drag().object) return true;
  }
  move_to(screen);
  return true;
}

bool mouse_up(TPoint screen, TMouseButton button) {
  TDrag& d = drag();
  if (!d.source) return false;
  if (!d.started) {
    d = TDrag{};  // never left the threshold: a plain click
    return false;
  }
  (void)screen;
  // Only the left button drops. The position comes from the last move, not from screen.
  finish(button == mbLeft);
  return true;
}

bool mouse_down(TPoint, TMouseButton button) {
  TDrag& d = drag();
  if (!d.started || button != mbRight) return false;
  finish(false);
  return true;
}

bool key_down(uint16_t vk) {
  TDrag& d = drag();
  if (!d.started || vk != VK_ESCAPE) return false;
  finish(false);
  return true;
}

// Clearing target first keeps finish from sending dmDragLeave to the control going away; clearing
// Control keeps EndDrag from calling DoEndDrag on it.
void forget(TControl* control) {
  TDrag& d = drag();
  if (d.target == control) {
    d.target = nullptr;
    d.accepted = false;
  }
  if (d.source == control) {
    if (auto* c = dynamic_cast<TDragControlObject*>(d.object); c && c->Control == control)
      c->Control = nullptr;
    finish(false);
  }
}

}  // namespace DragManager
