// Common dialogs (colour, font, open and save file, printer set-up) and
// message dialogs.
//
// Headless, a dialog's Execute asks the dialog handler a test installs
// (headless::set_dialog_handler), which plays the user: it reads the
// dialog's settings, sets the answer (Color, Font, FileName, FilterIndex
// ...) and returns true for OK. Without a handler Execute answers false, as
// if the user cancelled, and changes nothing. MessageDlg goes through
// MessageBoxA (dialog_hooks.h), so message-box scripts answer it; unscripted
// it answers its first button.
#pragma once

#include <functional>

#include "platform/classes/component.h"
#include "platform/classes/string_list.h"
#include "platform/controls/win_const.h"
#include "platform/graphics/font.h"

class TCommonDialog : public TComponent {
  ZERVA_CLASS(TCommonDialog, TComponent)
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}

  // True when the user confirmed; the dialog's answer properties are set then.
  virtual bool Execute();
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  // Checks and completes the answer after a confirmed run; false rejects it.
  virtual bool Accept() { return true; }

 private:
  int help_context_ = 0;
};

class TColorDialog : public TCommonDialog {
  ZERVA_CLASS(TColorDialog, TCommonDialog)
  explicit TColorDialog(TComponent* owner) : TCommonDialog(owner) {}

  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }

 private:
  TColor color_ = clBlack;
};

ZERVA_ENUM(TFontDialogOption, uint8_t, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
           fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp,
           fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton);
using TFontDialogOptions = Set<TFontDialogOption, fdAnsiOnly, fdApplyButton>;

// With fdLimitSize the chosen size is kept within MinFontSize..MaxFontSize
// (0: no bound on that side).
class TFontDialog : public TCommonDialog {
  ZERVA_CLASS(TFontDialog, TCommonDialog)
  explicit TFontDialog(TComponent* owner);
  ~TFontDialog() override;

  TFont* Font() { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  TFontDialogOptions Options() const { return options_; }
  void SetOptions(TFontDialogOptions value) { options_ = value; }
  int MinFontSize() const { return min_font_size_; }
  void SetMinFontSize(int value) { min_font_size_ = value; }
  int MaxFontSize() const { return max_font_size_; }
  void SetMaxFontSize(int value) { max_font_size_ = value; }

 protected:
  bool Accept() override;

 private:
  TOwnedPtr<TFont> font_;
  TFontDialogOptions options_{fdEffects};
  int min_font_size_ = 0;
  int max_font_size_ = 0;
};

ZERVA_ENUM(TOpenOption, uint8_t, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
           ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
           ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
           ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden);
using TOpenOptions = Set<TOpenOption, ofReadOnly, ofForceShowHidden>;

// FilterIndex is 1-based. A confirmed name without an extension gets
// DefaultExt, unless the dialog opens a file and a regular file has the name
// as typed. With ofFileMustExist the chosen file must be a regular file, at
// the end of its links: when it is not, a message box names it and says why
// (not there; a folder, a FIFO, a socket or a device node, in the words of
// the library's reads), and Execute answers false.
class TOpenDialog : public TCommonDialog {
  ZERVA_CLASS(TOpenDialog, TCommonDialog)
  explicit TOpenDialog(TComponent* owner);
  ~TOpenDialog() override;

  const AnsiString& FileName() const { return file_name_; }
  void SetFileName(const AnsiString& value) { file_name_ = value; }
  TStrings* Files() { return files_.get(); }
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& value) { filter_ = value; }
  int FilterIndex() const { return filter_index_; }
  void SetFilterIndex(int value) { filter_index_ = value; }
  const AnsiString& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(const AnsiString& value) { default_ext_ = value; }
  const AnsiString& InitialDir() const { return initial_dir_; }
  void SetInitialDir(const AnsiString& value) { initial_dir_ = value; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& value) { title_ = value; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions value) { options_ = value; }

 protected:
  bool Accept() override;
  // Whether the dialog picks a file to open, rather than a name to save to.
  virtual bool opens() const { return true; }

 private:
  AnsiString file_name_;
  TOwnedPtr<TStringList> files_;
  AnsiString filter_;
  int filter_index_ = 1;
  AnsiString default_ext_;
  AnsiString initial_dir_;
  AnsiString title_;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
  ZERVA_CLASS(TSaveDialog, TOpenDialog)
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

 protected:
  bool opens() const override { return false; }
};

class TPrinterSetupDialog : public TCommonDialog {
  ZERVA_CLASS(TPrinterSetupDialog, TCommonDialog)
  explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
};

// ---- message dialogs

ZERVA_ENUM(TMsgDlgType, uint8_t, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom);
ZERVA_ENUM(TMsgDlgBtn, uint8_t, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
           mbYesToAll, mbHelp);
using TMsgDlgButtons = Set<TMsgDlgBtn, mbYes, mbHelp>;

// Shows msg with the buttons; answers the modal result of the button
// chosen (mrYes, mrNo, mrOk, mrCancel ...).
int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int help_context);
void ShowMessage(const AnsiString& msg);

namespace headless {

// Plays the user of every common dialog; null removes it.
void set_dialog_handler(std::function<bool(TCommonDialog* dialog)> handler);
// The dialogs executed since the last reset, in order.
const std::vector<TCommonDialog*>& executed_dialogs();
void reset_common_dialogs();

}  // namespace headless
