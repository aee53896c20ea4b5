// TWRefComponent: a component that can be weakly referenced, and that hides
// free notifications and the end of loading from subclasses while it is
// being destroyed: they override notification() and loaded() instead.
#pragma once

#include "components/foundation/weak_reference.h"
#include "platform/classes/component.h"

class TWRefComponent : public TComponent {
  ZERVA_CLASS(TWRefComponent, TComponent)

  using wref_root = TWRefComponent;
  explicit TWRefComponent(TComponent* owner) : TComponent(owner) {}

  // Unless destroying: loaded(); otherwise only the base Loaded.
  void Loaded() override;
  // The name path; when that is empty, "<owner name>->" (for a named owner)
  // followed by the class name.
  AnsiString GetNamePath() override;

  WRefPassive::TWeakRefHolder<TWRefComponent> wref_holder{this};

 protected:
  // notification() unless destroying, then the base Notification.
  void Notification(TComponent* component, TOperation operation) override;
  // A free notification for a component that is not being destroyed.
  virtual void notification(TComponent*, TOperation) {}
  // Loading finished for a component that is not being destroyed.
  virtual void loaded() { TComponent::Loaded(); }
};
