// Menus, speed buttons, up-down buttons, page controls, tool and status
// bars, common dialogs and message dialogs, as stored forms and scripts
// drive them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/classes/class_registry.h"
#include "platform/classes/method_table.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/form_stream.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/window_system.h"
#include "tests/support/non_regular_files.h"

namespace {

// The form class that the stored text names. Its two handlers are found by name when the text is
// read, and the tests watch them through the log and steer them through the flag.
class TViewForm : public TForm {
  ZERVA_CLASS(TViewForm, TForm)
  explicit TViewForm(TComponent* owner) : TForm(owner) {}
  // The cast is unchecked, so this handler may only be attached to events whose sender is a
  // component.
  void ItemClick(TObject* sender) { log.push_back(static_cast<TComponent*>(sender)->Name()); }
  // Answers the page control before it changes pages; a false value keeps the current page.
  void PagesChanging(TObject*, bool& allow) { allow = allow_page_change; }
  std::vector<AnsiString> log;
  bool allow_page_change = true;
};

}  // namespace

ZERVA_PUBLISHED(TViewForm)

namespace {

// The stored form that all tests here start from. Its Menu line names an object that appears only
// further down, so the reader has to settle that reference later. The shortcut 16460 is 16384 for
// Ctrl plus 76 for the letter L. The two radio items share group 1, and only Small starts checked.
const char* const kViewForm =
    "object ViewForm: TViewForm\r\n"
    "  ClientWidth = 400\r\n"
    "  ClientHeight = 300\r\n"
    "  Menu = MainMenu\r\n"
    "  object MainMenu: TMainMenu\r\n"
    "    object mnuView: TMenuItem\r\n"
    "      Caption = '&View'\r\n"
    "      object mnuSmall: TMenuItem\r\n"
    "        Caption = 'Small'\r\n"
    "        Checked = True\r\n"
    "        RadioItem = True\r\n"
    "        GroupIndex = 1\r\n"
    "        AutoCheck = True\r\n"
    "        OnClick = ItemClick\r\n"
    "      end\r\n"
    "      object mnuLarge: TMenuItem\r\n"
    "        Caption = 'Large'\r\n"
    "        RadioItem = True\r\n"
    "        GroupIndex = 1\r\n"
    "        AutoCheck = True\r\n"
    "        ShortCut = 16460\r\n"
    "        OnClick = ItemClick\r\n"
    "      end\r\n"
    "      object mnuSep: TMenuItem\r\n"
    "        Caption = '-'\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Pages: TPageControl\r\n"
    "    Left = 0\r\n"
    "    Top = 0\r\n"
    "    Width = 300\r\n"
    "    Height = 200\r\n"
    "    OnChanging = PagesChanging\r\n"
    "    object First: TTabSheet\r\n"
    "      Caption = 'First'\r\n"
    "    end\r\n"
    "    object Second: TTabSheet\r\n"
    "      Caption = 'Second'\r\n"
    "      object Edit: TEdit\r\n"
    "        Left = 8\r\n"
    "        Top = 8\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Status: TStatusBar\r\n"
    "    SimplePanel = True\r\n"
    "    SimpleText = 'Ready'\r\n"
    "  end\r\n"
    "end\r\n";

class MenuDialogTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The class and its methods must be registered before any form
  // is read, because the text refers to both by name.
  static void SetUpTestSuite() {
    RegisterClass(TViewForm::StaticClass());
    RegisterMethods(TViewForm::StaticClass(), {PublishedMethod("ItemClick", &TViewForm::ItemClick),
                                               PublishedMethod("PagesChanging", &TViewForm::PagesChanging)});
  }
  void SetUp() override {
    form.reset(CreateFromText<TViewForm>(nullptr, kViewForm));
    form->Show();
  }
  // The form is released while the headless windows still exist; then windows and dialog scripts
  // are reset so that no handler or recorded box reaches the next test.
  void TearDown() override {
    form.reset();
    headless::reset();
    headless::reset_common_dialogs();
  }
  // Gives null when the name is unknown or the component has another type. Most callers use the
  // result directly, so a renamed object in the stored text would crash the test rather than fail
  // it neatly.
  template <class T>
  T* find(const char* name) {
    return dynamic_cast<T*>(form->FindComponent(name));
  }

