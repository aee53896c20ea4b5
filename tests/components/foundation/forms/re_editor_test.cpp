// The rich-text editor frame and its modal dialog: the tool bar follows the
// selection without writing back, style buttons combine, OK writes the edited
// rich text back and Cancel leaves it, and Save As writes the chosen format.
#include "components/foundation/forms/re_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "components/foundation/forms/stored_component.h"
#include "forms_fixture.h"
#include "platform/classes/string_list.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"

using namespace Zervautils;

namespace {

// Font sizes in RTF count half points, so fs20 is the size 10 that the tool bar test expects. The
// first five characters are bold and the rest is not.
const char* const kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Hello} world\\par}";

// The host form owns the editor frame, so the frame pointer is valid until host is reset in
// TearDown.
class REEditorTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    host.reset(new TForm(nullptr));
    host->SetBounds(0, 0, 560, 320);
    frame = CreateStored<TREEditorFrame>(host.get());
  }
  void TearDown() override {
    // The handlers capture local variables of the test that has just ended, so they are removed
    // first. The host goes before the base TearDown, so its window is gone when the window system
    // is reset.
    headless::set_dialog_handler(nullptr);
    headless::reset_common_dialogs();
    host.reset();
    FormsTest::TearDown();
  }

  void load(const char* rtf) {
    TStringList strings;
    strings.SetText(rtf);
    frame->set_text(&strings);
  }
  void select(int start, int length) {
    // The start goes first: in the VCL, setting SelStart collapses the selection to that point,
    // and a length set earlier would be lost.
    frame->RichEdit1->SetSelStart(start);
    frame->RichEdit1->SetSelLength(length);
  }
  static std::string read_file(const std::string& path) {
    // Binary mode keeps the line ends as they were written. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TOwnedPtr<TForm> host;
  TREEditorFrame* frame = nullptr;
  int ok_cancel_calls = 0;

 public:
  // Public because the tests are subclasses that take its address as &REEditorTest::ok_cancel, and
  // C++ does not allow that for a protected member named through the base class.
  void ok_cancel(TObject*) { ++ok_cancel_calls; }
};

TEST_F(REEditorTest, InitWiresOKAndCancelOnlyWithAHandler) {
  // An empty event means that nobody waits for OK or Cancel, so the panel with the two buttons
  // stays hidden.
  frame->init(host.get(), TNotifyEvent());
  EXPECT_FALSE(frame->pnlOKCancel->Visible());
  EXPECT_EQ(frame->Parent(), host.get());
  EXPECT_EQ(frame->Align(), alClient);
  EXPECT_GT(frame->FontName->Items()->Count(), 0);
  EXPECT_EQ(frame->FontSize->Items()->Count(), 18);
  EXPECT_EQ(frame->Ruler->Caption().size(), 200u);

  // The handler can also be set after init, and the panel then appears. Both buttons call the same
  // handler, hence two calls.
  frame->OKCancelEvent(TNotifyEvent(this, &REEditorTest::ok_cancel));
  EXPECT_TRUE(frame->pnlOKCancel->Visible());
  frame->btnOK->Click();
  frame->btnCancel->Click();
  EXPECT_EQ(ok_cancel_calls, 2);
}

TEST_F(REEditorTest, TheToolBarFollowsTheSelectionAndStyleButtonsCombine) {
  frame->init(host.get(), TNotifyEvent());
  load(kRtf);
  int changes = 0;
  // Attached after the text is loaded, so the count covers just what the tool bar update causes.
  frame->RichEdit1->OnChange = TNotifyEvent([&changes](TObject*) { ++changes; });

  select(0, 5);  // "Hello", bold
  frame->SelectionChange(nullptr);
  EXPECT_TRUE(frame->BoldButton->Down());
  EXPECT_FALSE(frame->ItalicButton->Down());
  EXPECT_EQ(frame->FontName->Text(), "Arial");
  EXPECT_EQ(frame->FontSize->Text(), "10");
  EXPECT_EQ(changes, 0);  // setting the tool bar wrote nothing back
  // Back at zero, so each update that was begun has also been ended; otherwise later clicks on the
  // tool bar might be taken for updates.
  EXPECT_EQ(frame->update_count(), 0);

  // The bold button is already down from the selection, so pressing italic adds to it. Pressing
  // both once more takes each style away again and leaves an empty set.
  frame->ItalicButton->Click();
  EXPECT_EQ(frame->cur_text()->Style(), (TFontStyles{fsBold, fsItalic}));
  frame->BoldButton->Click();
  frame->ItalicButton->Click();
  EXPECT_EQ(frame->cur_text()->Style(), TFontStyles());

  // Text that is no number leaves the size at 10 instead of raising an error, since a user may be
  // in the middle of typing.
  frame->FontSize->SetText("abc");
  frame->FontSizeChange(nullptr);
  EXPECT_EQ(frame->cur_text()->Size(), 10);
  frame->FontSize->SetText("14");
  frame->FontSizeChange(nullptr);
  EXPECT_EQ(frame->cur_text()->Size(), 14);

  frame->CenterAlign->Click();
  EXPECT_EQ(frame->RichEdit1->Paragraph()->Alignment(), taCenter);
  frame->BulletsButton->Click();
  EXPECT_EQ(frame->RichEdit1->Paragraph()->Numbering(), nsBullet);
  host->Show();
  picture(host.get(), "re_editor_frame");
}

