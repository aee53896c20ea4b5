/*
 * Screens the base component's loading and notification hooks, so that the lowercase virtual ones
 * run only while the component is not being destroyed, and gives a component without a path a
 * readable one.
 */
#include "components/foundation/wref_component.h"

ZERVA_PUBLISHED(TWRefComponent)

void TWRefComponent::Loaded() {
  if (ComponentState().Contains(csDestroying)) {
    TComponent::Loaded();
  } else {
    loaded();
  }
}

AnsiString TWRefComponent::GetNamePath() {
  AnsiString path = TComponent::GetNamePath();
  if (!path.empty()) return path;
  if (Owner() && !Owner()->Name().empty()) path = Owner()->Name() + "->";
  return path + ClassName();
}

void TWRefComponent::Notification(TComponent* component, TOperation operation) {
  if (!ComponentState().Contains(csDestroying)) notification(component, operation);
  TComponent::Notification(component, operation);
}
