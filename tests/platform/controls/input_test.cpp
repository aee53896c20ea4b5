/*
 * Drives the headless mouse, keyboard and wheel and checks which control gets each event, in what
 * order and in which coordinates. Input is given in screen points, mostly made by at() from a
 * control's own coordinates, and results are read from the shared journal or from a hooked window
 * procedure that records messages and passes them on. The simulated clock moves only when a test
 * advances it, so presses at one spot pair up as double clicks unless the test steps the clock
 * between them. Controls given the form as owner go with it, while extra top-level windows have no
 * owner and are freed by the test.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/controls/screen.h"
#include "platform/controls/win_const.h"

namespace {

using InputTest = HeadlessTest;

// The button's origin is subtracted from the form's point: 45 - 40 = 5 and 37 - 30 = 7. The
// journal also fixes the order, with the click arriving before the release.
TEST_F(InputTest, AClickOnANonWindowedChildReachesItInItsOwnCoordinates) {
  auto* button = new TGraphicProbe(form, journal, "Button");
  button->SetParent(form);
  button->SetBounds(40, 30, 60, 20);
  auto* below = new TGraphicProbe(form, journal, "Below");  // joins on top ...
  below->SetParent(form);
  below->SetBounds(40, 30, 60, 20);
  below->SendToBack();  // ... and is sent under Button
  headless::click(at(form, 45, 37));
  EXPECT_EQ(journal, (TJournal{"Button down 5,7", "Button click", "Button up 5,7"}));

  journal.clear();
  // One second is more than the double-click time of 500, so the next press at this spot counts as
  // a fresh single press.
  headless::advance_clock(1000);
  headless::mouse_down(at(form, 45, 37));
  // While captured, the coordinates still count from the button's corner, so the release reads 300
  // - 40 = 260 and 200 - 30 = 170, well outside its 60 x 20 area.
  headless::mouse_move(at(form, 300, 200));  // captured: still the button's
  headless::mouse_up(at(form, 300, 200));
  EXPECT_EQ(journal,
            (TJournal{"Button down 5,7", "Button up 260,170"}));  // released outside: no click

  journal.clear();
  headless::advance_clock(1000);
  // A disabled non-windowed control is passed over by the hit test, so the sibling under it, with
  // the same bounds, gets the click.
  button->SetEnabled(false);
  headless::click(at(form, 45, 37));
  EXPECT_EQ(journal, (TJournal{"Below down 5,7", "Below click", "Below up 5,7"}));
}

TEST_F(InputTest, TwoPressesWithinTheDoubleClickTimeAndSizeMakeADoubleClick) {
  struct Case {
    const char* name;
    DWORD pause;
    int dx;
    bool double_click;
  };
  // Both limits are tested from either side: a pause of 500 still pairs and 501 does not, a shift
  // of 2 pixels still pairs and 3 does not.
  const Case cases[] = {
      {"same_place_quickly", 0, 0, true}, {"at_the_time_limit", 500, 0, true},
      {"too_slow", 501, 0, false},        {"within_the_rectangle", 0, 2, true},
      {"too_far", 0, 3, false},
  };
  std::vector<UINT> messages;
  // The old procedure is kept and called from the new one; without that the form would no longer
  // handle its messages and the journal would stay empty.
  TWndMethod own = form->WindowProc();
  form->SetWindowProc([&](TMessage& m) {
    // The three left-button messages have consecutive values, down, up and double click, so one
    // range test catches exactly these.
    if (m.Msg >= WM_LBUTTONDOWN && m.Msg <= WM_LBUTTONDBLCLK) messages.push_back(m.Msg);
    own(m);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    messages.clear();
    // Separates the cases, or the first press of a case could pair with the last press of the case
    // before it.
    headless::advance_clock(1000);
    headless::click(at(form, 10, 10));
    headless::advance_clock(c.pause);
    headless::click(at(form, 10 + c.dx, 10));
    UINT second = c.double_click ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP}));
    TJournal expected{"Form down 10,10", "Form click", "Form up 10,10"};
    std::string second_at = xy(10 + c.dx, 10);
    // A double click replaces the second click instead of adding to it: the form gets DblClick
    // before the press itself, and no further Click.
    if (c.double_click)
      expected.insert(expected.end(),
                      {"Form dblclick", "Form down2 " + second_at, "Form up " + second_at});
    else
      expected.insert(expected.end(),
                      {"Form down " + second_at, "Form click", "Form up " + second_at});
    EXPECT_EQ(journal, expected);
  }
}

TEST_F(InputTest, AChildWithoutDoubleClicksGetsTheSecondPressAsAPress) {
  auto* child = new TGraphicProbe(form, journal, "Child");
  child->SetParent(form);
  child->SetBounds(0, 0, 50, 50);
  // Only the control style is changed here. Without csDoubleClicks the second press arrives as a
  // plain "down" without ssDouble, and it makes a second Click rather than a DblClick.
  child->SetControlStyle(child->ControlStyle() - TControlStyle{csDoubleClicks});
  headless::double_click(at(form, 5, 5));
  EXPECT_EQ(journal, (TJournal{"Child down 5,5", "Child click", "Child up 5,5", "Child down 5,5",
                               "Child click", "Child up 5,5"}));
}

// Journals the key messages it gets; a CN_KEYDOWN answer may stop the key.
class TKeyProbe : public TWinControl {
 public:
  TKeyProbe(TComponent* owner, TJournal& journal) : TWinControl(owner), journal_(journal) {}
  // Zero lets the key go on its normal way; any other value is returned as the answer to
  // CN_KEYDOWN.
  LRESULT cn_answer = 0;

  void Dispatch(TMessage& m) override {
    switch (m.Msg) {
      case CN_KEYDOWN:
        journal_.push_back("CN_KEYDOWN " + std::to_string(m.WParam));
        break;
      case WM_KEYDOWN:
        journal_.push_back("WM_KEYDOWN " + std::to_string(m.WParam));
        break;
      case CN_CHAR:
        journal_.push_back("CN_CHAR " + std::string(1, static_cast<char>(m.WParam)));
        break;
      case WM_CHAR:
        journal_.push_back("WM_CHAR " + std::string(1, static_cast<char>(m.WParam)));
        break;
      case WM_KEYUP:
        journal_.push_back("WM_KEYUP " + std::to_string(m.WParam));
        break;
      case WM_SYSKEYDOWN:
        journal_.push_back("WM_SYSKEYDOWN " + std::to_string(m.WParam));
        break;
      default:
        break;
    }
    // The message is already journaled by now. Returning without the inherited Dispatch leaves the
    // answer as the final result, so no WM_KEYDOWN and no character follow.
    if (m.Msg == CN_KEYDOWN && cn_answer) {
      m.Result = cn_answer;
      return;
    }
    TWinControl::Dispatch(m);
  }

 private:
  TJournal& journal_;
};

TEST_F(InputTest, KeysGoToTheFocusCnKeyDownFirstAndANonZeroAnswerStopsThem) {
  auto* edit = new TKeyProbe(form, journal);
  edit->SetParent(form);
  edit->SetFocus();
  TShiftState shift_seen;
  edit->OnKeyDown = [&](TObject*, uint16_t&, TShiftState s) { shift_seen = s; };
  // Shift is pressed as a key of its own, code 16, before the A and released after it. It yields
  // no character, so only the A has CN_CHAR and WM_CHAR lines.
  headless::press_key('A', {ssShift});
  EXPECT_EQ(journal, (TJournal{"CN_KEYDOWN 16", "WM_KEYDOWN 16", "CN_KEYDOWN 65", "WM_KEYDOWN 65",
                               "CN_CHAR A", "WM_CHAR A", "WM_KEYUP 65", "WM_KEYUP 16"}));
  EXPECT_EQ(shift_seen, TShiftState{ssShift});

  journal.clear();
  // The release is still delivered: only the press and its character are stopped by the answer.
  edit->cn_answer = 1;
  headless::press_key('B');
  EXPECT_EQ(journal, (TJournal{"CN_KEYDOWN 66", "WM_KEYUP 66"}));

  journal.clear();
  edit->cn_answer = 0;
  // Maps a to A and b to B by their distance, as in 98 - 97 + 65 = 66, and turns x into 0, which
  // means no character.
  edit->OnKeyPress = [](TObject*, char& key) {
    key = key == 'x' ? 0 : static_cast<char>(key - 'a' + 'A');
  };
  std::string typed;
  TWndMethod own = edit->WindowProc();
  // The original procedure runs first because the character is rewritten during it. Reading WParam
  // earlier would give the typed "axb", and the zero test drops the swallowed x.
  edit->SetWindowProc([&](TMessage& m) {
    own(m);
    if (m.Msg == WM_CHAR && m.WParam) typed += static_cast<char>(m.WParam);
  });
  headless::type_text("axb");
  EXPECT_EQ(typed, "AB");  // KeyPress rewrote the characters and swallowed x

  journal.clear();
  // With Alt held, both presses come as WM_SYSKEYDOWN, 18 for Alt and 70 for F. The probe has no
  // case for a system key release, so letting go of F leaves no line.
  headless::press_key('F', {ssAlt});
  EXPECT_EQ(journal,
            (TJournal{"WM_SYSKEYDOWN 18", "WM_SYSKEYDOWN 70", "WM_KEYUP 18"}));  // no character
  EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(InputTest, TheKeyStateTableFollowsPressesAndToggles) {
  // GetKeyState returns a signed 16-bit value whose top bit means the key is down, so a held key
  // reads as negative.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  headless::key_down(VK_CONTROL);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_EQ(KeyboardStateToShiftState(), TShiftState{ssCtrl});
  headless::key_up(VK_CONTROL);
  EXPECT_EQ(KeyboardStateToShiftState(), TShiftState{});
  // Caps Lock is a toggle: its low bit flips with each full press and stays after the release,
  // giving 1 and then 0.
  headless::press_key(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
  headless::press_key(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
}

// The edit's handler leaves the handled flag alone and the panel has no handler, so the wheel
// climbs to the form. There OnMouseWheel gets the signed delta without handling it, and the
// negative delta also selects OnMouseWheelDown, which ends the search.
TEST_F(InputTest, TheWheelGoesToTheFocusAndUpTheParentsUntilHandled) {
  auto* panel = new TWinControl(form);
  panel->SetParent(form);
  auto* edit = new TWinControl(form);
  edit->SetParent(panel);
  edit->SetFocus();
  std::vector<std::string> seen;
  int form_delta = 0;
  edit->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { seen.push_back("edit"); };
  form->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    seen.push_back("form down");
    handled = true;
  };
  form->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool&) { form_delta = delta; };
  headless::wheel(-WHEEL_DELTA);
  EXPECT_EQ(seen, (std::vector<std::string>{"edit", "form down"}));
  EXPECT_EQ(form_delta, -WHEEL_DELTA);
}

TEST_F(InputTest, TheMouseEntersAndLeavesControlsAndPicksTheirCursor) {
  auto* splitter = new TGraphicProbe(form, journal, "Splitter");
  splitter->SetParent(form);
  splitter->SetBounds(100, 0, 5, 300);
  splitter->SetCursor(crHSplit);
  auto* link = new TProbe(form, journal, "Link");
  link->SetParent(form);
  link->SetBounds(200, 10, 50, 20);
  link->SetCursor(crHandPoint);
  TJournal hover;
  for (TControl* c : std::initializer_list<TControl*>{splitter, link, form}) {
    TWndMethod own = c->WindowProc();
    // The old procedure and the control are captured by value because both variables end with each
    // turn of the loop, while the hooks go on running after it.
    c->SetWindowProc([&hover, own, c](TMessage& m) {
      if (m.Msg == CM_MOUSEENTER) hover.push_back("enter " + std::string(c->Name().c_str()));
      if (m.Msg == CM_MOUSELEAVE) hover.push_back("leave " + std::string(c->Name().c_str()));
      own(m);
    });
  }
  headless::mouse_move(at(form, 10, 10));
  EXPECT_EQ(GetCurrentCursor(), crDefault);
  headless::mouse_move(at(form, 102, 50));
  EXPECT_EQ(GetCurrentCursor(), crHSplit);
  headless::mouse_move(at(form, 210, 15));
  EXPECT_EQ(GetCurrentCursor(), crHandPoint);
  // This screen is a local object, so the global pointer must be cleared again before the test
  // returns, or later code would reach a destroyed object.
  TScreen screen(nullptr);
  Screen = &screen;
  screen.SetCursor(crHourGlass);  // the screen's cursor wins everywhere
  headless::mouse_move(at(form, 211, 15));
  EXPECT_EQ(GetCurrentCursor(), crHourGlass);
  // SetCursor returns the handle it replaced, which shows that the hourglass really was the
  // current one.
  HCURSOR before = SetCursor(screen.Cursors(crVSplit));  // what a control's WM_SETCURSOR does
  EXPECT_EQ(CursorOfHandle(before), crHourGlass);
  EXPECT_EQ(GetCurrentCursor(), crVSplit);
  Screen = nullptr;
  CURSORINFO info;
  ASSERT_TRUE(GetCursorInfo(&info));
  EXPECT_EQ(info.flags, CURSOR_SHOWING);
  // ShowCursor works as a counter, so the hide must be matched by a show for the cursor to come
  // back.
  ShowCursor(false);
  GetCursorInfo(&info);
  EXPECT_EQ(info.flags, 0u);
  ShowCursor(true);
  headless::mouse_move(at(form, 20, 20));
  EXPECT_EQ(hover, (TJournal{"enter Form", "leave Form", "enter Splitter", "leave Splitter",
                             "enter Link", "leave Link", "enter Form"}));
  EXPECT_EQ(headless::hovered_control(), form);
  // Neither freed control is under the mouse, so the hovered control must still be the form.
  splitter->Free();
  link->Free();
  EXPECT_EQ(headless::hovered_control(), form);
}

TEST_F(InputTest, ARightClickAsksForTheContextPopupInClientCoordinates) {
  auto* child = new TGraphicProbe(form, journal, "Child");
  child->SetParent(form);
  child->SetBounds(50, 50, 100, 100);
  // The starting value lies outside any answer expected here, so a handler that never ran would
  // show up. The child gets 60 - 50 = 10 and 70 - 50 = 20.
  TPoint asked{-99, -99};
  child->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
    asked = p;
    handled = true;
  };
  bool form_asked = false;
  // The handler leaves its flag alone and only records that it was asked. The first click must not
  // get this far, because the child has handled the request.
  form->OnContextPopup = [&](TObject*, TPoint, bool&) { form_asked = true; };
  headless::click(at(form, 60, 70), mbRight);
  EXPECT_EQ(asked, Point(10, 20));
  EXPECT_FALSE(form_asked);
  headless::click(at(form, 5, 5), mbRight);
  EXPECT_TRUE(form_asked);
}

TEST_F(InputTest, TheTopmostWindowGetsTheMouseAndAPressRaisesItsWindow) {
  auto* over = new TProbe(nullptr, journal, "Over");
  over->SetBounds(300, 200, 300, 300);  // made last: on top of the form
  over->HandleNeeded();
  // The point is inside both windows. On the screen it is 450,350, and taking off the upper
  // window's corner at 300,200 leaves 150,150.
  headless::click(at(form, 350, 250));
  EXPECT_EQ(journal.front(), "Over down 150,150");
  journal.clear();
  headless::advance_clock(1000);
  headless::click(at(form, 10, 10));  // raises the form
  headless::click(at(form, 350, 250));
  EXPECT_EQ(journal.back(), "Form up 350,250");
  over->Free();
}

TEST_F(InputTest, AWindowWithoutDoubleClicksInItsClassGetsTwoPresses) {
  class TSingleClicks : public TWinControl {
   public:
    using TWinControl::TWinControl;

   protected:
    void CreateParams(TCreateParams& params) override {
      TWinControl::CreateParams(params);
      // The style is cleared after the inherited call has filled in the parameters. A window class
      // without CS_DBLCLKS is never sent a double-click message, so the second press comes as
      // another WM_LBUTTONDOWN.
      params.WindowClass.style &= ~CS_DBLCLKS;
    }
  };
  auto* child = new TSingleClicks(form);
  child->SetParent(form);
  child->SetBounds(0, 0, 50, 50);
  std::vector<UINT> presses;
  TWndMethod own = child->WindowProc();
  child->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) presses.push_back(m.Msg);
    own(m);
  });
  headless::double_click(at(child, 5, 5));
  EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(InputTest, AControlMayFreeItselfFromItsOwnHandlers) {
  auto* closer = new TGraphicProbe(form, journal, "Closer");
  closer->SetParent(form);
  closer->SetBounds(0, 0, 20, 20);
  // The control is gone before the button is released, so the journal has no "up" line. Code that
  // runs after a handler must not touch the control without checking that it still exists.
  closer->OnClick = [&](TObject*) { closer->Free(); };
  headless::click(at(form, 5, 5));
  EXPECT_EQ(journal, (TJournal{"Closer down 5,5", "Closer click"}));
  EXPECT_EQ(form->ControlCount(), 0);

  auto* twice = new TProbe(form, journal, "Twice");
  twice->SetParent(form);
  twice->SetBounds(0, 0, 20, 20);
  twice->OnDblClick = [&](TObject*) { twice->Free(); };
  // The last click was at the same point, so without this step the first press of the pair could
  // already count as a double click.
  headless::advance_clock(1000);
  headless::double_click(at(form, 5, 5));
  EXPECT_EQ(form->ControlCount(), 0);

  auto* edit = new TWinControl(form);
  edit->SetParent(form);
  edit->SetFocus();
  // The focused window is freed between the key press and its character, and the focus must end up
  // empty instead of pointing at it.
  edit->OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { edit->Free(); };
  headless::press_key('A');
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, ACapturedWindowGetsTheMouseEvenOutsideIt) {
  auto* other = new TProbe(nullptr, journal, "Other");
  other->SetBounds(600, 100, 100, 100);
  other->HandleNeeded();
  SetCapture(form->Handle());
  // The point is on the other window, yet the form gets it in its own coordinates: 600 + 10 - 100
  // = 510 and 100 + 10 - 100 = 10.
  headless::mouse_down(at(other, 10, 10));
  headless::mouse_up(at(other, 10, 10));
  EXPECT_EQ(journal.front(), "Form down 510,10");
  EXPECT_EQ(GetCapture(), nullptr);  // the release ended the capture
  journal.clear();
  // The clock has not moved since the press at this point, but that press went to the form, so
  // this one is still a plain "down" for its new receiver.
  headless::click(at(other, 10, 10));
  EXPECT_EQ(journal.front(), "Other down 10,10");
  other->Free();
}

}  // namespace
