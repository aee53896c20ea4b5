// The page protocol: loading is no user change, write-back only when
// modified, and the colour drop-down.
#include <gtest/gtest.h>

#include "editors/editing_colors.h"
#include "editors/parented_dialog.h"
#include "platform/controls/dialogs.h"
#include "editors_fixture.h"
#include "probe_pages.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/form.h"
#include "platform/controls/panels.h"

using namespace Zervaeditors;

// Checks the steps a property page goes through outside any dialog, then two helpers for the
// editors. A page is made by getFrameImpl, takes its object in can_edit_object, loads it in
// UpdatePropertyPage and writes it in UpdateObject; events of its controls call Modified, which
// counts as a user change except while loading. The remaining tests cover the preparing of a page
// for a new parent, the table behind the colour list, and dialogs copied from a design dialog.
TEST_F(EditorsTest, LoadingIsNoUserChangeAndOnlyAModifiedPageWritesBack) {
  TProbeTarget target(nullptr);
  target.value = 1;
  // Made without an owner, so the TOwnedPtr is what frees the page.
  TOwnedPtr<TframePropBase> made(getFrameImpl(TProbePage::StaticClass(), nullptr));
  auto* page = static_cast<TProbePage*>(made.get());
  // Must come before the load: this call stores the target that update_cl_pp reads.
  ASSERT_TRUE(page->can_edit_object(&target));
  int reported = 0;
  page->OnModified = [&](TObject* sender) {
    EXPECT_EQ(sender, page);
    ++reported;
  };

  page->UpdatePropertyPage();  // the check box's event fires while loading
  EXPECT_TRUE(page->flag->Checked());
  EXPECT_FALSE(page->IsModified());
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(page->syncs, 1);

  page->UpdateObject();  // loaded, unchanged: nothing written
  EXPECT_EQ(page->writes, 0);
  EXPECT_FALSE(page->object_changed());

  page->flag->SetChecked(false);  // a user change
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(reported, 1);
  page->UpdateObject();
  EXPECT_EQ(page->writes, 1);
  EXPECT_EQ(target.value, 0);
  EXPECT_TRUE(page->object_changed());
  EXPECT_TRUE(page->IsModified());  // cleared only by the next load
}

TEST_F(EditorsTest, APageIsPreparedWhenItGetsANewParentAndOnlyThen) {
  TForm host(nullptr);
  TPanel other(&host);
  other.SetParent(&host);
  TOwnedPtr<TframePropBase> made(getFrameImpl(TProbePage::StaticClass(), nullptr));
  auto* page = static_cast<TProbePage*>(made.get());
  page->SetParent(&host);
  // Setting the same parent again is no change, so the count stays at 1. Removing the parent
  // further down does not prepare the page either.
  page->SetParent(&host);
  EXPECT_EQ(page->prepared, 1);
  page->SetParent(&other);
  EXPECT_EQ(page->prepared, 2);
  page->SetParent(nullptr);
  EXPECT_EQ(page->prepared, 2);
  // A class that is no property frame is refused with an exception.
  EXPECT_THROW(getFrameImpl(TPanel::StaticClass(), nullptr), EInvalidOperation);
}

TEST_F(EditorsTest, TheColourDropDownListsTheTableAndSelectsTheFirstMatch) {
  TForm host(nullptr);
  auto* box = new TComboBox(&host);
  box->SetParent(&host);
  PrepareColorsComboBox(box);
  ASSERT_EQ(box->Items()->Count(), 44);
  EXPECT_EQ(box->Items()->Strings(43), "Custom Color ...");
  EXPECT_EQ(box->Items()->Strings(0), "3D Objects Dark Shadow");

  const struct {
    TColor color;
    int index;
    const char* name;
  } cases[] = {
      {0x808080, 27, "DkGray"},  {0xC0C0C0, 31, "LtGray"},      {0x1FFFFFFF, 42, "None"},
      {0x123456, 43, "Custom Color ..."}, {static_cast<TColor>(0x8000000F), 6, "Button Face"},
  };
  // A colour found in the table selects its entry, as 0x808080 selects item 27. One that is not
  // there, such as 0x123456, falls to the last item, 43, which stands for a custom colour.
  for (const auto& c : cases) {
    PositionColorsComboBox(box, c.color);
    EXPECT_EQ(box->ItemIndex(), c.index) << c.name;
    EXPECT_EQ(box->Items()->Strings(box->ItemIndex()), c.name);
  }
  EXPECT_EQ(EditingColorOfItem(27), 0x808080);
  EXPECT_EQ(EditingColorOfItem(43), kCustomColor);
  // No selection (-1) reads as a custom colour, just like the last item.
  EXPECT_EQ(EditingColorOfItem(-1), kCustomColor);
}

TEST_F(EditorsTest, AParentedDialogCopiesTheDesignDialogAndRunsOnTheControlsWindow) {
  TForm host(nullptr);
  auto* box = new TComboBox(&host);
  box->SetParent(&host);
  auto* design = new TColorDialog(&host);
  design->SetName("ColorDlg");
  design->SetColor(0x00336699);
  design->SetHelpContext(7);

  // The copy takes over the name and the design dialog loses it, since two components of one owner
  // can't share a name.
  auto* copy = make_parented_dlg<TColorDialog>(design, nullptr, box);
  EXPECT_EQ(design->Name(), "");
  EXPECT_EQ(copy->Name(), "ColorDlg");
  EXPECT_EQ(copy->Owner(), &host);
  EXPECT_EQ(copy->Color(), 0x00336699);
  // The copy must stand alone: it is run after the design dialog is gone.
  design->Free();

  // The combo box has no window yet, so the later check proves that ExecuteDialog created the
  // handle it needed as owner window.
  EXPECT_FALSE(box->HandleAllocated());
  headless::set_dialog_handler([](TCommonDialog*) { return true; });
  EXPECT_TRUE(ExecuteDialog(copy, true));
  EXPECT_TRUE(box->HandleAllocated());  // made for the dialog to sit on
  EXPECT_EQ(copy->last_owner_window(), box->Handle());
}
