// The about box: its stored layout, the version and copyright captions in the
// current language, the centred close button and the web link.
#include "components/foundation/forms/about_form.h"

#include <gtest/gtest.h>

#include "components/foundation/forms/stored_component.h"
#include "forms_fixture.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"

using namespace Zervacube;

namespace {

class AboutFormTest : public FormsTest {
 protected:
  template <class T>
  static T* child(TComponent* form, const char* name) {
    // Gives null both for an unknown name and for a component of another type, so a wrong T shows
    // up as a null pointer instead of a bad cast.
    return dynamic_cast<T*>(form->FindComponent(name));
  }
};

TEST_F(AboutFormTest, ShowsTheVersionAndATranslatedCopyrightLine) {
  // Set before the form is created, because the captions are read right after creation with no
  // further call to translate them.
  Zervacube::SetMessageLanguage("DE");
  TOwnedPtr<TfrmZervaAbout> form(CreateStored<TfrmZervaAbout>(nullptr));
  EXPECT_EQ(form->Caption(), "Info");
  EXPECT_EQ(form->ClientWidth(), 361);
  EXPECT_EQ(form->ClientHeight(), 190);
  EXPECT_EQ(child<TLabel>(form.get(), "lblVersion")->Caption(), "ZervaCube VCL 2.0.2.11");
  AnsiString copyright = child<TLabel>(form.get(), "CopyrightLbl")->Caption();
  const std::string ending = "Alle Rechte vorbehalten.";
  // Sizes are unsigned; with a shorter caption the subtraction below would wrap around, so the
  // test stops here instead.
  ASSERT_GE(copyright.size(), ending.size());
  EXPECT_EQ(copyright.substr(copyright.size() - ending.size()), ending);
  auto* close = child<TButton>(form.get(), "btnOK");
  EXPECT_EQ(close->Caption(), "Schließen");
  EXPECT_TRUE(close->Default());
  EXPECT_TRUE(close->Cancel());

  // The handler stands in for the user while the box is open. It answers mrNone, which is no
  // result, and ShowModal is still expected to end with mrCancel.
  headless::set_modal_handler([](TWinControl* shown) {
    std::shared_ptr<TPixelBuffer> surface = picture(shown, "about_form");
    surface->Log().Enabled = false;
    return mrNone;
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(AboutFormTest, EnglishCaptionsTheCloseButtonStaysCentredAndTheLinkOpens) {
  TOwnedPtr<TfrmZervaAbout> form(CreateStored<TfrmZervaAbout>(nullptr));
  EXPECT_EQ(form->Caption(), "About");
  AnsiString copyright = child<TLabel>(form.get(), "CopyrightLbl")->Caption();
  // "All rights reserved." is 20 characters long; the start of the line is not checked.
  EXPECT_EQ(copyright.substr(copyright.size() - 20), "All rights reserved.");

  auto* panel = child<TPanel>(form.get(), "pnlBottom");
  auto* close = child<TButton>(form.get(), "btnOK");
  // The stored width, then a wider and a narrower one. The expected position is computed from the
  // panel's current width and rounds down when the space left over is odd.
  for (int width : {361, 500, 240}) {
    form->SetClientWidth(width);
    EXPECT_EQ(close->Left(), (panel->Width() - close->Width()) / 2) << width;
  }

  child<TSpeedButton>(form.get(), "CtlImage")->Click();
  // The click is recorded as a shell call instead of starting a browser. The size is asserted
  // first because the next lines index the list.
  ASSERT_EQ(headless::shell_calls().size(), 1u);
  EXPECT_EQ(headless::shell_calls()[0].Operation, "open");
  EXPECT_EQ(headless::shell_calls()[0].File, child<TLabel>(form.get(), "lblURL")->Caption());
}

TEST_F(AboutFormTest, ShowZAboutShowsTheBoxModallyAndSwallowsItsErrors) {
  size_t loops = headless::modal_loops();
  // The exception is thrown inside the modal loop. The raised loop count proves that the box was
  // opened, and reaching that check proves that the error did not leave ShowZAbout.
  headless::set_modal_handler([](TWinControl*) -> TModalResult { throw Exception("broken"); });
  ShowZAbout();
  EXPECT_EQ(headless::modal_loops(), loops + 1);
}

}  // namespace
