/*
 * Provides a rich text editor as a frame with toolbar and ruler, and a modal form around it.
 * Loaded fetches the frame's components from the stored layout, init attaches it to a parent and
 * fills the font lists, and set_text and get_text carry the content in and out. Control runs both
 * ways: SelectionChange copies the attributes at the selection to the buttons, lists and ruler
 * markers, while the click, change and mouse handlers write them back to the text. The counter
 * update_count_ is shared between the two directions and keeps the first from setting off handlers
 * of the second that test it.
 */
#include "components/foundation/forms/re_editor.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "components/foundation/forms/data_loader.h"
#include "components/foundation/forms/stored_component.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/file_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/method_table.h"
#include "platform/controls/application.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace Zervautils {

namespace {
#include "stored_forms/re_editor_frame_dfm.inc"
// Listed under the class name, by which ReadStored finds the layout.
data_mem_storage_t re_editor_frame_stored_form(k_re_editor_frame, "TREEditorFrame");

const int kFontSizes[] = {5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The faces the drawing stand-in renders (the common names map onto them).
const char* const kFontFaces[] = {
    "Arial",         "Courier New", "DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif",
    "MS Sans Serif", "Tahoma",      "Times New Roman", "Verdana"};

// Makes the handlers known by name, since the stored form refers to its events by method name. The
// static local limits this to one run per process.
void register_methods() {
  static const bool registered = [] {
    using F = TREEditorFrame;
    RegisterMethods(
        F::StaticClass(),
        {PublishedMethod("SelectionChange", &F::SelectionChange),
         PublishedMethod("BoldButtonClick", &F::BoldButtonClick),
         PublishedMethod("AlignButtonClick", &F::AlignButtonClick),
         PublishedMethod("BulletsButtonClick", &F::BulletsButtonClick),
         PublishedMethod("FontNameChange", &F::FontNameChange),
         PublishedMethod("FontSizeChange", &F::FontSizeChange),
         PublishedMethod("SelectFont", &F::SelectFont), PublishedMethod("FileOpen", &F::FileOpen),
         PublishedMethod("FileSaveAs", &F::FileSaveAs), PublishedMethod("EditUndo", &F::EditUndo),
         PublishedMethod("TextChanged", &F::TextChanged),
         PublishedMethod("FrameResize", &F::FrameResize),
         PublishedMethod("RulerResize", &F::RulerResize),
         PublishedMethod("RulerItemMouseDown", &F::RulerItemMouseDown),
         PublishedMethod("RulerItemMouseMove", &F::RulerItemMouseMove),
         PublishedMethod("FirstIndMouseUp", &F::FirstIndMouseUp),
         PublishedMethod("LeftIndMouseUp", &F::LeftIndMouseUp),
         PublishedMethod("RightIndMouseUp", &F::RightIndMouseUp)});
    return true;
  }();
  (void)registered;
}

// Writes data to path through a new file of the same folder, so a failed or
// killed save leaves an existing file as it was and nothing of its own.
// EFCreateError or EWriteError naming the file and the reason on failure.
void save_replacing(const AnsiString& path, TMemoryStream& data) {
  // A failed write is thrown as a file_error, so it leaves through the same handler as errors from
  // opening and committing. The commit is reached only after a complete write.
  try {
    pvarn::replacement_file file(path);
    if (const int error = file.write(data.Memory(), static_cast<size_t>(data.Size())))
      throw pvarn::file_error::of_file(pvarn::file_error::step::write, file.path(), error);
    file.commit();
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
}

}  // namespace

TREEditorFrame::TREEditorFrame(TComponent* owner) : TFrame(owner) {
  // Has to happen before ReadStored, which binds the events.
  register_methods();
}

void TREEditorFrame::ReadStored() {
  data_loader()->read_comp(this, TFrame::StaticClass());
}

// The component pointers are set only here, after the layout has been read. An event that arrives
// during reading finds them unset, which is why the resize handlers test them.
void TREEditorFrame::Loaded() {
  TFrame::Loaded();
  FindStoredComponent(this, SpeedBar, "SpeedBar");
  FindStoredComponent(this, OpenButton, "OpenButton");
  FindStoredComponent(this, SaveButton, "SaveButton");
  FindStoredComponent(this, UndoButton, "UndoButton");
  FindStoredComponent(this, btnFont, "btnFont");
  FindStoredComponent(this, FontName, "FontName");
  FindStoredComponent(this, FontSize, "FontSize");
  FindStoredComponent(this, BoldButton, "BoldButton");
  FindStoredComponent(this, ItalicButton, "ItalicButton");
  FindStoredComponent(this, UnderlineButton, "UnderlineButton");
  FindStoredComponent(this, LeftAlign, "LeftAlign");
  FindStoredComponent(this, CenterAlign, "CenterAlign");
  FindStoredComponent(this, RightAlign, "RightAlign");
  FindStoredComponent(this, BulletsButton, "BulletsButton");
  FindStoredComponent(this, pnlOKCancel, "pnlOKCancel");
  FindStoredComponent(this, btnOK, "btnOK");
  FindStoredComponent(this, btnCancel, "btnCancel");
  FindStoredComponent(this, Ruler, "Ruler");
  FindStoredComponent(this, RulerLine, "RulerLine");
  FindStoredComponent(this, FirstInd, "FirstInd");
  FindStoredComponent(this, LeftInd, "LeftInd");
  FindStoredComponent(this, RightInd, "RightInd");
  FindStoredComponent(this, RichEdit1, "RichEdit1");
  FindStoredComponent(this, OpenDialog, "OpenDialog");
  FindStoredComponent(this, SaveDialog, "SaveDialog");
  FindStoredComponent(this, FontDialog1, "FontDialog1");
  update_count_ = 0;
}

// Needs a frame whose stored form is loaded, since it uses the component pointers at once.
// SelectionChange comes last because it selects an entry in the font list filled just before.
void TREEditorFrame::init(TWinControl* parent, const TNotifyEvent& ok_cancel) {
  SetAlign(alClient);
  SetParent(parent);
  OKCancelEvent(ok_cancel);
  RichEdit1->SetHideSelection(false);
  SetupRuler();
  FillFontNames(FontName);
  FillFontSize(FontSize);
  SelectionChange(nullptr);
}

TTextAttributes* TREEditorFrame::cur_text() {
  return RichEdit1->SelAttributes();
}

// Both buttons share one handler, which tells them apart by sender. An empty handler hides the
// panel, for a host that has its own buttons.
void TREEditorFrame::OKCancelEvent(const TNotifyEvent& handler) {
  btnOK->OnClick = handler;
  btnCancel->OnClick = handler;
  pnlOKCancel->SetVisible(static_cast<bool>(handler));
}

// Goes through a stream because the editor then delivers its formatted form, markup included,
// unless it is set to plain text.
void TREEditorFrame::get_text(TStrings* strings) {
  TMemoryStream stream;
  RichEdit1->Lines()->SaveToStream(&stream);
  // The length is passed explicitly, as the stream's memory has no terminating zero.
  strings->SetText(
      AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())));
}

