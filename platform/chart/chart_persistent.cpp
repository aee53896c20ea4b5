/*
 * Copies published settings between chart objects by walking the source's property list and
 * looking up each name on the target; Assign relies on it once the source's class is known to fit.
 */
#include "platform/chart/chart_persistent.h"

#include "platform/classes/component.h"

ZERVA_PUBLISHED(TChartPersistent)

void AssignPublished(TPersistent* dest, TPersistent* source) {
  if (!dest || !source || dest == source) return;
  for (const TPropInfo* from : GetPropList(source->ClassType())) {
    const TTypeKind kind = from->PropType->Kind;
    // A component's name is its own, never a setting to copy.
    if (kind == tkMethod || (from->Name == "Name" && dynamic_cast<TComponent*>(dest))) continue;
    const TPropInfo* to = GetPropInfo(dest, from->Name);
    // The same name with another kind is skipped, so a setter is not handed a value of the wrong
    // kind.
    if (!to || to->PropType->Kind != kind) continue;
    if (kind == tkClass) {
      TObject* value = GetObjectProp(source, from);
      auto* component = dynamic_cast<TComponent*>(value);
      auto* sub = dynamic_cast<TPersistent*>(GetObjectProp(dest, to));
      // A target sub-object that is not a component stays in place and takes over its
      // counterpart's settings.
      if (sub && !dynamic_cast<TComponent*>(sub)) {
        if (auto* from_sub = dynamic_cast<TPersistent*>(value); from_sub && !component) sub->Assign(from_sub);
      } else if (to->Writable() && to->PropType->ClassType->InheritsFrom(TComponent::StaticClass())) {
        SetObjectProp(dest, to, value);
      }
      continue;
    }
    if (to->Writable()) to->Set(dest, from->Get(source));
  }
}

void TChartPersistent::Assign(TPersistent* source) {
  if (source && source->InheritsFrom(ClassType())) {
    AssignPublished(this, source);
    return;
  }
  TPersistent::Assign(source);
}
