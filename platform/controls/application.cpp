#include "platform/controls/application.h"

#include <exception>

#include "platform/controls/dialog_hooks.h"
#include "platform/controls/win_control.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/main_thread.h"

ZERVA_PUBLISHED(TApplication)

TApplication* Application = nullptr;
bool IsConsole = true;

namespace {

// How long an idle HandleMessage waits for work from other threads.
constexpr int kIdleWaitMs = 20;

}  // namespace

bool IsWindowedApplication() {
  if (!IsConsole) return true;
  TWinControl* main = Application ? Application->MainForm() : nullptr;
  return main && main->HandleAllocated();
}

LRESULT SendAppMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return Application ? SendMessage(Application->Handle(), msg, wparam, lparam) : 0;
}

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), handle_(AllocateHWnd(TWndMethod(this, &TApplication::wnd_proc))) {}

TApplication::~TApplication() {
  DeallocateHWnd(handle_);
}

void TApplication::SetMainForm(TWinControl* form) {
  if (main_form_) main_form_->RemoveFreeNotification(this);
  main_form_ = form;
  if (form) form->FreeNotification(this);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == main_form_) main_form_ = nullptr;
}

void TApplication::wnd_proc(TMessage& m) {
  if (m.Msg == WM_NULL) CheckSynchronize();
}

void TApplication::step_failed() {
  // What a step's return ends is the code that runs this loop (an operation
  // waiting for a load, a modal dialog, a message's handling): it goes on to
  // that code, which ends with it, and is no error of a message.
  if (HandlingEnding()) throw;
  HandleException(this);
}

bool TApplication::process_one() {
  try {
    if (DispatchPostedMessage()) return true;
    if (CheckSynchronize()) return true;
    return PaintInvalidWindows();
  } catch (...) {
    step_failed();
    return true;
  }
}

void TApplication::ProcessMessages() {
  while (process_one()) {
  }
}

void TApplication::HandleMessage() {
  if (process_one()) return;
  bool done = true;
  if (OnIdle) {
    try {
      OnIdle(this, done);
    } catch (...) {
      step_failed();
    }
  }
  if (done) {
    try {
      CheckSynchronize(kIdleWaitMs);
    } catch (...) {
      step_failed();
    }
  }
}

void TApplication::HandleException(TObject*) {
  std::exception_ptr current = std::current_exception();
  // An ending of the library's code is no error: it is never told.
  if (!current || HandlingEnding()) return;
  try {
    std::rethrow_exception(current);
  } catch (Exception& e) {
    if (OnException)
      OnException(this, &e);
    else
      ShowException(&e);
  } catch (const std::exception& e) {
    Exception wrapped{AnsiString(e.what())};
    if (OnException)
      OnException(this, &wrapped);
    else
      ShowException(&wrapped);
  } catch (...) {
    Exception wrapped{AnsiString("Unknown exception")};
    if (OnException)
      OnException(this, &wrapped);
    else
      ShowException(&wrapped);
  }
}

void TApplication::ShowException(Exception* e) {
  if (!e) return;
  AnsiString text = e->Message;
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const char* text, const char* caption, uint32_t flags) {
  return MessageBoxA(handle_, text, caption, flags);
}