void TREEditorFrame::set_text(TStrings* strings) {
  AnsiString text = strings->Text();
  TMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // Writing left the position at the end; without the rewind the editor would load nothing.
  stream.SetPosition(0);
  RichEdit1->Lines()->LoadFromStream(&stream);
  SelectionChange(nullptr);
}

void TREEditorFrame::SetupRuler() {
  AnsiString marks;
  // Each pair is a tab and a bar, so the caption shows one mark at each tab stop, 100 in all;
  // those beyond the ruler's width are cut off.
  for (int i = 0; i < 100; ++i) marks += "\t|";
  Ruler->SetCaption(marks);
}

// Leaves a margin of 6 pixels left and right: a client width of 400 gives a text area from 6 to
// 394. The message takes a pointer to the rectangle, which only has to last for the call.
void TREEditorFrame::SetEditRect() {
  TRect rect{6, 0, RichEdit1->ClientWidth() - 6, RichEdit1->ClientHeight()};
  RichEdit1->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

// Setting a control from code can raise the same event as a user's action. The counter is above
// zero meanwhile, so handlers that test it return without writing to the text; the guard object
// lowers it again on an exception too.
void TREEditorFrame::SelectionChange(TObject*) {
  struct lock_t {
    int& count;
    explicit lock_t(int& c) : count(c) { ++count; }
    ~lock_t() { --count; }
  } lock(update_count_);
  TParaAttributes* paragraph = RichEdit1->Paragraph();
  // The left indent counts from the first-line indent, so the second marker stands at their sum:
  // indents of 20 and 30 put the markers at 22 and 52.
  FirstInd->SetLeft(paragraph->FirstIndent() + 2);
  LeftInd->SetLeft(paragraph->LeftIndent() + paragraph->FirstIndent() + 2);
  // The right indent is measured back from the ruler's right edge, so this marker also moves when
  // the width changes.
  RightInd->SetLeft(Ruler->ClientWidth() - paragraph->RightIndent() - 12);
  const TFontStyles style = cur_text()->Style();
  BoldButton->SetDown(style.Contains(fsBold));
  ItalicButton->SetDown(style.Contains(fsItalic));
  UnderlineButton->SetDown(style.Contains(fsUnderline));
  BulletsButton->SetDown(paragraph->Numbering() != nsNone);
  FontSize->SetText(IntToStr(cur_text()->Size()));
  // A face that is not in the list gives index -1, which leaves no entry selected.
  FontName->SetItemIndex(FontName->Items()->IndexOf(cur_text()->Name()));
  switch (paragraph->Alignment()) {
    case taLeftJustify:
      LeftAlign->SetDown(true);
      break;
    case taRightJustify:
      RightAlign->SetDown(true);
      break;
    case taCenter:
      CenterAlign->SetDown(true);
      break;
  }
}

// Builds the style from the state of all three buttons, so it works the same whichever of them was
// clicked.
void TREEditorFrame::BoldButtonClick(TObject*) {
  if (update_count_ != 0) return;
  TFontStyles style;
  if (BoldButton->Down()) style << fsBold;
  if (ItalicButton->Down()) style << fsItalic;
  if (UnderlineButton->Down()) style << fsUnderline;
  cur_text()->SetStyle(style);
}

// The sender decides the alignment; a null or unknown sender changes nothing.
void TREEditorFrame::AlignButtonClick(TObject* sender) {
  if (update_count_ != 0 || !sender) return;
  if (sender == LeftAlign)
    RichEdit1->Paragraph()->SetAlignment(taLeftJustify);
  else if (sender == CenterAlign)
    RichEdit1->Paragraph()->SetAlignment(taCenter);
  else if (sender == RightAlign)
    RichEdit1->Paragraph()->SetAlignment(taRightJustify);
}

void TREEditorFrame::BulletsButtonClick(TObject*) {
  if (update_count_ != 0) return;
  RichEdit1->Paragraph()->SetNumbering(BulletsButton->Down() ? nsBullet : nsNone);
}

void TREEditorFrame::FontNameChange(TObject*) {
  if (update_count_ != 0) return;
  cur_text()->SetName(FontName->Text());
  const int index = FontName->ItemIndex();
  // A name typed by hand may match no entry; the index is then negative and the character set
  // stays as it was. For a list entry, the object slot holds the character set as a plain number.
  if (index >= 0)
    cur_text()->SetCharset(
        static_cast<TFontCharset>(reinterpret_cast<intptr_t>(FontName->Items()->Objects(index))));
  focus_editor();
}

void TREEditorFrame::FontSizeChange(TObject*) {
  // Text that is not a number counts as 10.
  cur_text()->SetSize(StrToIntDef(FontSize->Text(), 10));
  focus_editor();
}

// The dialog starts from the selection's font, and the text changes only when the user confirms.
void TREEditorFrame::SelectFont(TObject*) {
  FontDialog1->Font()->Assign(cur_text());
  if (FontDialog1->Execute()) cur_text()->Assign(FontDialog1->Font());
  focus_editor();
}

void TREEditorFrame::FileOpen(TObject*) {
  if (!OpenDialog->Execute()) return;
  // Opening comes before any change to the editor, so a file that cannot be opened raises its
  // error with the current text intact.
  TFileStream file(OpenDialog->FileName(), fmOpenRead);
  RichEdit1->Lines()->LoadFromStream(&file);
  focus_editor();
  SelectionChange(nullptr);
}

// The filter chosen decides format and extension: the second one saves plain text, so "notes.doc"
// becomes "notes.txt"; the others save rich text as .rtf. The content is collected in memory
// first, so an error while producing it never touches the file.
void TREEditorFrame::FileSaveAs(TObject*) {
  if (!SaveDialog->Execute()) return;
  const bool plain = SaveDialog->FilterIndex() == 2;
  const AnsiString name = ChangeFileExt(SaveDialog->FileName(), plain ? ".txt" : ".rtf");
  TMemoryStream data;
  const bool was_plain = RichEdit1->PlainText();
  RichEdit1->SetPlainText(plain);
  try {
    RichEdit1->Lines()->SaveToStream(&data);
  } catch (...) {
    // The editor's own mode is put back on both paths; otherwise a save as plain text would change
    // how later loads and saves treat the content.
    RichEdit1->SetPlainText(was_plain);
    throw;
  }
  RichEdit1->SetPlainText(was_plain);
  save_replacing(name, data);
}

void TREEditorFrame::EditUndo(TObject*) {
  // Without a window there is no undo history, and Perform is not needed.
  if (RichEdit1->HandleAllocated()) RichEdit1->Perform(EM_UNDO, 0, 0);
}

void TREEditorFrame::TextChanged(TObject* sender) {
  if (OnTextChanged) OnTextChanged(sender);
}

void TREEditorFrame::FrameResize(TObject*) {
  if (!RichEdit1) return;  // resized while its stored form is read
  // The text area was computed from the old client size and has to be set again; the refresh after
  // it puts the right marker in place for the new width.
  SetEditRect();
  SelectionChange(nullptr);
}

void TREEditorFrame::RulerResize(TObject*) {
  // Keeps the same gap on both sides: a ruler 400 wide with the line starting at 4 gives a line of
  // 392.
  if (RulerLine) RulerLine->SetWidth(Ruler->ClientWidth() - 2 * RulerLine->Left());
}

// Moves the marker so that its middle is under the mouse. With a width of 8 the offset is 4; a
// marker at 22 pressed at x 1 moves to 19, and its middle is at 23, where the mouse is. The
// mouse-up handlers use the same offset to find the middle again.
void TREEditorFrame::RulerItemMouseDown(TObject* sender, TMouseButton, TShiftState, int x, int) {
  auto* slider = dynamic_cast<TLabel*>(sender);
  if (!slider) return;
  drag_offset_ = slider->Width() / 2;
  slider->SetLeft(slider->Left() + x - drag_offset_);
  dragging_ = true;
}

void TREEditorFrame::RulerItemMouseMove(TObject* sender, TShiftState, int x, int) {
  auto* slider = dynamic_cast<TLabel*>(sender);
  // Here x is relative to the marker, which has itself moved since the last event, so each step
  // starts from its present position.
  if (dragging_ && slider) slider->SetLeft(slider->Left() + x - drag_offset_);
}

// Changing the first indent alone would shift the left marker, which stands at the sum of both.
// The call recomputes the left indent from the marker's unchanged place: with indents 20 and 30,
// an offset of 4 and FirstInd dropped at 32, they become 30 and 20, and the left marker stays at
// 52.
void TREEditorFrame::FirstIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                     int y) {
  dragging_ = false;
  RichEdit1->Paragraph()->SetFirstIndent(FirstInd->Left() + drag_offset_ - 6);
  LeftIndMouseUp(sender, button, shift, x, y);
}