TEST_F(REEditorTest, HintsAndFiltersComeInTheCurrentLanguage) {
  Zervacube::SetMessageLanguage("DE");
  // Created after the switch to German, while the fixture's frame was created in English. That one
  // keeps its English hints, so the texts are fixed at creation.
  TOwnedPtr<TREEditorFrame> german(CreateStored<TREEditorFrame>(nullptr));
  EXPECT_EQ(german->BoldButton->Hint(), "Fett");
  EXPECT_EQ(german->FontSize->Hint(), "Schriftgröße");
  EXPECT_EQ(german->SaveDialog->Filter(), "RTF-Datei (*.rtf)|*.rtf|ANSI-Textdatei (*.txt)|*.txt");
  EXPECT_EQ(frame->BoldButton->Hint(), "Bold");
  EXPECT_EQ(frame->OpenDialog->Filter(), "Rich Text file (*.rtf)|*.rtf");
  EXPECT_EQ(frame->OpenDialog->DefaultExt(), "rtf");
}

TEST_F(REEditorTest, DraggingTheRulerSlidersSetsTheIndents) {
  frame->init(host.get(), TNotifyEvent());
  load(kRtf);
  TLabel* left = frame->LeftInd;
  // The indent is measured from the middle of the slider, so half its width enters the expected
  // values.
  const int half = left->Width() / 2;
  frame->RulerItemMouseDown(left, mbLeft, TShiftState(), half,
                            0);  // grabbed in its middle: no move
  // Mouse positions are relative to the slider. It was grabbed at half, so half + 30 means a move
  // of 30 and takes it from 2 to 32.
  frame->RulerItemMouseMove(left, TShiftState(), half + 30, 0);
  EXPECT_EQ(left->Left(), 2 + 30);
  frame->LeftIndMouseUp(left, mbLeft, TShiftState(), half + 30, 0);
  // The indent is the slider's position plus half its width, less 6, so 32 gives 26 + half. The
  // slider is then placed 2 to the right of the indent, at 28 + half.
  EXPECT_EQ(frame->RichEdit1->Paragraph()->LeftIndent(), 2 + 30 + half - 6);
  EXPECT_EQ(left->Left(), frame->RichEdit1->Paragraph()->LeftIndent() + 2);  // the ruler follows
  frame->RulerItemMouseMove(left, TShiftState(), 50, 0);                     // no longer dragging
  EXPECT_EQ(left->Left(), frame->RichEdit1->Paragraph()->LeftIndent() + 2);
}

TEST_F(REEditorTest, EditWritesBackOnOKAndLeavesTheTextOnCancel) {
  TStringList strings;
  strings.SetText(kRtf);
  const AnsiString original = strings.Text();

  // Plays the user: changes the text, presses Cancel and returns the result that the button set on
  // the dialog. The text is really changed first, so the check below shows that the edit was
  // dropped.
  headless::set_modal_handler([](TWinControl* form) {
    auto* editor = dynamic_cast<TREEditor*>(form);
    EXPECT_NE(editor, nullptr);
    EXPECT_EQ(editor->Caption(), "Rich Edit");
    editor->frame()->RichEdit1->SelectAll();
    editor->frame()->RichEdit1->SetSelText("Edited");
    editor->frame()->btnCancel->Click();
    return editor->ModalResult();
  });
  EXPECT_FALSE(TREEditor::edit(&strings));
  EXPECT_EQ(strings.Text(), original);

  headless::set_modal_handler([](TWinControl* form) {
    auto* editor = static_cast<TREEditor*>(form);
    TRichEdit* edit = editor->frame()->RichEdit1;
    EXPECT_EQ(edit->Lines()->Strings(0), "Hello world");
    picture(form, "re_editor_dialog");
    // Replacing the text leaves nothing selected, so it is selected again before underlining.
    edit->SelectAll();
    edit->SetSelText("Edited");
    edit->SelectAll();
    editor->frame()->UnderlineButton->Click();
    editor->frame()->btnOK->Click();
    return editor->ModalResult();
  });
  EXPECT_TRUE(TREEditor::edit(&strings));
  const std::string edited = strings.Text();
  // The exact RTF is not fixed here. The checks ask for the header, the underline code, the new
  // text and the absence of the old one.
  EXPECT_EQ(edited.rfind("{\\rtf1", 0), 0u) << edited;
  EXPECT_NE(edited.find("\\ul"), std::string::npos) << edited;
  EXPECT_NE(edited.find("Edited"), std::string::npos) << edited;
  EXPECT_EQ(edited.find("Hello"), std::string::npos) << edited;
}

