// Message boxes, modal loops, popup menus and shell calls, which on a
// desktop wait for a person: here they ask a handler the test installs and
// are recorded, so tests can script the answers and check what was asked.
//
// Unscripted, a message box answers its default (first) button, a modal
// loop ends with mrCancel and a popup menu closes without a choice; a shell
// call is never executed. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/win_const.h"

using HINSTANCE = void*;

// Shows a message box: answers IDOK, IDYES ... as scripted.
int MessageBoxA(HWND owner, const char* text, const char* caption, uint32_t type);
// Records the call; answers 33 (success) without running anything.
HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int show);

// For forms: runs the modal loop of form and answers its modal result.
TModalResult RunModalLoop(TWinControl* form);
// For popup menus: the menu opens at screen point (x, y); answers the item
// chosen, or null.
TComponent* RunPopupMenu(TComponent* menu, int x, int y);

namespace headless {

struct TMessageBoxCall {
  HWND Owner;
  AnsiString Text;
  AnsiString Caption;
  uint32_t Type;
};
struct TShellCall {
  AnsiString Operation;
  AnsiString File;
  AnsiString Parameters;
};
struct TPopupCall {
  TComponent* Menu;
  TPoint At;
};

// Answers for the next message boxes, in order; a handler, when set, is
// asked once the queue is empty.
void answer_message_boxes(std::vector<int> answers);
void set_message_box_handler(std::function<int(const TMessageBoxCall&)> handler);
const std::vector<TMessageBoxCall>& message_boxes();

// The handler acts on the form like a user (clicks, typing) and answers the
// modal result that ends the loop (mrNone: mrCancel).
void set_modal_handler(std::function<TModalResult(TWinControl* form)> handler);
size_t modal_loops();

void set_popup_handler(std::function<TComponent*(TComponent* menu, TPoint at)> handler);
const std::vector<TPopupCall>& popups();

const std::vector<TShellCall>& shell_calls();

// Every script, handler and record cleared.
void reset_dialogs();

}  // namespace headless
