// Base dialogs and frames built in two phases from their stored forms, and
// the form templates for dialogs that bring their own layout.
#include <gtest/gtest.h>

#include <cstring>

#include "../catalogue_fixture.h"
#include "components/foundation/forms/base_parented.h"
#include "components/foundation/forms/data_storage.h"
#include "components/foundation/forms/form_templates.h"
#include "components/foundation/forms/stored_component.h"
#include "components/foundation/forms/zerva_base_frame.h"
#include "components/foundation/pack_maker/language_pack.h"
#include "platform/classes/class_registry.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/window_system.h"

using namespace Zervautils;
using Zervacube::TZervaBaseFrame;

namespace {

// Counts the calls of prepare_form and makes the parent window that CreateParams chooses visible
// to the tests.
class TfrmProbeDialog : public TfrmBaseParented {
  ZERVA_CLASS(TfrmProbeDialog, TfrmBaseParented)
  using TfrmBaseParented::TfrmBaseParented;

  void prepare_form() override { ++prepared; }
  // Fills a fresh parameter record without creating a window, so the parent can be checked on a
  // dialog that was never shown.
  HWND window_parent() {
    TCreateParams params;
    CreateParams(params);
    return params.WndParent;
  }
  int prepared = 0;
};

// No form data is registered under this class name, which is what makes its creation fail.
class TfrmNoDataDialog : public TfrmBaseParented {
  ZERVA_CLASS(TfrmNoDataDialog, TfrmBaseParented)
  using TfrmBaseParented::TfrmBaseParented;
};

using TLocalizedDialog = form_localizer_t<parented_form_t<TForm>>;

}  // namespace

// The unnamed namespace is closed for these macros and reopened after them. Its classes can still
// be named here because they remain visible throughout the file.
ZERVA_PUBLISHED(TfrmProbeDialog)
ZERVA_PUBLISHED(TfrmNoDataDialog)

