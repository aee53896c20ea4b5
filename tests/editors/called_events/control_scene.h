// Scenes of the control families: a sender placed on a shown form, and the
// points where input reaches it.
#pragma once

#include <functional>

#include "called_events.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace called_events::controls {

// A form on the screen; the sender, of class cls, fills most of it (a page
// on a page control, a tool button on a tool bar). prepare runs on the
// sender before the form is shown (before its window is made). A form
// class is the sender itself.
TControl* place(Scene& scene, TMetaClass* cls, const std::function<void(TControl*)>& prepare = nullptr);
void set_up(Scene& scene, TMetaClass* cls);

TControl* sender_control(Scene& scene);
// The form the sender lies on (the sender, for a form).
TCustomForm* sender_form(Scene& scene);
// A point of the sender's client area, on screen.
TPoint point_in(Scene& scene, int x, int y);
TPoint middle(Scene& scene);
// A focusable sender, focused: keys go to it.
void focus(Scene& scene);
// Paints what is invalid, as the message loop does.
void paint(Scene& scene);

}  // namespace called_events::controls