TEST_F(REEditorTest, SaveAsWritesRichTextOrPlainTextByFilter) {
  frame->init(host.get(), TNotifyEvent());
  load(kRtf);
  // A writable array, because mkdtemp replaces the six X characters in place.
  char folder[] = "/tmp/zerva_re_editor_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // The extension .doc belongs to neither filter, so the files note.rtf and note.txt found later
  // show that the filter decides the extension.
  const std::string base = std::string(folder) + "/note.doc";
  // Captured by reference, so the same handler serves both saves with a different filter.
  int filter = 0;
  headless::set_dialog_handler([&](TCommonDialog* dialog) {
    auto* save = dynamic_cast<TSaveDialog*>(dialog);
    // False tells the caller that the dialog was not confirmed, which covers a dialog of any other
    // kind.
    if (!save) return false;
    EXPECT_EQ(save->Filter(), "Rich Text file (*.rtf)|*.rtf|Ansi Text file (*.txt)|*.txt");
    save->SetFileName(base.c_str());
    save->SetFilterIndex(filter);
    return true;
  });

  filter = 1;
  frame->FileSaveAs(nullptr);
  filter = 2;
  frame->FileSaveAs(nullptr);
  const std::string rtf = read_file(std::string(folder) + "/note.rtf");
  const std::string txt = read_file(std::string(folder) + "/note.txt");
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
  EXPECT_EQ(txt, "Hello world\r\n");
  // Saving as plain text must not leave the editor in plain text mode, or the next save as RTF
  // would lose the formatting.
  EXPECT_FALSE(frame->RichEdit1->PlainText());

  // A save that cannot complete leaves the existing file as it was.
  headless::set_dialog_handler([&](TCommonDialog* dialog) {
    static_cast<TSaveDialog*>(dialog)->SetFileName(
        (std::string(folder) + "/missing/note.rtf").c_str());
    static_cast<TSaveDialog*>(dialog)->SetFilterIndex(1);
    return true;
  });
  EXPECT_ANY_THROW(frame->FileSaveAs(nullptr));
  EXPECT_EQ(read_file(std::string(folder) + "/note.rtf"), rtf);

  // rmdir removes only an empty folder, so the files go first.
  std::remove((std::string(folder) + "/note.rtf").c_str());
  std::remove((std::string(folder) + "/note.txt").c_str());
  rmdir(folder);
}

// File Open takes a name typed without an extension as it is when a file
// has it; a name that no file has is named in a message box, and the text
// stays as it was.
TEST_F(REEditorTest, OpenReadsAFileWithoutAnExtensionOrSaysItIsNotThere) {
  frame->init(host.get(), TNotifyEvent());
  char folder[] = "/tmp/zerva_re_editor_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string note = std::string(folder) + "/note";
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // the frame opens the file.
  std::ofstream(note, std::ios::binary) << kRtf;
  std::string typed = note;
  // typed is captured by reference, so changing it below makes the same handler answer with
  // another name.
  headless::set_dialog_handler([&](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->SetFileName(typed.c_str());
    return true;
  });

  frame->FileOpen(nullptr);
  ASSERT_GT(frame->RichEdit1->Lines()->Count(), 0);
  EXPECT_EQ(frame->RichEdit1->Lines()->Strings(0), "Hello world");
  EXPECT_TRUE(headless::message_boxes().empty());

  typed = std::string(folder) + "/other";
  frame->FileOpen(nullptr);
  // The message box replaces an exception: FileOpen returns normally, and the text loaded before
  // is still there.
  ASSERT_EQ(headless::message_boxes().size(), 1u);
  EXPECT_EQ(headless::message_boxes()[0].Text,
            "Cannot open file \"" + typed + "\". No such file or directory");
  EXPECT_EQ(frame->RichEdit1->Lines()->Strings(0), "Hello world");

  std::remove(note.c_str());
  rmdir(folder);
}

}  // namespace
