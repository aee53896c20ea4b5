// Package start-up: the message directory and the stored layouts are there
// exactly between the first start and the last end.
#include <gtest/gtest.h>

#include "components/foundation/forms/data_loader.h"
#include "components/foundation/message_catalogue.h"
#include "editors/editors_package.h"
#include "editors_fixture.h"
#include "editors/header_footer_editor.h"
#include "editors/header_footer_frame.h"
#include "platform/classes/class_registry.h"
#include "editors/page_container.h"
#include "components/foundation/forms/stored_component.h"
#include "platform/controls/buttons.h"
#include "platform/controls/panels.h"
#include "platform/controls/size_constraints.h"

using namespace Zervaeditors;

namespace {

// Counts matches over the whole loader instead of stopping at the first, so that a resource
// registered twice shows as 2 and a removed one as 0.
int records_named(const char* name) {
  int found = 0;
  for (int i = 0; i < Zervautils::data_loader()->count(); ++i)
    if (Zervautils::data_loader()->storage(i)->resource_name() == name) ++found;
  return found;
}

// Directory names are read by index up to the first empty name, which ends the list; no separate
// count is asked for.
bool directory_registered() {
  for (int i = 0; !Zervacube::GetMessageDirName(i).IsEmpty(); ++i)
    if (Zervacube::GetMessageDirName(i) == "ZervaEditors") return true;
  return false;
}

}  // namespace

// Runs without the EditorsTest fixture, because the first assertion needs a process in which the
// package is not started. Two starts are matched by two ends: after the first end everything must
// still be registered, after the second nothing.
TEST(EditorsPackageTest, NestedStartsRegisterOnceAndOnlyTheLastEndRemoves) {
  ASSERT_FALSE(EditorsPackageStarted());
  StartEditorsPackage();
  StartEditorsPackage();
  EXPECT_TRUE(directory_registered());
  EXPECT_EQ(Zervacube::LocalizeTextMessage(6821), "Zerva Header/Footer Editor");
  for (const char* name : {"TframePropBase", "TframeCLPropBase", "TframeFooter", "TframeHeader", "TfrmPageContainer"})
    EXPECT_EQ(records_named(name), 1) << name;

  EndEditorsPackage();
  EXPECT_TRUE(EditorsPackageStarted());
  EXPECT_TRUE(directory_registered());
  EXPECT_EQ(records_named("TframeFooter"), 1);

  EndEditorsPackage();
  EXPECT_FALSE(EditorsPackageStarted());
  EXPECT_FALSE(directory_registered());
  // With the directory gone, the lookup answers a placeholder built from the number instead of
  // failing or returning an empty text.
  EXPECT_EQ(Zervacube::LocalizeTextMessage(6821), "Message ID: 6821");
  EXPECT_EQ(records_named("TframeFooter"), 0);
  EXPECT_EQ(records_named("TfrmPageContainer"), 0);

  EndEditorsPackage();  // an unmatched end changes nothing
  EXPECT_FALSE(EditorsPackageStarted());
}

TEST(EditorsPackageTest, RegisterPutsTheEditorsOnTheZervaCubePalettePage) {
  Register();
  EXPECT_EQ(GetComponentPage(THeaderFooterEditor::StaticClass()), "Zerva Cube");
}

TEST_F(EditorsTest, TextsFollowTheLanguageAndAnEmptyPackFallsBackToEnglish) {
  const struct {
    const char* language;
    const char* title;
  } cases[] = {{"DE", "Kopfzeileneinstellungen"}, {"PT", "Header settings"}, {"EN", "Header settings"}};
  // German comes first, so the PT row also shows that no German text lingers after a switch to a
  // language without texts of its own.
  for (const auto& c : cases) {
    Zervacube::SetMessageLanguage(c.language);
    EXPECT_EQ(Zervacube::LocalizeTextMessage(6824), c.title) << c.language;
  }
  // Set again because the loop ended on EN. The next lookup goes by the English text, the one
  // after it by number.
  Zervacube::SetMessageLanguage("DE");
  EXPECT_EQ(Zervacube::LocalizeTextMessage("Lower Bound", ""), "Untergrenze");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(6521), "No frame defined for editor.");  // not translated
}

TEST_F(EditorsTest, TheHeaderFrameTakesTheFooterLayout) {
  TOwnedPtr<TframeHeader> header(CreateStored<TframeHeader>(nullptr));
  TOwnedPtr<TframeFooter> footer(CreateStored<TframeFooter>(nullptr));
  // Equal counts together with the name lookup below make the match work both ways: a component
  // that only the header had would upset the count.
  EXPECT_EQ(header->ComponentCount(), footer->ComponentCount());
  for (int i = 0; i < footer->ComponentCount(); ++i) {
    const AnsiString name = footer->Components(i)->Name();
    // Asserted, not just expected, since the next line dereferences the component found.
    ASSERT_NE(header->FindComponent(name), nullptr) << name.c_str();
    EXPECT_EQ(header->FindComponent(name)->ClassType(), footer->Components(i)->ClassType()) << name.c_str();
  }
  // Only the header places itself relative to the title.
  EXPECT_FALSE(footer->gbAboveTitle->Visible());
  // The group box exists in both frames, as the loop has shown; what differs is its visibility.
  EXPECT_TRUE(header->gbAboveTitle->Visible());
  EXPECT_TRUE(header->rbBelow->Checked());
  EXPECT_EQ(footer->Constraints()->MinWidth(), 440);
  EXPECT_EQ(header->Constraints()->MinWidth(), 607);
  EXPECT_EQ(header->get_title(), "Header settings");
  EXPECT_EQ(footer->get_title(), "Footer settings");
}
