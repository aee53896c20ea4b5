#include "platform/controls/dialogs.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/graphics/color_ident.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"

ZERVA_PUBLISHED(TCommonDialog,
                Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0),
                Property("OnShow", &TCommonDialog::OnShow),
                Property("OnClose", &TCommonDialog::OnClose))
ZERVA_PUBLISHED(TColorDialog, Property("Color", &TColorDialog::Color, &TColorDialog::SetColor).Type(TColorNumberTypeInfo()).Default(clBlack))
ZERVA_PUBLISHED(TFontDialog,
                Property("Font", &TFontDialog::Font, &TFontDialog::SetFont),
                Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0),
                Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0),
                Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions))
ZERVA_PUBLISHED(TOpenDialog,
                Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt),
                Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName),
                Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter),
                Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1),
                Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir),
                Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions),
                Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle))
ZERVA_PUBLISHED(TSaveDialog)
ZERVA_PUBLISHED(TPrinterSetupDialog)

namespace {

struct TDialogScript {
  std::function<bool(TCommonDialog*)> handler;
  std::vector<TCommonDialog*> executed;
};

TDialogScript& script() {
  static TDialogScript* s = new TDialogScript;
  return *s;
}

}  // namespace

bool TCommonDialog::Execute() {
  script().executed.push_back(this);
  if (OnShow) OnShow(this);
  const bool confirmed = script().handler && script().handler(this) && Accept();
  if (OnClose) OnClose(this);
  return confirmed;
}

// ---- TFontDialog

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(new TFont) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Accept() {
  if (!options_.Contains(fdLimitSize)) return true;
  int size = font_->Size();
  if (min_font_size_ > 0) size = std::max(size, min_font_size_);
  if (max_font_size_ > 0) size = std::min(size, max_font_size_);
  if (size != font_->Size()) font_->SetSize(size);
  return true;
}

// ---- TOpenDialog

namespace {

bool is_regular_file(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why no file was found for the name typed, said as the library says why it
// cannot read a file: what the name typed, or else looked_for (the name
// with DefaultExt), is when it is no regular file (a folder, a FIFO, a
// socket, a device); else the system's reason for the name typed, or that
// looked_for is not there.
std::string why_not_found(const std::string& typed, const std::string& looked_for) {
  using pvarn::file_error;
  struct stat st;
  for (const std::string& name : {typed, looked_for})
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return file_error::of_unreadable(pvarn::end_of_links(name), st.st_mode).what();
  if (::stat(typed.c_str(), &st) != 0) return file_error::of_file(file_error::step::open, typed, errno).what();
  return file_error::of_file(file_error::step::open, looked_for, ENOENT).what();
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(new TStringList) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Accept() {
  if (file_name_.empty()) return false;
  const AnsiString typed = file_name_;
  // A name typed without an extension gets DefaultExt, unless the dialog
  // opens a file and a regular file has the name as typed.
  if (!std::filesystem::path(typed.c_str()).has_extension() && !default_ext_.empty() &&
      !(opens() && is_regular_file(typed.c_str()))) {
    AnsiString ext = default_ext_;
    if (ext[0] == '.') ext.erase(0, 1);
    file_name_ += "." + ext;
  }
  // Only a regular file can be read: a folder, a FIFO, a socket or a device
  // node is refused here as every read of the library refuses it.
  if (options_.Contains(ofFileMustExist) && !is_regular_file(file_name_.c_str())) {
    const std::string message = why_not_found(typed, file_name_);
    const char* caption = !title_.empty() ? title_.c_str() : opens() ? "Open" : "Save As";
    MessageBoxA(Application ? Application->Handle() : nullptr, message.c_str(), caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  if (files_->Count() == 0 || !options_.Contains(ofAllowMultiSelect)) {
    files_->Clear();
    files_->Add(file_name_);
  }
  const int filters = static_cast<int>((std::count(filter_.begin(), filter_.end(), '|') + 1) / 2);
  filter_index_ = std::clamp(filter_index_, 1, std::max(1, filters));
  return true;
}

// ---- message dialogs

int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int help_context) {
  (void)help_context;
  static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
  static const uint32_t icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
  uint32_t flags = MB_OK;
  if (buttons.Contains(mbYes) && buttons.Contains(mbNo))
    flags = buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (buttons.Contains(mbAbort) && buttons.Contains(mbRetry))
    flags = MB_ABORTRETRYIGNORE;
  else if (buttons.Contains(mbRetry) && buttons.Contains(mbCancel))
    flags = MB_RETRYCANCEL;
  else if (buttons.Contains(mbOK) && buttons.Contains(mbCancel))
    flags = MB_OKCANCEL;
  else if (buttons.Contains(mbCancel) && !buttons.Contains(mbOK))
    flags = MB_OKCANCEL;
  AnsiString caption = captions[type];
  if (caption.empty() && Application) caption = Application->Title();
  // The message box answers ID values, which are the modal results.
  return MessageBoxA(Application ? Application->Handle() : nullptr, msg.c_str(), caption.c_str(), flags | icons[type]);
}

void ShowMessage(const AnsiString& msg) { MessageDlg(msg, mtCustom, {mbOK}, 0); }

namespace headless {

void set_dialog_handler(std::function<bool(TCommonDialog*)> handler) { script().handler = std::move(handler); }
const std::vector<TCommonDialog*>& executed_dialogs() { return script().executed; }
void reset_common_dialogs() { script() = TDialogScript{}; }

}  // namespace headless