  TOwnedPtr<TViewForm> form;
};

TEST_F(MenuDialogTest, MenuReadFromTheStreamDispatchesCommandsAndShortCuts) {
  auto* small = find<TMenuItem>("mnuSmall");
  auto* large = find<TMenuItem>("mnuLarge");
  ASSERT_TRUE(small && large);
  EXPECT_EQ(form->Menu()->Items()->Count(), 1);
  EXPECT_EQ(find<TMenuItem>("mnuView")->Count(), 3);
  EXPECT_TRUE(find<TMenuItem>("mnuSep")->IsLine());
  EXPECT_EQ(form->ClientHeight(), 300);  // the menu bar lies outside the client area
  EXPECT_EQ(form->MenuHeight(), 19);

  // Sends the item's command number the way a menu choice does. The message is only queued, so
  // nothing happens until it is dispatched on the next line.
  PostMessage(form->Handle(), WM_COMMAND, large->Command(), 0);
  DispatchPostedMessage();
  // Checking one radio item unchecks the other item of its group, and AutoCheck does this without
  // any code in the click handler.
  EXPECT_TRUE(large->Checked());
  EXPECT_FALSE(small->Checked());
  // The shortcut of a disabled item is not taken, and asking adds nothing to the log.
  large->SetEnabled(false);
  EXPECT_FALSE(form->IsShortCut('L', {ssCtrl}));
  large->SetEnabled(true);
  // Moves the check mark back to Small, so that the shortcut below has a visible change to make.
  small->Click();
  // Ctrl+L pressed anywhere in the form clicks its item.
  auto* edit = find<TEdit>("Edit");
  // The edit lies on the second page, which is hidden at first, so that page has to be shown
  // before the edit can take the focus.
  find<TPageControl>("Pages")->SetActivePage(find<TTabSheet>("Second"));
  edit->SetFocus();
  headless::press_key('L', {ssCtrl});
  EXPECT_TRUE(large->Checked());
  // The shortcut uses up the key, so no character reaches the focused edit.
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(form->log, (std::vector<AnsiString>{"mnuLarge", "mnuSmall", "mnuLarge"}));

  // Freeing an item takes it out of its parent.
  find<TMenuItem>("mnuSep")->Free();
  EXPECT_EQ(find<TMenuItem>("mnuView")->Count(), 2);
}

TEST_F(MenuDialogTest, PopupMenuAsksTheScriptAndClicksThePick) {
  TPopupMenu* popup = new TPopupMenu(form.get());
  TMenuItem* a = new TMenuItem(form.get());
  a->SetName("PopA");
  a->OnClick = TNotifyEvent(form.get(), &TViewForm::ItemClick);
  popup->Items()->Add(a);
  int shown = 0;
  // The sink is a plain local object that the event points to, so it has to live as long as the
  // popup can still open. It counts in a variable outside itself.
  struct TSink {
    int* shown;
    void on_popup(TObject*) { ++*shown; }
  } sink{&shown};
  popup->OnPopup = TNotifyEvent(&sink, &TSink::on_popup);
  popup->Popup(10, 20);  // unscripted: closes without a choice
  // The script stands in for the user: the item it returns is treated as the one picked, and its
  // OnClick runs with that item as the sender.
  headless::set_popup_handler([a](TComponent*, TPoint) { return a; });
  popup->Popup(30, 40);
  // OnPopup runs for each opening, even the one that closed without a choice, while the log holds
  // only the real pick.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(form->log, (std::vector<AnsiString>{"PopA"}));
  ASSERT_EQ(headless::popups().size(), 2u);
  EXPECT_EQ(headless::popups()[1].At, Point(30, 40));

  // A right click opens a control's popup menu at the mouse.
  auto* status = find<TStatusBar>("Status");
  status->SetPopupMenu(popup);
  // Popup positions are kept in screen coordinates, so the same point serves for the click and for
  // the comparison.
  const TPoint at = headless::screen_point(status, 20, 5);
  headless::click(at, mbRight);
  ASSERT_EQ(headless::popups().size(), 3u);
  EXPECT_EQ(headless::popups()[2].At, at);
  EXPECT_EQ(popup->PopupComponent(), status);
  // The script is still in place, so the right click picks the item a second time.
  EXPECT_EQ(form->log.size(), 2u);
  // Freeing the menu must also clear the reference the status bar holds, or its next right click
  // would use a dead object.
  popup->Free();
  EXPECT_EQ(status->PopupMenu(), nullptr);
}

