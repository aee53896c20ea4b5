// Drag and drop between controls: drag objects, the CM_DRAG record, and the
// drag manager that runs one drag at a time.
//
// Protocol: BeginDrag(immediate, threshold) arms a drag at the mouse
// position; it starts at once, or when the mouse has moved threshold pixels
// (either axis). Starting asks the source's DoStartDrag for a drag object
// (none given: the manager makes a TDragControlObject and frees it at the
// end). Each move finds the control under the mouse and sends it CM_DRAG:
// dmDragEnter when the mouse comes in, dmDragMove while it stays,
// dmDragLeave when it goes; the answer (DragOver's accept) picks the cursor,
// crDrag or crNoDrop. Releasing the button over a target that accepted sends
// dmDragDrop (DragDrop); Escape, the right button or a refusing target
// cancel. Either way the drag object hears Finished(target, x, y, accepted)
// (target null when not accepted) and a control drag object then calls the
// source's DoEndDrag (OnEndDrag).
//
// A source or target that is freed during the drag is forgotten: the drag
// ends without calling it.
#pragma once

#include "platform/controls/control.h"

ZERVA_ENUM(TDragMessage, uint8_t, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel,
           dmFindTarget);

class TDragObject : public TObject {
 public:
  // What DragOver and DragDrop get as their source: the drag object itself.
  virtual TObject* DragSource() { return this; }
  // Called once when the drag ends; target is null unless it accepted.
  virtual void Finished(TObject* target, int x, int y, bool accepted);
  virtual TCursor GetDragCursor(bool accepted, int x, int y);
  // The drag image is state only: shown while the drag runs.
  virtual void ShowDragImage() { image_shown_ = true; }
  virtual void HideDragImage() { image_shown_ = false; }
  bool DragImageShown() const { return image_shown_; }

  TPoint DragPos;        // screen position of the last move
  TPoint DragTargetPos;  // the same in the target's client coordinates
  TControl* DragTarget = nullptr;
  bool Cancelling = false;
  bool Dropped = false;

 private:
  bool image_shown_ = false;
};

// A drag whose source is a control: DragOver and DragDrop see the control,
// and the control's DoEndDrag is called when the drag ends.
class TDragControlObject : public TDragObject {
 public:
  explicit TDragControlObject(TControl* control) : Control(control) {}
  TObject* DragSource() override { return Control; }
  void Finished(TObject* target, int x, int y, bool accepted) override;
  // Tells the control (DoEndDrag) unless it is gone.
  virtual void EndDrag(TObject* target, int x, int y);

  TControl* Control;
};

// The record a CM_DRAG message points to (LParam); WParam is the
// TDragMessage. Pos is in screen coordinates.
struct TDragRec {
  TPoint Pos;
  TDragObject* Source = nullptr;
  TControl* Target = nullptr;
};

// The visible, enabled control under the screen point, the deepest one
// (non-windowed children included); allow_disabled also finds disabled ones.
TControl* FindDragTarget(TPoint screen, bool allow_disabled);

namespace DragManager {

// Arms (or, immediate, starts) a drag of control; ignored while another
// drag runs. threshold < 0 takes SM_CXDRAG.
void begin(TControl* control, bool immediate, int threshold);
// Ends the running drag: drops when drop and the target accepts.
void end(bool drop);
// The control being dragged (armed or started), or null.
TControl* source();
bool started();
TDragObject* drag_object();
TControl* target();

// Input goes here first while a drag is armed; true when the manager took
// it (a started drag takes every move and the release).
bool mouse_move(TPoint screen);
bool mouse_up(TPoint screen, TMouseButton button);
bool mouse_down(TPoint screen, TMouseButton button);
bool key_down(uint16_t vk);
void forget(TControl* control);

}  // namespace DragManager
