#include "platform/controls/message_frame.h"

#include "platform/controls/win_control.h"

void ServeMessageTarget(TServedSet& set, const TObject* target) {
  const TComponent* last_owner = nullptr;
  for (const auto* c = static_cast<const TControl*>(target); c; c = c->Parent()) {
    ServeCaller(set, c);
    // Most controls of a form belong to the form: named once.
    const TComponent* owner = c->Owner();
    if (owner && owner != last_owner && owner != c->Parent()) ServeCaller(set, owner);
    last_owner = owner;
  }
}
