// TControl: a component that is shown inside a windowed control, its Parent.
//
// The parent lists its controls (win_control.h) and frees them when it is
// freed; a control that is freed leaves its parent. Owner and Parent are
// independent: a control may be owned by a form and parented by a panel.
// Headless: a control keeps its state and draws nothing.
#pragma once

#include "platform/classes/component.h"

class TWinControl;

class TControl : public TComponent {
  ZERVA_CLASS(TControl, TComponent)

  explicit TControl(TComponent* owner) : TComponent(owner) {}
  ~TControl() override;
  void BeforeDestruction() override;

  TWinControl* Parent() const { return parent_; }
  // Leaves the current parent, then joins the end of parent's controls
  // (null: no parent). EInvalidOperation when parent is this control or lies
  // inside it; nothing changes then.
  virtual void SetParent(TWinControl* parent);

 private:
  friend class TWinControl;
  void leave_parent();

  TWinControl* parent_ = nullptr;
};
