// Shared test fixture: a top-level window on the headless screen, and
// controls that write what happens to them into one journal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/custom_control.h"
#include "platform/controls/graphic_control.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"

using TJournal = std::vector<std::string>;

inline std::string xy(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

// Journals its mouse and click virtuals as "<name> <event> x,y".
template <class Base>
class TProbeOf : public Base {
 public:
  // The journal is held by reference, so the vector must outlive the probe. All probes of one test
  // share it, which makes the order between controls visible as well.
  TProbeOf(TComponent* owner, TJournal& journal, const char* name)
      : Base(owner), journal_(journal) {
    this->SetName(name);
  }

  void note(const std::string& what) {
    journal_.push_back(std::string(this->Name().c_str()) + " " + what);
  }

 protected:
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    // A press flagged ssDouble is written as "down2". Any button other than the left one gets the
    // "R " mark.
    note(std::string(s.Contains(ssDouble) ? "down2 " : "down ") + (b == mbLeft ? "" : "R ") +
         xy(x, y));
    Base::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    note(std::string("up ") + (b == mbLeft ? "" : "R ") + xy(x, y));
    Base::MouseUp(b, s, x, y);
  }
  void Click() override {
    // The note comes before the base call because the base runs the OnClick handler, which may
    // free this control; noting afterwards would then touch a dead object.
    note("click");
    Base::Click();
  }
  void DblClick() override {
    note("dblclick");
    Base::DblClick();
  }

  TJournal& journal_;
};

using TProbe = TProbeOf<TCustomControl>;
using TGraphicProbe = TProbeOf<TGraphicControl>;

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TProbe(nullptr, journal, "Form");
    form->SetBounds(100, 100, 400, 300);
    form->HandleNeeded();
  }
  void TearDown() override {
    // The form goes first, taking the controls it owns with it, and only then is the headless
    // state cleared for the next test.
    FreeAndNil(form);
    headless::reset();
  }

  TPoint at(const TControl* c, int x, int y) const { return headless::screen_point(c, x, y); }

  TJournal journal;
  TProbe* form = nullptr;
};
