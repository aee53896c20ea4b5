/*
 * Exercises the application object and the services around it with no real desktop. The tests post
 * messages, hand over work from another thread or advance a simulated clock, then let the
 * application take its steps and look at what the headless layer recorded. Scripted answers stand
 * in for a user wherever a dialog, modal loop or popup menu would wait. Some tests replace
 * process-wide state (the global application, the console flag, the clipboard, the monitor list),
 * so the order of setting and restoring it matters.
 */
#include <gtest/gtest.h>

#include <thread>

#include "headless_fixture.h"
#include "platform/controls/application.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/mouse.h"
#include "platform/controls/screen.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/timer.h"
#include "platform/rtl/main_thread.h"

namespace {

// Throws from a private message.
class TFaulty : public TWinControl {
 public:
  using TWinControl::TWinControl;
  // One message raises the library's exception and the next a plain std::runtime_error, so both
  // catch paths can be tried with one control. Other messages must go on to the base class, or the
  // window would lose its ordinary handling.
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_USER) throw EInvalidOperation("Broken handler");
    if (m.Msg == WM_USER + 1) throw std::runtime_error("plain failure");
    TWinControl::Dispatch(m);
  }
};

class ApplicationTest : public HeadlessTest {
 protected:
  // Made anew for each test and not installed as the global Application; a test of code that reads
  // the global has to swap it in.
  TApplication app{nullptr};
};

TEST_F(ApplicationTest, ProcessMessagesDrainsPostedMessagesThreadWorkAndPaints) {
  int painted = 0;
  // The form's own procedure is kept so that the replacement can pass messages on to it; without
  // that the paint would be counted but not handled.
  TWndMethod own = form->WindowProc();
  std::vector<UINT> seen;
  form->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_PAINT) ++painted;
    if (m.Msg == WM_USER) {
      seen.push_back(m.Msg);
      // The test posts once and the handler posts again at sizes 1 and 2, then stops at 3. The
      // bound is needed because ProcessMessages keeps going while messages arrive.
      if (seen.size() < 3)
        PostMessage(form->Handle(), WM_USER, 0, 0);  // posted while draining: also delivered
    }
    own(m);
  });
  bool synchronized = false;
  std::thread worker([&] { PostToMainThread([&] { synchronized = true; }); });
  // The join returns before the main thread has processed anything, so PostToMainThread only
  // queues its work and does not wait for it. It also makes certain that the work is queued before
  // ProcessMessages runs.
  worker.join();
  PostMessage(form->Handle(), WM_USER, 0, 0);
  app.ProcessMessages();
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(synchronized);
  EXPECT_EQ(painted, 1);  // the new window was invalid once
  EXPECT_EQ(PostedMessageCount(), 0u);
  app.ProcessMessages();
  EXPECT_EQ(painted, 1);
}

TEST_F(ApplicationTest, HandleMessageTakesOneStepAndIdlesWhenThereIsNone) {
  // Clears the new window's first paint out of the way, so that the two messages posted next are
  // the only steps left to take.
  app.ProcessMessages();
  PostMessage(form->Handle(), WM_USER, 0, 0);
  PostMessage(form->Handle(), WM_USER, 0, 0);
  app.HandleMessage();
  EXPECT_EQ(PostedMessageCount(), 1u);
  app.HandleMessage();
  int idles = 0;
  app.OnIdle = [&](TObject*, bool& done) {
    ++idles;
    done = true;
  };
  // The two earlier calls used up both messages, so this one finds nothing to do and calls OnIdle.
  app.HandleMessage();
  EXPECT_EQ(idles, 1);
  bool ran = false;
  std::thread worker([&] { PostToMainThread([&] { ran = true; }); });
  worker.join();
  app.HandleMessage();  // work handed over by another thread is a step too
  EXPECT_TRUE(ran);
}

