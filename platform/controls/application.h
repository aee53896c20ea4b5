// TApplication: the application object, whose hidden main window parents
// the dialogs that have no other window to sit on.
//
// Application is the process's one application object. The host application
// creates it at start-up and frees it at shut-down; a process without one
// leaves it null, and callers check for that. Main thread only.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/window_handle.h"

class TApplication : public TComponent {
  ZERVA_CLASS(TApplication, TComponent)

  // Makes the main window's handle.
  explicit TApplication(TComponent* owner);

  HWND Handle() const { return handle_; }

 private:
  HWND handle_;
};

extern TApplication* Application;
