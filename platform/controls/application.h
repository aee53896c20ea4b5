// TApplication: the application object: its hidden main window (which
// parents the dialogs that have no other window to sit on), the main form,
// the message loop and the handling of exceptions that escape a message.
//
// The loop: ProcessMessages delivers every posted message, runs the work
// other threads handed to the main thread (Synchronize) and paints what is
// invalid, until nothing is left; HandleMessage does one such step, and when
// there is none it idles: OnIdle, then a short wait for work from other
// threads (never for the test clock, which only tests move). An exception
// that escapes a message handler goes to HandleException: OnException when
// assigned, else ShowException (a message box, dialog_hooks.h). What ends the
// code that runs the loop as a message returns (call_out.h: an operation
// waiting in it lost what it serves) is no error of the message: it leaves
// the loop to that code.
//
// Application is the process's one application object. The host application
// creates it at start-up and frees it at shut-down; a process without one
// leaves it null, and callers check for that. Main thread only.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/exception.h"

class TWinControl;

using TExceptionEvent = TClosure<void(TObject* Sender, Exception* E)>;
using TIdleEvent = TClosure<void(TObject* Sender, bool& Done)>;

// True in a program without windows of its own (the default: the host
// clears it when it shows windows).
extern bool IsConsole;

// Whether the application has a message loop to report to: true unless it
// is a console program without a main form whose window exists.
bool IsWindowedApplication();

// Sends a message to the application's window (0 without an application).
// CM_APPKEYDOWN asks whether an application-wide menu takes a key as its
// shortcut; the stand-in has none, so it answers 0.
LRESULT SendAppMessage(UINT msg, WPARAM wparam, LPARAM lparam);

class TApplication : public TComponent {
  ZERVA_CLASS(TApplication, TComponent)

  // Makes the main window's handle.
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  HWND Handle() const { return handle_; }
  // The window whose closing ends the application; null until set.
  TWinControl* MainForm() const { return main_form_; }
  void SetMainForm(TWinControl* form);
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }

  void ProcessMessages();
  void HandleMessage();
  // Ends the loop: Terminated turns true.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Call from a catch block: passes the exception being handled to
  // OnException, else to ShowException. Exceptions of other kinds are
  // passed as an Exception with their text.
  void HandleException(TObject* sender);
  // Shows the exception's message in a message box titled with Title.
  void ShowException(Exception* e);
  // A message box owned by the main window.
  int MessageBox(const char* text, const char* caption, uint32_t flags);

  TExceptionEvent OnException;
  TIdleEvent OnIdle;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // One message, piece of thread work or paint; false when there was none.
  bool process_one();
  // Called while the error that ended a step is handled: passes an ending
  // of the code around the loop on, hands any other error to
  // HandleException.
  void step_failed();
  void wnd_proc(TMessage& m);

  HWND handle_;
  TWinControl* main_form_ = nullptr;
  AnsiString title_;
  bool terminated_ = false;
};

extern TApplication* Application;
