// Shared fixture of the tests of the library's forms: an application object,
// the catalogue in a known language, and pictures of what a form paints.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "../catalogue_fixture.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "tests/platform/controls/form_picture.h"

class FormsTest : public CatalogueTest {
 protected:
  void TearDown() override {
    headless::reset_dialogs();
    headless::reset();
    CatalogueTest::TearDown();
  }

  static void pump() { pump_windows(); }

  // The pixels of control's window after painting; saved as name.png into
  // the folder ZERVA_FORM_PICTURES names, when it is set, for looking at.
  static std::shared_ptr<TPixelBuffer> picture(TControl* control, const char* name) {
    return form_picture(control, name);
  }

  TApplication app{nullptr};
  TApplication* keep = std::exchange(Application, &app);
  ~FormsTest() override { Application = keep; }
};