TEST_F(ApplicationTest, AnExceptionFromAMessageGoesToOnExceptionElseToAMessageBox) {
  auto* faulty = new TFaulty(form);
  faulty->SetParent(form);
  app.SetTitle("Cube");
  PostMessage(faulty->Handle(), WM_USER, 0, 0);
  // Posted behind a message whose handler throws: it must still be delivered, since an exception
  // ends only the handling of its own message.
  PostMessage(faulty->Handle(), WM_USER + 1, 0, 0);
  app.ProcessMessages();
  ASSERT_EQ(headless::message_boxes().size(), 2u);
  // The box shows the message with a full stop added; OnException below receives it without one.
  EXPECT_EQ(headless::message_boxes()[0].Text, "Broken handler.");
  EXPECT_EQ(headless::message_boxes()[0].Caption, "Cube");
  EXPECT_EQ(headless::message_boxes()[0].Type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(headless::message_boxes()[1].Text, "plain failure.");

  std::vector<std::string> caught;
  app.OnException = [&](TObject*, Exception* e) { caught.push_back(e->Message); };
  PostMessage(faulty->Handle(), WM_USER, 0, 0);
  app.ProcessMessages();
  EXPECT_EQ(caught, (std::vector<std::string>{"Broken handler"}));
  EXPECT_EQ(headless::message_boxes().size(), 2u);
}

TEST_F(ApplicationTest, AConsoleProgramIsWindowedOnlyWithAMainFormWhoseWindowExists) {
  // IsWindowedApplication takes no argument and looks at the global, so the test's application is
  // installed for the duration. It has to be taken out again at the end, because app dies with the
  // fixture.
  TApplication* keep = std::exchange(Application, &app);
  auto* main = new TWinControl(nullptr);
  EXPECT_FALSE(IsWindowedApplication());
  app.SetMainForm(main);
  EXPECT_EQ(app.MainForm(), main);
  EXPECT_FALSE(IsWindowedApplication());
  main->HandleNeeded();
  EXPECT_TRUE(IsWindowedApplication());
  main->Free();
  EXPECT_EQ(app.MainForm(), nullptr);  // forgotten when freed
  EXPECT_FALSE(IsWindowedApplication());
  // With the console flag off the answer is true even though the main form is gone. The flag is
  // global and is set back for the tests that follow.
  IsConsole = false;
  EXPECT_TRUE(IsWindowedApplication());
  IsConsole = true;
  Application = keep;
}

TEST_F(ApplicationTest, ATimerComponentTicksWhileEnabledWithAHandler) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(200);
  headless::advance_clock(1000);  // no handler: not running
  timer.SetOnTimer([&](TObject*) { ++ticks; });
  // At an interval of 200 the ticks fall at 200 and 400; the remaining 50 are too short for a
  // third.
  headless::advance_clock(450);
  EXPECT_EQ(ticks, 2);
  timer.SetEnabled(false);
  headless::advance_clock(1000);
  EXPECT_EQ(ticks, 2);
  timer.SetEnabled(true);
  // An interval of zero keeps the timer still although it is enabled and has a handler.
  timer.SetInterval(0);
  headless::advance_clock(1000);
  EXPECT_EQ(ticks, 2);
}

