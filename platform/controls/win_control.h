// TWinControl: a control with a window of its own, which can parent other
// controls. The window handle is made when it is first asked for; the
// controls it parents are listed in the order they joined and are freed with
// it, last first.
#pragma once

#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/window_handle.h"

class TWinControl : public TControl {
  ZERVA_CLASS(TWinControl, TControl)

  explicit TWinControl(TComponent* owner) : TControl(owner) {}
  ~TWinControl() override;
  void BeforeDestruction() override;

  // The window's handle, made on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // EListError outside 0..ControlCount()-1.
  TControl* Controls(int index) const;

 private:
  friend class TControl;
  void free_controls();

  std::vector<TControl*> controls_;
  HWND handle_ = nullptr;
};
