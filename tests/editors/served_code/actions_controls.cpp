/*
 * Builds the table of actions on the scene's form, panel, status and page control. Nothing here
 * touches a scene while the table is built: each entry holds callbacks that look up the form or
 * controls in the Scene passed to them later. The set-up goes first and leaves the scene in a
 * state the run can change; for operations a third callback names the object served, checked for
 * being alive.
 */
#include "actions_controls.h"

#include <gtest/gtest.h>

#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"

namespace served_code {
namespace laying_out {
namespace {

ControlParts& parts(Scene& s) {
  return s.controls;
}

// The middle of the tab of page index.
TPoint tab_point(TPageControl* pages, int index) {
  // The row probed, and also the height of the returned point, so the click lands on a pixel row
  // that was hit-tested.
  constexpr int y = 10;
  int first = -1, last = -1;
  // Scans every x for the tab's extent: hits from 40 to 99 give (40 + 99) / 2 = 69.
  for (int x = 0; x < pages->Width(); ++x)
    if (pages->IndexOfTabAt(x, y) == index) {
      if (first < 0) first = x;
      last = x;
    }
  // Does not stop the function: with no hit, both ends stay -1 and the point is built from x = -1.
  if (first < 0) ADD_FAILURE() << "no tab " << index;
  return headless::screen_point(pages, (first + last) / 2, y);
}

// The sheet of index made smaller than its page control's area, so that
// showing it resizes it, and another sheet shown.
std::function<void(Scene&)> sheet_resized_and_away(int index) {
  return [index](Scene& s) {
    // Another sheet goes in front first (sheet 2 for index 0, else sheet 0), so the wanted one is
    // resized while it is not the active page.
    ControlParts& p = parts(s);
    p.pages->SetActivePage(p.sheets[index == 0 ? 2 : 0]);
    p.sheets[index]->SetBounds(0, 0, 40, 30);
  };
}

void focus_panel_edit(Scene& s) {
  parts(s).panel_edit->SetFocus();
}

Action input(const char* name, std::function<void(Scene&)> run, std::function<void(Scene&)> set_up) {
  return {name, true, std::move(run), std::move(set_up)};
}
using Serves = std::function<std::vector<const TObject*>(Scene&)>;
Action call(const char* name, Serves serves, std::function<void(Scene&)> run,
            std::function<void(Scene&)> set_up = nullptr) {
  // Action's field order differs from the parameters': serves comes last.
  return {name, false, std::move(run), std::move(set_up), std::move(serves)};
}

// What an operation on one of the parts serves: that part, while it is there.
template <class Part>
Serves on(Part* ControlParts::*part) {
  // A pointer to member is captured, since no scene exists yet when the table is built; a part
  // that went yields a null entry, not an empty list.
  return [part](Scene& s) {
    Part* p = parts(s).*part;
    return std::vector<const TObject*>{s.alive(p) ? p : nullptr};
  };
}
std::vector<const TObject*> on_form(Scene& s) { return {s.alive(s.form) ? s.form : nullptr}; }

}  // namespace
}  // namespace laying_out

std::vector<Action> ControlActions() {
  using namespace laying_out;
  // The show actions hide their control in the set-up, as otherwise the run would change nothing.
  std::vector<Action> actions = {
      // Input.
      input("tab", [](Scene&) { headless::press_key(VK_TAB); }, focus_panel_edit),
      input("shift_tab", [](Scene&) { headless::press_key(VK_TAB, {ssShift}); }, focus_panel_edit),
      // Operations.
      call("resize_form", on_form, [](Scene& s) { s.form->SetBounds(100, 100, 700, 470); }),
      call("move_form", on_form, [](Scene& s) { s.form->SetBounds(140, 120, s.form->Width(), s.form->Height()); }),
      call("resize_panel", on(&ControlParts::panel), [](Scene& s) { parts(s).panel->SetBounds(0, 300, 500, 90); }),
      // Below the status bar: the two change places.
      call("move_panel", on(&ControlParts::panel), [](Scene& s) { parts(s).panel->SetTop(s.form->ClientHeight()); }),
      call("form_font", on_form, [](Scene& s) { s.form->Font()->SetSize(12); }),
      call("form_color", on_form, [](Scene& s) { s.form->SetColor(clInfoBk); }),
      call("hide_panel", on(&ControlParts::panel), [](Scene& s) { parts(s).panel->SetVisible(false); }, focus_panel_edit),
      call("show_panel", on(&ControlParts::panel), [](Scene& s) { parts(s).panel->SetVisible(true); },
           [](Scene& s) { parts(s).panel->SetVisible(false); }),
      call("hide_control", on(&ControlParts::status), [](Scene& s) { parts(s).status->SetVisible(false); }),
      call("show_control", on(&ControlParts::status), [](Scene& s) { parts(s).status->SetVisible(true); },
           [](Scene& s) { parts(s).status->SetVisible(false); }),
      call("set_active_page", on(&ControlParts::pages), [](Scene& s) { parts(s).pages->SetActivePage(parts(s).sheets[2]); },
           sheet_resized_and_away(2)),
      call("select_page", on(&ControlParts::pages), [](Scene& s) { parts(s).pages->SelectPage(parts(s).sheets[1]); },
           sheet_resized_and_away(1)),
  };
  for (int i = 0; i < 3; ++i) {
    static const char* const names[] = {"click_tab_1", "click_tab_2", "click_tab_3"};
    // The index is captured by value because the callbacks run after the loop has ended.
    actions.push_back(input(
        names[i], [i](Scene& s) { headless::click(tab_point(parts(s).pages, i)); },
        sheet_resized_and_away(i)));
  }
  return actions;
}

}  // namespace served_code