TEST_F(MenuDialogTest, PageControlChangesPagesAsAUserDoes) {
  auto* pages = find<TPageControl>("Pages");
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), find<TTabSheet>("First"));
  // A control stored inside a sheet becomes a child of that sheet and not of the page control.
  EXPECT_EQ(find<TEdit>("Edit")->Parent(), find<TTabSheet>("Second"));
  EXPECT_FALSE(find<TTabSheet>("Second")->Visible());
  const TRect display = pages->DisplayRect();
  // The hidden page already has its final bounds, so showing it needs no further layout.
  EXPECT_EQ(find<TTabSheet>("Second")->BoundsRect(), display);

  // With the flag off, the click on the tab reaches OnChanging and is refused, so the index stays
  // 0. The same click goes through once the flag is on.
  form->allow_page_change = false;
  headless::click(headless::screen_point(pages, 60, 10));  // the second tab
  EXPECT_EQ(pages->ActivePageIndex(), 0);
  form->allow_page_change = true;
  headless::click(headless::screen_point(pages, 60, 10));
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  EXPECT_TRUE(find<TTabSheet>("Second")->Visible());
  EXPECT_FALSE(find<TTabSheet>("First")->Visible());

  // Frees the page that is showing. The control must drop it from its list and make the remaining
  // page active.
  find<TTabSheet>("Second")->Free();
  EXPECT_EQ(pages->PageCount(), 1);
  EXPECT_EQ(pages->ActivePage(), find<TTabSheet>("First"));
  EXPECT_EQ(find<TStatusBar>("Status")->Align(), alBottom);
  // The stored text gives the bar no alignment; it docks to the bottom by itself and ends exactly
  // at the client area's lower edge.
  EXPECT_EQ(find<TStatusBar>("Status")->Top() + find<TStatusBar>("Status")->Height(), form->ClientHeight());
}

TEST_F(MenuDialogTest, SpeedButtonGroupsAndUpDown) {
  // Each button joins group 1, which links them: pressing one lets the other up.
  auto make = [&](int left) {
    auto* b = new TSpeedButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(left, 250, 23, 22);
    b->SetGroupIndex(1);
    return b;
  };
  TSpeedButton* a = make(10);
  TSpeedButton* b = make(40);
  headless::click(headless::screen_point(a, 5, 5));
  EXPECT_TRUE(a->Down());
  headless::click(headless::screen_point(b, 5, 5));
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  headless::click(headless::screen_point(b, 5, 5));
  EXPECT_TRUE(b->Down());  // the last one stays down
  // From here on a click on the button that is down may release it and leave the whole group up.
  b->SetAllowAllUp(true);
  headless::click(headless::screen_point(b, 5, 5));
  EXPECT_FALSE(b->Down());

  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(100, 250, 50, 21);
  auto* updown = new TUpDown(form.get());
  updown->SetParent(form.get());
  updown->SetMin(1);
  updown->SetMax(3);
  updown->SetAssociate(edit);
  // Associating places the up-down at the right edge of the edit, 100 + 50 = 150, and writes the
  // position, here the minimum of 1, into its text.
  EXPECT_EQ(updown->Left(), 150);
  EXPECT_EQ(edit->Text(), "1");
  // Three clicks starting at 1 would lead to 4, but the position goes 2, 3 and then stays at the
  // maximum of 3.
  headless::click(headless::screen_point(updown, 5, 2));  // the upper half: next
  headless::click(headless::screen_point(updown, 5, 2));
  headless::click(headless::screen_point(updown, 5, 2));
  EXPECT_EQ(updown->Position(), 3);
  // With wrapping on, a step past an end continues at the other one: next from 3 gives 1, and
  // previous from 1 gives 3.
  updown->SetWrap(true);
  updown->ClickButton(btNext);
  EXPECT_EQ(edit->Text(), "1");
  updown->ClickButton(btPrev);
  EXPECT_EQ(updown->Position(), 3);
}

