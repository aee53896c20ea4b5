// Text boxes: TCustomEdit / TEdit (one line), TCustomMaskEdit / TMaskEdit
// (one line with a stored edit mask) and TMemo (several lines).
//
// Typing (WM_CHAR) replaces the selection, Backspace and Delete remove,
// the arrows, Home and End move the caret; MaxLength and ReadOnly are
// honoured. Every change of the text, typed or set from code, is told to
// the parent as WM_COMMAND EN_CHANGE, which comes back reflected as
// CN_COMMAND and fires OnChange (without windows, OnChange fires at once).
// WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR go through the clipboard.
#pragma once

#include "platform/classes/string_list.h"
#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/scroll_info.h"

class TCustomEdit : public TCustomControl {
  ZERVA_CLASS(TCustomEdit, TCustomControl)
  explicit TCustomEdit(TComponent* owner);

  int MaxLength() const { return max_length_; }
  void SetMaxLength(int value) { max_length_ = value < 0 ? 0 : value; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  char PasswordChar() const { return password_char_; }
  void SetPasswordChar(char value);
  TEditCharCase CharCase() const { return char_case_; }
  void SetCharCase(TEditCharCase value);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle value);
  bool AutoSelect() const { return auto_select_; }
  void SetAutoSelect(bool value) { auto_select_ = value; }
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool value) { hide_selection_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  // Selection in bytes of Text; setters clamp to the text.
  int SelStart() const { return sel_start_; }
  void SetSelStart(int value);
  int SelLength() const { return sel_length_; }
  void SetSelLength(int value);
  AnsiString SelText() const;
  // Replaces the selection (as typing would, but ignoring ReadOnly).
  void SetSelText(const AnsiString& value);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  void Clear() { SetText(""); }
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  bool CanUndo() const { return undo_valid_; }
  void Undo();

  TNotifyEvent OnChange;

  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Change();
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DoEnter() override;
  void Paint() override;
  // Whether the control takes Enter and Tab as text.
  virtual bool Multiline() const { return false; }
  // The text a user's edit would leave, before it is applied; false refuses.
  virtual bool AcceptEdit(const AnsiString& text) { (void)text; return true; }
  // Puts s over the selection as typing does (MaxLength, ReadOnly).
  void TypeText(const AnsiString& s);
  AnsiString DisplayText() const;

 private:
  void text_changed();
  void set_text_by_user(const AnsiString& text, int caret);

  int max_length_ = 0;
  bool read_only_ = false;
  char password_char_ = 0;
  TEditCharCase char_case_ = ecNormal;
  TBorderStyle border_style_ = bsSingle;
  bool auto_select_ = true;
  bool hide_selection_ = true;
  bool modified_ = false;
  int sel_start_ = 0;
  int sel_length_ = 0;
  AnsiString undo_text_;
  bool undo_valid_ = false;
};

class TEdit : public TCustomEdit {
  ZERVA_CLASS(TEdit, TCustomEdit)
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// The edit mask is kept and streamed; the text is not checked against it.
class TCustomMaskEdit : public TCustomEdit {
  ZERVA_CLASS(TCustomMaskEdit, TCustomEdit)
  explicit TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

  const AnsiString& EditMask() const { return edit_mask_; }
  void SetEditMask(const AnsiString& value) { edit_mask_ = value; }
  AnsiString EditText() const { return Text(); }
  void SetEditText(const AnsiString& value) { SetText(value); }

 private:
  AnsiString edit_mask_;
};

class TMaskEdit : public TCustomMaskEdit {
  ZERVA_CLASS(TMaskEdit, TCustomMaskEdit)
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

// Lines and Text are two views of one text (lines joined by CR LF). The
// vertical scroll range is the lines' height.
class TMemo : public TCustomEdit {
  ZERVA_CLASS(TMemo, TCustomEdit)
  explicit TMemo(TComponent* owner);
  ~TMemo() override;

  TStrings* Lines() { return lines_.get(); }
  void SetLines(TStrings* value) { lines_->Assign(value); }
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value) { word_wrap_ = value; }
  bool WantReturns() const { return want_returns_; }
  void SetWantReturns(bool value) { want_returns_ = value; }
  bool WantTabs() const { return want_tabs_; }
  void SetWantTabs(bool value) { want_tabs_ = value; }

  void Dispatch(TMessage& Message) override;

 protected:
  bool Multiline() const override { return true; }
  void CreateParams(TCreateParams& params) override;
  void KeyPress(char& key) override;
  void Paint() override;

 private:
  void lines_changed(TObject* sender);
  void update_scroll();

  TOwnedPtr<TStringList> lines_;
  TWindowScrollBars bars_;
  TScrollStyle scroll_bars_ = ssNone;
  bool word_wrap_ = true;
  bool want_returns_ = true;
  bool want_tabs_ = false;
  bool syncing_ = false;
};
