/*
 * Adjusts the stacking order of non-windowed controls and the styles of windowed ones. The order
 * functions work on a list of the parent's graphic children and reach the wanted position purely
 * by raising controls to the top. The two style functions recurse through windowed children.
 */
#include "components/foundation/control_patches.h"

#include <algorithm>
#include <vector>

#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

namespace z_vcl_patch {

namespace {

// The parent's non-windowed controls, bottom first.
std::vector<TControl*> graphic_children(TWinControl* parent) {
  std::vector<TControl*> list;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!dynamic_cast<TWinControl*>(child)) list.push_back(child);
  }
  return list;
}

}  // namespace

void SetControlZOrder(TControl* control, bool top) {
  if (!control->Parent()) return;
  // ControlCount includes windowed children, so this index can lie past the graphic list; the
  // callee clamps it.
  SetControlZOrderPosition(control, top ? control->Parent()->ControlCount() - 1 : 0);
}

void SetControlZOrderPosition(TControl* control, int position) {
  TWinControl* parent = control->Parent();
  if (!parent || dynamic_cast<TWinControl*>(control)) return;
  std::vector<TControl*> list = graphic_children(parent);
  auto at = std::find(list.begin(), list.end(), control);
  if (at == list.end()) return;
  position = std::clamp(position, 0, static_cast<int>(list.size()) - 1);
  if (at - list.begin() == position) return;
  list.erase(at);
  // Raising the control, then every control that belongs above it, in
  // order, leaves the list as wanted; each raise repaints what it moves.
  control->SetZOrder(true);
  // Moving A to position 1 in A B C D: the list without A is B C D, raising A gives B C D A, then
  // raising C and D gives B A C D.
  for (size_t i = static_cast<size_t>(position); i < list.size(); ++i) list[i]->SetZOrder(true);
}

void FixAcceptsFlag(TWinControl* control) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
    if (!child) continue;
    TControlStyle style = child->ControlStyle();
    // Clears the flag in a copy, which has to be stored back. The control passed in keeps its own
    // flag; only its windowed descendants change.
    style >> csAcceptsControls;
    child->SetControlStyle(style);
    if (child->ControlCount() > 0) FixAcceptsFlag(child);
  }
}

void Fix_CONTROLPARENT_Style(TWinControl* control) {
  bool windowed_child = false;
  for (int i = 0; i < control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
    if (!child) continue;
    if (child->ControlCount() > 0) Fix_CONTROLPARENT_Style(child);
    windowed_child = true;
  }
  // Asking for Handle would create the window, so a control without one is left alone. The style
  // lets Tab navigation enter the control's children.
  if (windowed_child && control->HandleAllocated()) {
    HWND handle = control->Handle();
    SetWindowLong(handle, GWL_EXSTYLE,
                  GetWindowLong(handle, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_CONTROLPARENT));
  }
}

}  // namespace z_vcl_patch