TEST_F(MenuDialogTest, CommonDialogsAnswerTheScriptOrCancel) {
  TSaveDialog save(nullptr);
  save.SetFilter("Cube files (*.cube)|*.cube|All files|*.*");
  save.SetDefaultExt("cube");
  EXPECT_FALSE(save.Execute());  // unscripted: cancelled
  // One script serves all three dialogs below and tells them apart by their type. It sets values
  // beyond what the dialogs allow, so the checks show what they make of them.
  headless::set_dialog_handler([](TCommonDialog* d) {
    if (auto* s = dynamic_cast<TSaveDialog*>(d)) {
      s->SetFileName("/tmp/report");
      s->SetFilterIndex(7);
    }
    if (auto* f = dynamic_cast<TFontDialog*>(d)) f->Font()->SetSize(72);
    if (auto* c = dynamic_cast<TColorDialog*>(d)) c->SetColor(clTeal);
    return true;
  });
  ASSERT_TRUE(save.Execute());
  // The name had no extension, so the default one is added. The filter lists two entries, which
  // brings the index of 7 down to 2.
  EXPECT_EQ(save.FileName(), "/tmp/report.cube");
  EXPECT_EQ(save.FilterIndex(), 2);

  TFontDialog font(nullptr);
  font.SetOptions({fdLimitSize});
  font.SetMinFontSize(6);
  font.SetMaxFontSize(24);
  ASSERT_TRUE(font.Execute());
  // With fdLimitSize set, the chosen size of 72 is cut to the maximum of 24.
  EXPECT_EQ(font.Font()->Size(), 24);
  TColorDialog color(nullptr);
  ASSERT_TRUE(color.Execute());
  EXPECT_EQ(color.Color(), clTeal);

  TOpenDialog open(nullptr);
  open.SetOptions({ofFileMustExist});
  // Replaces the earlier script. The plain cast is enough because only an open dialog runs after
  // this.
  headless::set_dialog_handler([](TCommonDialog* d) {
    static_cast<TOpenDialog*>(d)->SetFileName("/nonexistent/file.cube");
    return true;
  });
  // The script accepts, but the named file does not exist, so the dialog still reports a cancel.
  EXPECT_FALSE(open.Execute());
  // Cancelled runs count as well: save twice, then font, color and open.
  EXPECT_EQ(headless::executed_dialogs().size(), 5u);
}

