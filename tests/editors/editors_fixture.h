// Shared fixture of the editors' tests: the package started, an application
// object, the catalogue in English, scripted dialogs reset, and a grid
// stand-in whose header and footer settings count change notifications.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/foundation/message_catalogue.h"
#include "components/grid/grid_header_footer.h"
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

// Header or footer settings held in plain fields.
class TTestHeaderFooterSettings : public THeaderFooterSettingsIntf {
 public:
  TStrings* Text() override { return &text; }
  int Height() const override { return height; }
  void SetHeight(int value) override { height = value; }
  bool Visible() const override { return visible; }
  void SetVisible(bool value) override { visible = value; }
  bool UseOnExport() const override { return use_on_export; }
  void SetUseOnExport(bool value) override { use_on_export = value; }
  TColor BkColor() const override { return bk_color; }
  void SetBkColor(TColor value) override { bk_color = value; }
  bool AboveTitle() const override { return above_title; }
  void SetAboveTitle(bool value) override { above_title = value; }
  void changed(unsigned bits) override { notifications.push_back(bits); }
  // Back to the grid's defaults.
  void reset() {
    text.Clear();
    height = -1;
    visible = true;
    use_on_export = true;
    bk_color = 0x00FFFFFF;
    above_title = false;
    notifications.clear();
  }

  TStringList text;
  int height = -1;
  bool visible = true;
  bool use_on_export = true;
  TColor bk_color = 0x00FFFFFF;
  bool above_title = false;
  std::vector<unsigned> notifications;
};

// What the editors see of a pivot grid.
class TTestGrid : public TComponent, public THeaderFooterGridIntf {
 public:
  explicit TTestGrid(TComponent* owner) : TComponent(owner) {}
  THeaderFooterSettingsIntf* header_settings() override { return &header; }
  THeaderFooterSettingsIntf* footer_settings() override { return &footer; }

  TTestHeaderFooterSettings header;
  TTestHeaderFooterSettings footer;
};

class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetThreadLocale(0x0409);
    Zervacube::SetMessageLanguage("");
    Zervacube::EnableTextLocalization(true);
  }
  void TearDown() override {
    headless::reset_dialogs();
    headless::reset_common_dialogs();
    headless::reset();
    Zervacube::SetMessageLanguage("");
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
  ~EditorsTest() override { Application = keep; }
};
