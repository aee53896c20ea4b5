/*
 * Keeps scripts, handlers and records in a single shared THooks object. The functions in headless
 * fill in or read that object, while the message box, shell, modal and popup calls record
 * themselves there and take their result from it. Scripts must therefore be installed before the
 * code that opens the dialog runs.
 */
#include "platform/controls/dialog_hooks.h"

#include <deque>

#include "platform/rtl/call_out.h"

namespace {

struct THooks {
  std::deque<int> box_answers;
  std::function<int(const headless::TMessageBoxCall&)> box_handler;
  std::vector<headless::TMessageBoxCall> boxes;
  std::function<TModalResult(TWinControl*)> modal_handler;
  size_t modal_loops = 0;
  std::function<TComponent*(TComponent*, TPoint)> popup_handler;
  std::vector<headless::TPopupCall> popups;
  std::vector<headless::TShellCall> shell_calls;
};

THooks& hooks() {
  // Never deleted, so the hooks stay usable while other static objects are destroyed at exit.
  static THooks* h = new THooks;
  return *h;
}

int default_button(uint32_t type) {
  // The low four bits select the button set; masking drops the icon flags, so MB_YESNO with an
  // icon still answers IDYES.
  switch (type & 0x0F) {
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

AnsiString text_of(const char* s) {
  // A null pointer is recorded as an empty string.
  return s ? AnsiString(s) : AnsiString();
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, uint32_t type) {
  THooks& h = hooks();
  // Recorded before the answer is sought, so a handler already finds this box in message_boxes().
  h.boxes.push_back({owner, text_of(text), text_of(caption), type});
  // Queued answers win over the handler: after two queued answers, the third box is the first to
  // reach it.
  if (!h.box_answers.empty()) {
    int answer = h.box_answers.front();
    h.box_answers.pop_front();
    return answer;
  }
  if (h.box_handler) return h.box_handler(h.boxes.back());
  return default_button(type);
}

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters,
                        const char*, int) {
  hooks().shell_calls.push_back({text_of(operation), text_of(file), text_of(parameters)});
  return reinterpret_cast<HINSTANCE>(33);
}

TModalResult RunModalLoop(TWinControl* form) {
  THooks& h = hooks();
  ++h.modal_loops;
  // The loop handles messages, which run code of their own.
  TCallOut loop;
  const TModalResult result = h.modal_handler ? h.modal_handler(form) : mrNone;
  // Reached only when the handler returns normally; an exception leaves through the destructor of
  // loop.
  loop.returned();
  return result == mrNone ? mrCancel : result;
}

TComponent* RunPopupMenu(TComponent* menu, int x, int y) {
  THooks& h = hooks();
  h.popups.push_back({menu, {x, y}});
  return h.popup_handler ? h.popup_handler(menu, {x, y}) : nullptr;
}

namespace headless {

void answer_message_boxes(std::vector<int> answers) {
  // Appends, so answers left from earlier calls are used first.
  hooks().box_answers.insert(hooks().box_answers.end(), answers.begin(), answers.end());
}
void set_message_box_handler(std::function<int(const TMessageBoxCall&)> handler) {
  hooks().box_handler = std::move(handler);
}
const std::vector<TMessageBoxCall>& message_boxes() {
  // The live list, not a copy: it grows with later boxes, and reset_dialogs empties it.
  return hooks().boxes;
}
void set_modal_handler(std::function<TModalResult(TWinControl*)> handler) {
  hooks().modal_handler = std::move(handler);
}
size_t modal_loops() {
  return hooks().modal_loops;
}
void set_popup_handler(std::function<TComponent*(TComponent*, TPoint)> handler) {
  hooks().popup_handler = std::move(handler);
}
const std::vector<TPopupCall>& popups() {
  return hooks().popups;
}
const std::vector<TShellCall>& shell_calls() {
  return hooks().shell_calls;
}
void reset_dialogs() {
  // Assigns into the existing object, so its address stays the same, but references to recorded
  // entries end here.
  hooks() = THooks{};
}

}  // namespace headless
