/*
 * Checks how window messages travel to a control: sent at once or through the queue, past a
 * replaced window procedure, towards a control that was freed, and as focus changes and Tab
 * handling. A listener control answers one private message with twice its WParam and writes it
 * into a journal, so a test can compare what arrived with what it sent. Posted messages wait until
 * a test pumps them with DispatchPostedMessage, so a check before the pump and one after it prove
 * different things. The fixture's form owns the listeners and is the parent under which they get
 * their windows.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/controls/edit.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"

namespace {

// Answers a private message and journals every message it dispatches.
class TListener : public TWinControl {
 public:
  static constexpr UINT WM_PING = WM_USER + 1235;

  TListener(TComponent* owner, TJournal& journal) : TWinControl(owner), journal_(journal) {}

  // A ping ends here and never reaches the base class; other messages go on to it without leaving
  // a journal entry.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_PING) {
      journal_.push_back("ping " + std::to_string(m.WParam));
      // Doubling tells a real answer from the 0 of an unhandled message: WParam 2 comes back as 4.
      m.Result = static_cast<LRESULT>(m.WParam) * 2;
      return;
    }
    TWinControl::Dispatch(m);
  }

 private:
  TJournal& journal_;
};

using MessageTest = HeadlessTest;

TEST_F(MessageTest, PerformAndSendMessageAnswerAtOncePostMessageWaitsForTheQueue) {
  auto* listener = new TListener(form, journal);
  listener->SetParent(form);
  HWND hwnd = listener->Handle();
  EXPECT_EQ(listener->Perform(TListener::WM_PING, 1), 2);
  EXPECT_EQ(SendMessage(hwnd, TListener::WM_PING, 2, 0), 4);
  EXPECT_TRUE(PostMessage(hwnd, TListener::WM_PING, 3, 0));
  EXPECT_TRUE(PostMessage(hwnd, TListener::WM_PING, 4, 0));
  // 3 and 4 are still queued here, so the journal holds the two direct calls alone.
  EXPECT_EQ(journal, (TJournal{"ping 1", "ping 2"}));
  EXPECT_EQ(PostedMessageCount(), 2u);
  while (DispatchPostedMessage()) {
  }
  EXPECT_EQ(journal, (TJournal{"ping 1", "ping 2", "ping 3", "ping 4"}));
  // A fresh handle that belongs to no window: posting reports failure, while sending can only
  // answer 0.
  EXPECT_FALSE(PostMessage(NewWindowHandle(), TListener::WM_PING, 5, 0));
  EXPECT_EQ(SendMessage(NewWindowHandle(), TListener::WM_PING, 5, 0), 0);
}

TEST_F(MessageTest, AReplacedWindowProcSeesEveryMessageFirstAndMayPassItOn) {
  auto* listener = new TListener(form, journal);
  listener->SetParent(form);
  // Fetched before the replacement, because the new procedure needs it to pass messages on.
  TWndMethod previous = listener->WindowProc();
  std::vector<UINT> seen;
  bool swallow = false;
  listener->SetWindowProc([&](TMessage& m) {
    seen.push_back(m.Msg);
    if (!swallow) previous(m);
  });
  // The move and resize account for the first two messages looked for below, the click for the
  // other four. The check asks whether each was seen, not in which order.
  listener->SetBounds(10, 10, 50, 20);
  headless::click(at(listener, 5, 5));
  EXPECT_EQ(listener->Perform(TListener::WM_PING, 7), 14);
  PostMessage(listener->Handle(), TListener::WM_PING, 8, 0);
  DispatchPostedMessage();
  for (UINT msg :
       {WM_WINDOWPOSCHANGED, WM_SIZE, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP})
    EXPECT_NE(std::find(seen.begin(), seen.end(), msg), seen.end()) << msg;
  EXPECT_EQ(journal, (TJournal{"ping 7", "ping 8"}));

  // From here the procedure still records messages but drops them, so ping 9 gets the untouched
  // result 0 and no journal entry.
  swallow = true;
  EXPECT_EQ(listener->Perform(TListener::WM_PING, 9), 0);
  listener->SetWindowProc(nullptr);  // back to the control's own
  EXPECT_EQ(listener->Perform(TListener::WM_PING, 10), 20);
  EXPECT_EQ(journal.back(), "ping 10");
}

TEST_F(MessageTest, MessagesPostedToAFreedControlAreDroppedUnseen) {
  TJournal pings;
  auto* doomed = new TListener(form, pings);
  doomed->SetParent(form);
  auto* survivor = new TListener(form, pings);
  survivor->SetParent(form);
  // The handle is read while the control lives; after Free it is the only way left to name the
  // window.
  HWND gone = doomed->Handle();
  PostMessage(gone, TListener::WM_PING, 1, 0);
  PostMessage(survivor->Handle(), TListener::WM_PING, 2, 0);
  PostMessage(gone, TListener::WM_PING, 3, 0);
  // Gives the doomed window a timer as well, so that advancing the clock later would expose a tick
  // still aimed at the freed control.
  SetTimer(gone, 1, 60, nullptr);
  doomed->Free();
  EXPECT_FALSE(IsWindow(gone));
  while (DispatchPostedMessage()) {
  }
  headless::advance_clock(200);
  // Pings 1 and 3 were queued around the survivor's ping, so dropping them must not disturb the
  // message between them.
  EXPECT_EQ(pings, (TJournal{"ping 2"}));
  EXPECT_FALSE(PostMessage(gone, TListener::WM_PING, 4, 0));
}

TEST_F(MessageTest, HandlesAreMadeOnDemandDestroyedWithTheParentLinkAndRemade) {
  auto* panel = new TWinControl(form);
  auto* inner = new TWinControl(form);
  auto* hidden = new TWinControl(form);
  hidden->SetVisible(false);
  // Has neither owner nor parent, so no window exists yet and a child placed in it gets none
  // either.
  TWinControl loose(nullptr);
  inner->SetParent(&loose);
  EXPECT_FALSE(inner->HandleAllocated());
  panel->SetParent(form);  // the form's window exists: the child gets one too
  EXPECT_TRUE(panel->HandleAllocated());
  hidden->SetParent(form);
  EXPECT_FALSE(hidden->HandleAllocated());
  hidden->Show();
  EXPECT_TRUE(hidden->HandleAllocated());

  inner->Handle();  // asking a child makes its parent's first
  EXPECT_TRUE(loose.HandleAllocated());
  EXPECT_EQ(GetParent(inner->Handle()), loose.Handle());
  EXPECT_TRUE(IsChild(form->Handle(), panel->Handle()));

  // RecreateWnd replaces the window, so a handle kept from before it is dead afterwards.
  // FindControl has to map the new one to the same control.
  HWND before = panel->Handle();
  SetWindowLong(before, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetWindowLong(before, GWL_EXSTYLE), static_cast<LONG>(WS_EX_CONTROLPARENT));
  panel->RecreateWnd();
  EXPECT_NE(panel->Handle(), before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(FindControl(panel->Handle()), panel);

  HWND inner_handle = inner->Handle();
  inner->SetParent(nullptr);  // leaving the parent destroys the window
  EXPECT_FALSE(inner->HandleAllocated());
  EXPECT_FALSE(IsWindow(inner_handle));
  inner->Free();
}

TEST_F(MessageTest, FocusMovesWithKillAndSetFocusThenExitAndEnterUpToTheCommonParent) {
  TJournal events;
  // The returned handler outlives this call, so it copies the text pointer and refers only to the
  // events list of the test.
  auto note = [&](const char* what) {
    return [&events, what](TObject*) { events.push_back(what); };
  };
  auto* left = new TWinControl(form);
  auto* left_edit = new TWinControl(form);
  auto* right = new TWinControl(form);
  auto* right_edit = new TWinControl(form);
  left->SetParent(form);
  left_edit->SetParent(left);
  right->SetParent(form);
  right_edit->SetParent(right);
  left->OnExit = note("exit left");
  left_edit->OnExit = note("exit left_edit");
  right->OnEnter = note("enter right");
  right_edit->OnEnter = note("enter right_edit");
  form->OnEnter = note("enter form");
  left_edit->SetFocus();
  // Drops the entries of the first focusing, so that what follows belongs to the move from
  // left_edit to right_edit.
  events.clear();

  HWND killed_for = nullptr, set_from = nullptr;
  TWndMethod left_proc = left_edit->WindowProc();
  left_edit->SetWindowProc([&](TMessage& m) {
    // Each focus message names the other window: WM_KILLFOCUS the one gaining the focus,
    // WM_SETFOCUS the one losing it.
    if (m.Msg == WM_KILLFOCUS) killed_for = TWMFocus{m}.FocusedWnd();
    left_proc(m);
  });
  TWndMethod right_proc = right_edit->WindowProc();
  right_edit->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_SETFOCUS) set_from = TWMFocus{m}.FocusedWnd();
    right_proc(m);
  });
  right_edit->SetFocus();
  EXPECT_TRUE(right_edit->Focused());
  EXPECT_EQ(killed_for, right_edit->Handle());
  EXPECT_EQ(set_from, left_edit->Handle());
  // Exits run from the inner control outwards, enters from the outer one inwards. The form is the
  // common parent, so its OnEnter adds no entry.
  EXPECT_EQ(events, (TJournal{"exit left_edit", "exit left", "enter right", "enter right_edit"}));

  right->Hide();  // hiding the window with the focus takes it away
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_THROW(right_edit->SetFocus(), EInvalidOperation);
  left->SetEnabled(false);
  EXPECT_FALSE(left_edit->CanFocus());
}

// Hiding a panel moves the focus out of it first. The focused edit's OnExit
// that frees the edit ends the edit's handling of the exit alone: the panel
// is hidden and the hiding returns. One that frees the panel ends the
// hiding with the library's error naming it.
TEST_F(MessageTest, HidingAPanelGoesOnWhenTheEditLeftGoesAndEndsWhenThePanelGoes) {
  for (const bool frees_panel : {false, true}) {
    SCOPED_TRACE(frees_panel ? "OnExit frees the panel" : "OnExit frees the edit");
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* edit = new TEdit(form);
    edit->SetParent(panel);
    edit->SetFocus();
    // The pointers are captured by copy, and the handler runs while the panel is still being
    // hidden.
    edit->OnExit = TNotifyEvent([=](TObject*) {
      if (frees_panel)
        panel->Free();
      else
        edit->Free();
    });
    std::string error;
    try {
      panel->SetVisible(false);
    } catch (const EInvalidOperation& e) {
      error = e.Message.c_str();
    }
    EXPECT_EQ(GetFocus(), nullptr);
    if (frees_panel) {
      EXPECT_EQ(error, "A TPanel was freed by code that the library called; the operation cannot go on");
      // The panel is already gone, so the Visible check and the Free below would touch freed
      // memory.
      continue;
    }
    EXPECT_EQ(error, "");
    EXPECT_FALSE(panel->Visible());
    panel->Free();
  }
}

TEST_F(MessageTest, TabMovesTheFocusInTabOrderUnlessTheControlWantsTabs) {
  std::vector<TWinControl*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* box = new TWinControl(form);
    box->SetParent(form);
    box->SetTabStop(true);
    boxes.push_back(box);
  }
  boxes[2]->SetTabOrder(0);  // tab order: 2, 0, 1
  boxes[2]->SetFocus();
  // From box 2 the focus goes to 0, then 1, then wraps round to 2; with Shift it wraps back to 1.
  headless::press_key(VK_TAB);
  EXPECT_TRUE(boxes[0]->Focused());
  headless::press_key(VK_TAB);
  EXPECT_TRUE(boxes[1]->Focused());
  headless::press_key(VK_TAB);
  EXPECT_TRUE(boxes[2]->Focused());
  headless::press_key(VK_TAB, {ssShift});
  EXPECT_TRUE(boxes[1]->Focused());

  // Answering WM_GETDLGCODE with DLGC_WANTTAB claims the Tab key for the control, so the focus
  // stays where it is.
  TWndMethod own = boxes[1]->WindowProc();
  boxes[1]->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_GETDLGCODE)
      m.Result = DLGC_WANTTAB;
    else
      own(m);
  });
  headless::press_key(VK_TAB);
  EXPECT_TRUE(boxes[1]->Focused());
}

}  // namespace
