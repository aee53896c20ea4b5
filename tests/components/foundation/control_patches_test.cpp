// Stacking order of non-windowed controls and the styles of hosting controls.
#include "components/foundation/control_patches.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/controls/graphic_control.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

using namespace z_vcl_patch;

namespace {

// Each test starts with the order "ABCDW": four graphic controls and one windowed panel on top.
// Since every name is a single letter, order() can show the whole stack as a short string.
class ControlPatchesTest : public ::testing::Test {
 protected:
  ControlPatchesTest() : parent(new TPanel(nullptr)) {
    for (const char* name : {"A", "B", "C", "D"}) {
      // The parent is passed as owner, so it frees the children, and FindComponent, which searches
      // owned components, can find them by name.
      auto* glyph = new TGraphicControl(parent.get());
      glyph->SetName(name);
      glyph->SetParent(parent.get());
    }
    windowed = new TPanel(parent.get());
    windowed->SetName("W");
    windowed->SetParent(parent.get());
  }

  TControl* named(const char* name) { return static_cast<TControl*>(parent->FindComponent(name)); }

  // The parent's children, bottom first.
  std::string order() const {
    std::string out;
    for (int i = 0; i < parent->ControlCount(); ++i) out += parent->Controls(i)->Name().c_str();
    return out;
  }

  TOwnedPtr<TPanel> parent;
  TPanel* windowed;
};

TEST_F(ControlPatchesTest, PositionsAreClampedAndOnlyNonWindowedControlsMove) {
  struct Move {
    const char* name;
    int position;
    const char* expected;
  };
  // The moves build on each other, each starting from the order the previous one left. Position 99
  // is clamped to 3, the topmost place among the four graphic controls, and -5 to 0. C already
  // stands at 2, and the windowed W does not move.
  for (const Move& m : {Move{"A", 2, "BCADW"}, Move{"D", 0, "DBCAW"}, Move{"B", 99, "DCABW"},
                        Move{"A", -5, "ADCBW"}, Move{"C", 2, "ADCBW"}, Move{"W", 0, "ADCBW"}}) {
    SetControlZOrderPosition(named(m.name), m.position);
    EXPECT_EQ(order(), m.expected) << m.name << " to " << m.position;
  }
  // To the front means above the other graphic controls but still below W.
  SetControlZOrder(named("A"), true);
  EXPECT_EQ(order(), "DCBAW");
  SetControlZOrder(named("B"), false);
  EXPECT_EQ(order(), "BDCAW");
  // Without a parent there is no order to change; the call just has to return.
  TGraphicControl orphan(nullptr);
  SetControlZOrderPosition(&orphan, 1);
}

TEST_F(ControlPatchesTest, HostStylesFollowWindowedChildren) {
  // Owned by the parent but placed inside windowed, which gives three levels: parent, windowed,
  // nested.
  auto* nested = new TPanel(parent.get());
  nested->SetParent(windowed);
  // The flag is set on both panels explicitly, so the checks at the end show that it was cleared
  // and not merely absent.
  windowed->SetControlStyle(windowed->ControlStyle() << csAcceptsControls);
  nested->SetControlStyle(nested->ControlStyle() << csAcceptsControls);
  parent->HandleNeeded();

  Fix_CONTROLPARENT_Style(parent.get());
  auto exstyle = [](TWinControl* c) {
    return GetWindowLong(c->Handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT;
  };
  // The two panels that hold a windowed child get the style bit; nested holds none and stays
  // without it. The bit is read from the window itself.
  EXPECT_NE(exstyle(parent.get()), 0u);
  EXPECT_NE(exstyle(windowed), 0u);
  EXPECT_EQ(exstyle(nested), 0u);

  // Graphic children alone make no control parent.
  TOwnedPtr<TPanel> plain(new TPanel(nullptr));
  (new TGraphicControl(plain.get()))->SetParent(plain.get());
  plain->HandleNeeded();
  Fix_CONTROLPARENT_Style(plain.get());
  EXPECT_EQ(exstyle(plain.get()), 0u);

  FixAcceptsFlag(parent.get());
  EXPECT_FALSE(windowed->ControlStyle().Contains(csAcceptsControls));
  // nested is a grandchild, so the flag has to be cleared all the way down the tree.
  EXPECT_FALSE(nested->ControlStyle().Contains(csAcceptsControls));
}

}  // namespace