namespace {

// Sets no width, so the 432 checked on the probe dialog has to come from the base form read before
// this one.
const char* const kProbeDialog =
    "object frmProbeDialog: TfrmProbeDialog\r\n"
    "  Caption = 'Probe'\r\n"
    "  object btnOK: TButton\r\n"
    "    Caption = 'OK'\r\n"
    "    ModalResult = 1\r\n"
    "  end\r\n"
    "end\r\n";
// Constructing the object registers the text under the class name. At namespace scope it is in
// place before the first test runs and stays until the program ends.
data_mem_storage_t probe_dialog(kProbeDialog, static_cast<int32_t>(std::strlen(kProbeDialog)),
                                "TfrmProbeDialog", 0);

class BaseFormsTest : public CatalogueTest {
 protected:
  void TearDown() override {
    // Drops scripted answers and recorded message boxes, so the next test counts from zero.
    headless::reset_dialogs();
    headless::reset();
    CatalogueTest::TearDown();
  }
};

TEST_F(BaseFormsTest, ADialogReadsTheBaseFormThenItsOwn) {
  TOwnedPtr<TfrmBaseParented> base(CreateStored<TfrmBaseParented>(nullptr, nullptr));
  EXPECT_EQ(base->Name(), "frmBaseParented");
  EXPECT_EQ(base->Caption(), "frmBaseParented");
  EXPECT_EQ(base->Width(), 432);
  EXPECT_EQ(base->Left(), 275);
  EXPECT_EQ(base->Color(), clBtnFace);

  // Declared before the dialog, so the window whose handle the dialog keeps is destroyed after it.
  TOwnedPtr<TForm> owner_form(new TForm(nullptr));
  HWND parent_window = owner_form->Handle();
  TOwnedPtr<TfrmProbeDialog> dialog(CreateStored<TfrmProbeDialog>(nullptr, parent_window));
  // The dialog's own form overrides the caption frmBaseParented, while the width survives from the
  // base form. The single control is the button of the dialog's form.
  EXPECT_EQ(dialog->Caption(), "Probe");
  EXPECT_EQ(dialog->Width(), 432);
  EXPECT_EQ(dialog->ControlCount(), 1);
  EXPECT_EQ(dialog->parent_wnd(), parent_window);
  EXPECT_EQ(dialog->window_parent(), parent_window);
}

TEST_F(BaseFormsTest, ADialogWithoutStoredDataFailsNamingItsClass) {
  try {
    CreateStored<TfrmNoDataDialog>(nullptr, nullptr);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Error loading component 'TfrmNoDataDialog'.");
  }
}

TEST_F(BaseFormsTest, PrepareFormRunsOnEveryShowWithTheWindowMade) {
  TOwnedPtr<TfrmProbeDialog> dialog(CreateStored<TfrmProbeDialog>(nullptr, nullptr));
  bool handle_at_prepare = false;
  headless::set_modal_handler([&](TWinControl* form) {
    handle_at_prepare = form->HandleAllocated();
    return mrOk;
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // The second show of the same dialog raises the count to 2, so the preparation belongs to the
  // show and not to the creation.
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(dialog->prepared, 2);
  EXPECT_TRUE(handle_at_prepare);
}

TEST_F(BaseFormsTest, FramesReadTheirStoredFormAndAskInTheCurrentLanguage) {
  TOwnedPtr<TZervaBaseFrame> frame(CreateStored<TZervaBaseFrame>(nullptr));
  EXPECT_EQ(frame->Name(), "TZervaBaseFrame");
  EXPECT_EQ(frame->Width(), 320);
  EXPECT_EQ(frame->Height(), 240);
  EXPECT_TRUE(frame->TabStop());

  // One answer is queued for two boxes. The first returns it; the second has none left and comes
  // back with IDOK for its single button.
  headless::answer_message_boxes({IDYES});
  EXPECT_EQ(frame->msg_box(21, 35), IDYES);
  EXPECT_EQ(frame->msg_box(9999, MB_OK), IDOK);
  ASSERT_EQ(headless::message_boxes().size(), 2u);
  // Number 21 is found in the catalogue, whereas 9999 is not and is shown as a number. The flags
  // 35 reach the box unchanged.
  EXPECT_EQ(headless::message_boxes()[0].Text, "NULL argument passed to a method.");
  EXPECT_EQ(headless::message_boxes()[0].Type, 35u);
  EXPECT_EQ(headless::message_boxes()[1].Text, "Message ID: 9999");
}

TEST_F(BaseFormsTest, TheLocalizerTranslatesCaptionsByFormAndComponentPath) {
  // Holds just the closing row, so the registration brings no numbered messages and its texts come
  // from the language pack.
  static const TZervaMessageData no_rows[] = {{-1, 0, nullptr, nullptr, nullptr}};
  // The two entries use different keys. The one starting with a dot names form, component and
  // property, and the one starting with @ gives the original text, so "Statistics" is translated
  // wherever it is looked up that way.
  std::string pack = language_pack::pack(language_pack::message_stream(
      "DE", {{".frmStat.btnClose.Caption", "Schließen"}, {"@Statistics", "Statistik"}}));
  // The row points into pack, so pack has to live as long as the registration. The row with an
  // empty language and a null pointer closes the list.
  TLocMsgSourceRow rows[] = {{"DE", pack.c_str()}, {"", nullptr}};
  TInternalLocMsgSource sources{rows};
  ASSERT_TRUE(Zervacube::RegisterTextMessages("LocalizerTest", no_rows, &sources));
  Zervacube::SetMessageLanguage("DE");

  TOwnedPtr<TLocalizedDialog> dialog(new TLocalizedDialog(nullptr, nullptr));
  ReadFormText(dialog.get(),
               "object frmStat: TForm\r\n"
               "  Caption = 'Statistics'\r\n"
               "  object btnClose: TButton\r\n"
               "    Caption = 'Close'\r\n"
               "  end\r\n"
               "  object btnHelp: TButton\r\n"
               "    Caption = 'Help'\r\n"
               "  end\r\n"
               "end\r\n");
  EXPECT_EQ(dialog->Caption(), "Statistik");
  EXPECT_EQ(static_cast<TButton*>(dialog->FindComponent("btnClose"))->Caption(), "Schließen");
  // The pack has no entry for this button, so the stored caption stays.
  EXPECT_EQ(static_cast<TButton*>(dialog->FindComponent("btnHelp"))->Caption(), "Help");
  EXPECT_EQ(dialog->parent_wnd(), nullptr);
  // Done before pack, rows and sources go out of scope, since the registration was given pointers
  // to them.
  Zervacube::UnregisterTextMessages("LocalizerTest");
}

}  // namespace
