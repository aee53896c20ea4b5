#include "platform/controls/message_frame.h"

#include "platform/controls/control.h"
#include "platform/controls/win_control.h"

TMessageFrame::TMessageFrame(const TControl* target) : TServedFrame(target) {}

void TMessageFrame::serve(TRestsOn& rests) const {
  const TComponent* last_owner = nullptr;
  for (const TControl* c = static_cast<const TControl*>(object()); c; c = c->Parent()) {
    c->RestsOn(rests);
    // Most controls of a form belong to the form: named once.
    const TComponent* owner = c->Owner();
    if (owner && owner != last_owner && owner != c->Parent()) owner->RestsOn(rests);
    last_owner = owner;
  }
}
