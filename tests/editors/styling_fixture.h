// Shared fixture of the style and rule editors' tests: a style holder
// "Styles" with the styles Big and Small, a stylesheet on that holder, and a
// window on the headless screen to put frames on. Built over the cube
// fixture, so that a test can show the stylesheet in a pivot grid.
#pragma once

#include "components/foundation/forms/stored_component.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_stylesheet.h"
#include "editors_fixture.h"
#include "platform/controls/custom_control.h"
#include "tests/components/views/slice_fixture.h"

inline constexpr TColor kBigColor = 0x00C8F0C8;
inline constexpr TColor kSmallColor = 0x00C0C0FF;

class StylingTest : public EditorsTestOf<slice_test::SliceTest> {
 protected:
  StylingTest() {
    holder->SetName("Styles");
    big = holder->add("Big");
    big->get_bkcolor().set_value(kBigColor);
    small = holder->add("Small");
    small->get_bkcolor().set_value(kSmallColor);
    sheet->set_styleholder(holder.get());
    window->SetBounds(50, 50, 700, 500);
    window->HandleNeeded();
  }

  // A rule of sheet: condition and style.
  TStyleRule* add_rule(std::unique_ptr<TZervaCondition> condition, TZervaStyle* style) {
    return sheet->get_rules().Add(style, std::move(condition));
  }

  // A stored frame of class T on the window.
  template <class T, class... Args>
  T* make_frame(Args&&... args) {
    T* frame = CreateStored<T>(window.get(), std::forward<Args>(args)...);
    frame->SetParent(window.get());
    frame->SetVisible(true);
    return frame;
  }

  TOwnedPtr<TZervaStyleHolder> holder{new TZervaStyleHolder(nullptr)};
  TOwnedPtr<TZervaStylesheet> sheet{new TZervaStylesheet(static_cast<TComponent*>(nullptr))};
  TZervaStyle* big = nullptr;
  TZervaStyle* small = nullptr;
  TOwnedPtr<TCustomControl> window{new TCustomControl(nullptr)};
};
