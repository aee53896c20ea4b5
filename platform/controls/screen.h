// TScreen: the state of the display that is shared by the whole application;
// here only the cursor shown over every window (crDefault: each control's
// own). Headless: the cursor is state only.
//
// Screen is the process's one screen object. The host application creates it
// at start-up and frees it at shut-down; a process without a display leaves
// it null, and callers check for that. Main thread only.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/cursor.h"

class TScreen : public TComponent {
  ZERVA_CLASS(TScreen, TComponent)

  explicit TScreen(TComponent* owner) : TComponent(owner) {}

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
