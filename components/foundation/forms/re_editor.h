// The rich-text editor: TREEditorFrame, a frame with a tool bar, a
// paragraph ruler and a rich edit that edits text held in rich text format,
// and TREEditor, the modal dialog around it (TREEditor::edit).
//
// The frame is built in two phases (CreateStored) and then init-ed once. Its
// controls are owned by the frame; the pointers below are set when it has
// loaded. While update_count is not 0 (the tool bar is being set from the
// selection) the tool-bar handlers leave the text alone. Main thread only.
#pragma once

#include "platform/controls/form.h"

class TBevel;
class TComboBox;
class TFontDialog;
class TImage;
class TLabel;
class TOpenDialog;
class TPanel;
class TRichEdit;
class TSaveDialog;
class TSpeedButton;
class TStrings;
class TTextAttributes;

namespace Zervautils {

class TREEditorFrame : public TFrame {
  ZERVA_CLASS(TREEditorFrame, TFrame)
  explicit TREEditorFrame(TComponent* owner);

  void ReadStored();
  // Fills the parent's client area, wires OK and Cancel to handler (both
  // hidden without one), fills the font boxes and shows the selection.
  void init(TWinControl* parent, const TNotifyEvent& ok_cancel);
  TTextAttributes* cur_text();
  void OKCancelEvent(const TNotifyEvent& handler);
  // The content as rich text into strings, and back.
  void get_text(TStrings* strings);
  void set_text(TStrings* strings);
  void SetupRuler();
  void SetEditRect();
  int update_count() const { return update_count_; }

  // Handlers bound by the stored form.
  void SelectionChange(TObject* sender);
  void BoldButtonClick(TObject* sender);
  void AlignButtonClick(TObject* sender);
  void BulletsButtonClick(TObject* sender);
  void FontNameChange(TObject* sender);
  void FontSizeChange(TObject* sender);
  void SelectFont(TObject* sender);
  void FileOpen(TObject* sender);
  // Filter 1 saves rich text under ".rtf", filter 2 plain text under ".txt";
  // an existing file is replaced only by a complete save.
  void FileSaveAs(TObject* sender);
  void EditUndo(TObject* sender);
  void TextChanged(TObject* sender);
  void FrameResize(TObject* sender);
  void RulerResize(TObject* sender);
  void RulerItemMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RulerItemMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void FirstIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void LeftIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void RightIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // Fired when the text changes.
  TNotifyEvent OnTextChanged;

  TPanel* SpeedBar = nullptr;
  TSpeedButton* OpenButton = nullptr;
  TSpeedButton* SaveButton = nullptr;
  TSpeedButton* UndoButton = nullptr;
  TSpeedButton* btnFont = nullptr;
  TComboBox* FontName = nullptr;
  TComboBox* FontSize = nullptr;
  TSpeedButton* BoldButton = nullptr;
  TSpeedButton* ItalicButton = nullptr;
  TSpeedButton* UnderlineButton = nullptr;
  TSpeedButton* LeftAlign = nullptr;
  TSpeedButton* CenterAlign = nullptr;
  TSpeedButton* RightAlign = nullptr;
  TSpeedButton* BulletsButton = nullptr;
  TPanel* pnlOKCancel = nullptr;
  TSpeedButton* btnOK = nullptr;
  TSpeedButton* btnCancel = nullptr;
  TPanel* Ruler = nullptr;
  TBevel* RulerLine = nullptr;
  TLabel* FirstInd = nullptr;
  TLabel* LeftInd = nullptr;
  TLabel* RightInd = nullptr;
  TRichEdit* RichEdit1 = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TFontDialog* FontDialog1 = nullptr;

 protected:
  void Loaded() override;

 private:
  void focus_editor();

  int update_count_ = 0;
  int drag_offset_ = 0;
  bool dragging_ = false;
};

// Fill font combo boxes: the faces the screen draws with (each with its
// character set as the item's object), sorted; the offered point sizes.
void FillFontNames(TComboBox* box);
void FillFontSize(TComboBox* box);

class TREEditor : public TForm {
  ZERVA_CLASS(TREEditor, TForm)
  explicit TREEditor(TComponent* owner);

  TREEditorFrame* frame() const { return frame_; }
  void OKCancel(TObject* sender);
  // Edits the rich text held in strings in a modal dialog; on OK the edited
  // text is written back and the answer is true, otherwise strings stay.
  static bool edit(TStrings* strings);

 private:
  TREEditorFrame* frame_;
};

}  // namespace Zervautils