// A name typed without an extension: an open dialog takes it as typed
// when a regular file has that name, else with DefaultExt; a save dialog
// always adds DefaultExt. A file that must exist and is not found, or is a
// folder, a FIFO, a socket or a device node, is named in a message box with
// the reason, and the dialog answers as if cancelled.
TEST_F(MenuDialogTest, AnOpenDialogFindsTheNameAsTypedOrSaysWhyNot) {
  using test_support::non_regular_kind;
  // mkdtemp writes the real name over the six X characters, so this must be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/zerva_open_dialog_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  for (const char* name : {"notes", "report.rtf", "both", "both.rtf", "shelf.rtf", "pipe.rtf"})
    std::ofstream(folder + "/" + name) << name;
  // The names shelf and pipe exist both as a regular file with the extension and as something else
  // without it, so the typed name alone must not win for them.
  std::filesystem::create_directory(folder + "/shelf");
  std::filesystem::create_directory(folder + "/archive.rtf");
  ASSERT_TRUE(test_support::make_non_regular(non_regular_kind::fifo, folder + "/pipe"));
  // Named after their kind; a device only where the system lets us make one.
  bool device_made = false;
  for (const non_regular_kind kind :
       {non_regular_kind::fifo, non_regular_kind::socket, non_regular_kind::device}) {
    // Making a device node usually takes special rights, so its failure is only remembered and
    // that case skipped. The other kinds have to succeed.
    const bool made = test_support::make_non_regular(kind, folder + "/" + kind_name(kind));
    if (kind == non_regular_kind::device)
      device_made = made;
    else
      ASSERT_TRUE(made) << kind_name(kind);
  }
  const std::string missing = ". No such file or directory";
  const std::string folder_refusal = test_support::read_refusal_of(non_regular_kind::folder);
  // The name notes appears twice on purpose: opening takes the existing file as typed, while
  // saving gives notes.rtf although notes is there.
  const struct {
    const char* typed;
    bool save;
    const char* chosen;   // null: none
    std::string refusal;  // what the message box says after the name typed
  } cases[] = {
      {"notes", false, "notes", ""},
      {"report", false, "report.rtf", ""},
      {"both", false, "both", ""},
      {"both.rtf", false, "both.rtf", ""},
      {"shelf", false, "shelf.rtf", ""},
      {"pipe", false, "pipe.rtf", ""},
      {"notes", true, "notes.rtf", ""},
      {"missing", false, nullptr, missing},
      {"missing.rtf", false, nullptr, missing},
      {"shelf/", false, nullptr, folder_refusal},
      {"archive.rtf", false, nullptr, folder_refusal},
      {"fifo", false, nullptr, test_support::read_refusal_of(non_regular_kind::fifo)},
      {"socket", false, nullptr, test_support::read_refusal_of(non_regular_kind::socket)},
      {"device", false, nullptr, test_support::read_refusal_of(non_regular_kind::device)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.save ? " (save)" : ""));
    if (std::string(c.typed) == "device" && !device_made) continue;
    // Empties the list of message boxes, since each case expects either none or exactly one.
    headless::reset_dialogs();
    // The save dialog is held through the open dialog's type, its base, so one loop can drive both
    // kinds.
    TOwnedPtr<TOpenDialog> dialog(c.save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    dialog->SetDefaultExt("rtf");
    if (!c.save) dialog->SetOptions({ofHideReadOnly, ofFileMustExist});
    const std::string typed = folder + "/" + c.typed;
    // The script refers to the typed name of this turn only, so it must not run after the turn
    // ends; the next turn installs its own.
    headless::set_dialog_handler([&](TCommonDialog* d) {
      static_cast<TOpenDialog*>(d)->SetFileName(typed.c_str());
      return true;
    });
    const bool chosen = dialog->Execute();
    EXPECT_EQ(chosen, c.chosen != nullptr);
    if (c.chosen) {
      EXPECT_EQ(std::string(dialog->FileName()), folder + "/" + c.chosen);
      EXPECT_TRUE(headless::message_boxes().empty());
      continue;
    }
    // Stops here when no box was shown, because the next checks read the first entry.
    ASSERT_EQ(headless::message_boxes().size(), 1u);
    // The message quotes the name as it was typed, even if the dialog also tried it with the
    // extension added.
    EXPECT_EQ(headless::message_boxes()[0].Text, "Cannot open file \"" + typed + "\"" + c.refusal);
    EXPECT_EQ(headless::message_boxes()[0].Caption, "Open");
  }
  std::filesystem::remove_all(folder);
}

TEST_F(MenuDialogTest, MessageDialogsAreScriptedWithAClearDefault) {
  // With no answer scripted, the box returns its first button, here Yes.
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrYes);
  // The list is used up one answer per box. It holds a single one, so the box after the next falls
  // back to the default and gives Retry.
  headless::answer_message_boxes({IDCANCEL});
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrCancel);
  EXPECT_EQ(MessageDlg("Retry?", mtError, {mbRetry, mbCancel}, 0), mrRetry);
  const auto& boxes = headless::message_boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Caption, "Confirm");
  // The button set and the dialog kind are turned into one combined flag value, and the kind also
  // decides the caption.
  EXPECT_EQ(boxes[0].Type, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(boxes[2].Type, MB_RETRYCANCEL | MB_ICONERROR);
}

}  // namespace