void TREEditorFrame::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  dragging_ = false;
  TParaAttributes* paragraph = RichEdit1->Paragraph();
  // Reverses the placement in SelectionChange: a marker at 52 with offset 4 and a first indent of
  // 20 gives 52 + 4 - 6 - 20 = 30.
  paragraph->SetLeftIndent(LeftInd->Left() + drag_offset_ - 6 - paragraph->FirstIndent());
  SelectionChange(nullptr);
}

void TREEditorFrame::RightIndMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  dragging_ = false;
  RichEdit1->Paragraph()->SetRightIndent(Ruler->ClientWidth() - RightInd->Left() + drag_offset_ -
                                         14);
  // Places the marker again from the indent the paragraph now reports, which may differ from where
  // it was dropped.
  SelectionChange(nullptr);
}

void TREEditorFrame::focus_editor() {
  // Focusing a control that is hidden or disabled raises an exception, hence the test.
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
}

// Each entry carries its character set in the object slot, for FontNameChange to read. It is a
// number and not an object, so it must not be dereferenced or freed.
void FillFontNames(TComboBox* box) {
  TStrings* items = box->Items();
  items->BeginUpdate();
  try {
    items->Clear();
    for (const char* face : kFontFaces)
      items->AddObject(face, reinterpret_cast<TObject*>(static_cast<intptr_t>(DEFAULT_CHARSET)));
    box->SetSorted(true);
  } catch (...) {
    // Balances BeginUpdate on the error path, so the list does not stay locked against repainting.
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

void FillFontSize(TComboBox* box) {
  TStrings* items = box->Items();
  items->BeginUpdate();
  for (int size : kFontSizes) items->Add(IntToStr(size));
  items->EndUpdate();
}

// The form owns the frame, which is created from its stored layout before the body runs. The
// form's own properties are set in code.
TREEditor::TREEditor(TComponent* owner) : TForm(owner), frame_(CreateStored<TREEditorFrame>(this)) {
  frame_->init(this, TNotifyEvent(this, &TREEditor::OKCancel));
  SetCaption("Rich Edit");
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSizeable);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetWidth(550);
  SetHeight(300);
}

// A non-zero modal result ends ShowModal, and edit reads it there.
void TREEditor::OKCancel(TObject* sender) {
  if (sender == frame_->btnOK)
    SetModalResult(mrOk);
  else if (sender == frame_->btnCancel)
    SetModalResult(mrCancel);
}

// The caller's strings are written only after OK; cancelling or closing the window leaves them
// unchanged. The form is destroyed on each way out, exceptions included.
bool TREEditor::edit(TStrings* strings) {
  TOwnedPtr<TREEditor> editor(new TREEditor(Application));
  editor->frame()->set_text(strings);
  if (editor->ShowModal() != mrOk) return false;
  editor->frame()->get_text(strings);
  return true;
}

ZERVA_PUBLISHED(TREEditorFrame)
ZERVA_PUBLISHED(TREEditor)

}  // namespace Zervautils
