// Shared fixture of the editors' tests: the package started, an application
// object, the catalogue in English, scripted dialogs reset, and a grid
// that records the changes it hears of.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/foundation/message_catalogue.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "editors/editors_package.h"
#include "platform/classes/component.h"
#include "platform/classes/string_list.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "tests/platform/controls/form_picture.h"
#include "platform/rtl/thread_locale.h"

// A pivot grid that records the changes it hears of (what its element
// styles, header and footer included, report).
class TRecordingGrid : public TZervaGrid {
 public:
  explicit TRecordingGrid(TComponent* owner) : TZervaGrid(owner) {}
  void on_change(TObject* sender, unsigned flags) override {
    changes.push_back(flags);
    TZervaGrid::on_change(sender, flags);
  }

  std::vector<unsigned> changes;
};

// Over Base, a GoogleTest fixture (the plain one, or one with a cube).
template <class Base = ::testing::Test>
class EditorsTestOf : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    SetThreadLocale(0x0409);
    Zervacube::SetMessageLanguage("");
    Zervacube::EnableTextLocalization(true);
  }
  void TearDown() override {
    headless::reset_dialogs();
    headless::reset_common_dialogs();
    headless::reset();
    Zervacube::SetMessageLanguage("");
    Base::TearDown();
  }

  static void pump() { pump_windows(); }

  // The pixels of control's window after painting; saved as name.png into
  // the folder ZERVA_FORM_PICTURES names, when it is set.
  static std::shared_ptr<TPixelBuffer> picture(TControl* control, const char* name) {
    return form_picture(control, name);
  }

  TApplication app{nullptr};
  TApplication* keep = std::exchange(Application, &app);
  Zervaeditors::TEditorsPackageScope package;
  ~EditorsTestOf() override { Application = keep; }
};

using EditorsTest = EditorsTestOf<>;