TEST_F(ApplicationTest, DialogsAnswerAsScriptedAndRecordWhatWasAsked) {
  EXPECT_EQ(MessageBoxA(nullptr, "Wrap?", "Search", MB_YESNO | MB_ICONQUESTION),
            IDYES);  // unscripted: default button
  // The answers are used up in order, one for each box, whether the application or the plain
  // function asks.
  headless::answer_message_boxes({IDNO, IDCANCEL});
  EXPECT_EQ(app.MessageBox("Again?", "Search", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Editor", MB_YESNOCANCEL), IDCANCEL);
  headless::set_message_box_handler(
      [](const headless::TMessageBoxCall& call) { return call.Text == "Ok?" ? IDOK : IDCANCEL; });
  EXPECT_EQ(MessageBoxA(nullptr, "Ok?", "", MB_OKCANCEL), IDOK);
  ASSERT_EQ(headless::message_boxes().size(), 4u);
  // Call 1 is the box asked through the application, which passes its own window as the owner; the
  // direct calls pass null.
  EXPECT_EQ(headless::message_boxes()[1].Owner, app.Handle());

  EXPECT_EQ(RunModalLoop(form), mrCancel);
  headless::set_modal_handler([](TWinControl* f) {
    f->SetCaption("seen");
    return mrOk;
  });
  EXPECT_EQ(RunModalLoop(form), mrOk);
  EXPECT_EQ(form->Caption(), "seen");
  // The unscripted loop that ended with mrCancel is counted as well.
  EXPECT_EQ(headless::modal_loops(), 2u);

  TComponent menu(nullptr), item(&menu);
  EXPECT_EQ(RunPopupMenu(&menu, 5, 6), nullptr);
  headless::set_popup_handler([&](TComponent*, TPoint) { return &item; });
  EXPECT_EQ(RunPopupMenu(&menu, 7, 8), &item);
  ASSERT_EQ(headless::popups().size(), 2u);
  EXPECT_EQ(headless::popups()[1].At, Point(7, 8));

  // ShellExecute reports success with a value above 32.
  EXPECT_EQ(reinterpret_cast<intptr_t>(
                ShellExecuteA(nullptr, "open", "http://example.org/help", nullptr, nullptr, 1)),
            33);
  ASSERT_EQ(headless::shell_calls().size(), 1u);
  EXPECT_EQ(headless::shell_calls()[0].File, "http://example.org/help");
}

TEST(ClipboardTest, HoldsTextForThisProcess) {
  TClipboard* clipboard = Clipboard();
  // The clipboard is shared by the whole process, so text left by earlier code is removed before
  // the first check.
  clipboard->Clear();
  EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));
  clipboard->SetAsText("North;South");
  EXPECT_TRUE(clipboard->HasFormat(CF_TEXT));
  char buffer[6];
  // Six bytes hold five characters and the terminator, so the text is cut to "North"; the returned
  // length leaves the terminator out.
  EXPECT_EQ(clipboard->GetTextBuf(buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "North");
  EXPECT_EQ(clipboard->GetTextBuf(buffer, 0), 0);
  clipboard->Clear();
  EXPECT_EQ(clipboard->AsText(), "");
}

TEST(DisplayTest, MetricsAreFixedAndMonitorsPlacePopups) {
  EXPECT_EQ(GetSystemMetrics(SM_CYVTHUMB), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXHTHUMB), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
  EXPECT_EQ(GetSystemMetrics(-1), 0);
  EXPECT_EQ(Mouse->WheelScrollLines(), 3);
  EXPECT_EQ(GetDoubleClickTime(), 500u);

  // Built before the monitors are changed below, yet it answers for the new ones, so it does not
  // keep the layout it was constructed with.
  TScreen screen(nullptr);
  EXPECT_EQ(screen.Width(), 1280);
  EXPECT_EQ(screen.WorkAreaRect(), Rect(0, 0, 1280, 984));
  // Two monitors side by side, 1920 and 1280 wide, which gives the virtual width of 3200. Only the
  // first has a work area smaller than its bounds.
  headless::set_monitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)},
                          {Rect(1920, 0, 3200, 1024), Rect(1920, 0, 3200, 1024)}});
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(screen.MonitorFromPoint({2000, 10})->MonitorNum(), 1);
  EXPECT_EQ(screen.MonitorFromPoint({5000, 10})->MonitorNum(), 1);  // nearest
  EXPECT_EQ(screen.MonitorFromPoint({5000, 10}, mdNull), nullptr);
  // The rectangle spans 1800 to 2100: 120 pixels lie on monitor 0 and 180 on monitor 1.
  EXPECT_EQ(screen.MonitorFromRect(Rect(1800, 0, 2100, 10))->MonitorNum(), 1);  // most of it
  TWinControl popup(nullptr);
  // Spans 1900 to 2100, so 20 pixels are on the first monitor and 180 on the second, whose work
  // area is the one expected.
  popup.SetBounds(1900, 100, 200, 100);
  EXPECT_EQ(screen.MonitorFromWindow(&popup)->WorkareaRect(), Rect(1920, 0, 3200, 1024));
  EXPECT_THROW(screen.Monitors(2), EListError);
  // An empty list brings back the single default monitor instead of leaving none.
  headless::set_monitors({});
  EXPECT_EQ(screen.MonitorCount(), 1);
}

}  // namespace
