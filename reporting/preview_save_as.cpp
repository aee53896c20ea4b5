// Save As of the print preview: the save dialog, the options dialogs of the
// text and CSV exports, and the run's Save As callback.
#include <algorithm>

#include "components/foundation/message_catalogue.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"
#include "reporting/preview_form.h"
#include "reporting/preview_search.h"
#include "reporting/report_message_table.h"

namespace ZervaReporting {

namespace {

// Throws instead of returning null, so the layout code below can use each result unchecked, and a
// layout that lacks an expected control fails before its dialog is shown.
TControl* control(TComponent* form, const char* name) {
  auto* c = dynamic_cast<TControl*>(form->FindComponent(name));
  if (!c) throw Exception(AnsiString("Component '") + name + "' missing from the options form.");
  return c;
}

TCheckBox* check_box(TComponent* form, const char* name) {
  auto* c = dynamic_cast<TCheckBox*>(control(form, name));
  if (!c) throw Exception(AnsiString("Component '") + name + "' is not a check box.");
  return c;
}

void hide(TControl* c) {
  c->SetVisible(false);
  c->SetEnabled(false);
}

// Moves the group box's bottom, both buttons and the form up by d.
void shrink(TForm* form, int d) {
  TControl* group = control(form, "GroupBox1");
  group->SetHeight(group->Height() - d);
  for (const char* button : {"Button1", "Button2"}) {
    TControl* b = control(form, button);
    b->SetTop(b->Top() - d);
  }
  form->SetClientHeight(form->ClientHeight() - d);
}

}  // namespace

bool TZPreviewForm::text_options(int& frames, int& oem) {
  TOwnedPtr<TfrmTXTExport> dialog(new TfrmTXTExport(Handle()));
  TfrmTXTExport* f = dialog.get();
  TCheckBox* cb1 = check_box(f, "CB1");
  TCheckBox* cb2 = check_box(f, "CB2");
  TCheckBox* cb3 = check_box(f, "CB3");
  // All five boxes start cleared, also the ones hidden below, so no setting from the engine's
  // layout carries over into the answer.
  for (TCheckBox* cb : {cb1, cb2, cb3, check_box(f, "CB4"), check_box(f, "CB5")}) cb->SetChecked(false);
  hide(check_box(f, "CB4"));
  hide(check_box(f, "CB5"));
  // Drops any click handler the layout bound to this box; its state is only read after OK.
  cb3->OnClick = {};
  for (const char* name : {"Label1", "Label2", "Label3", "E1", "E2"}) hide(control(f, name));
  hide(cb1);
  // Taken from the old positions, so it must come before the moves below. With tops 20, 40 and 60,
  // a box height of 17 and a group height of 150, d is 150 + 40 - 60 - 17 - 20 - 8 = 85; the group
  // becomes 65 high and CB3, now ending at 57, keeps 8 below it.
  const int d = control(f, "GroupBox1")->Height() + cb2->Top() - cb3->Top() - cb3->Height() -
                cb1->Top() - 8;
  cb3->SetTop(cb2->Top());
  cb2->SetTop(cb1->Top());
  shrink(f, d);
  // On cancel frames and oem are left as the caller set them.
  if (f->ShowModal() != mrOk) return false;
  frames = cb3->Checked() ? 1 : 0;
  oem = cb2->Checked() ? 1 : 0;
  return true;
}

bool TZPreviewForm::csv_options(int& oem, int& separator) {
  TOwnedPtr<TfrmCSVExport> dialog(new TfrmCSVExport(Handle()));
  TfrmCSVExport* f = dialog.get();
  TCheckBox* cb1 = check_box(f, "CB1");
  TCheckBox* cb2 = check_box(f, "CB2");
  TControl* e1 = control(f, "E1");
  auto* e3 = dynamic_cast<TEdit*>(control(f, "E3"));
  if (!e3) throw Exception("Component 'E3' is not an edit.");
  TControl* label4 = control(f, "Label4");
  cb1->SetChecked(false);
  hide(cb1);
  cb2->SetChecked(false);
  for (const char* name : {"Label1", "Label2", "Label3", "E1", "E2"}) hide(control(f, name));
  // The hidden check box row plus the distance between the two edits: with CB1 at 20, CB2 at 40,
  // E1 at 80 and E3 at 120, d is 60.
  const int d = cb2->Top() + e3->Top() - cb1->Top() - e1->Top();
  const int top = cb2->Top();
  // Label4 keeps its offset from E3, so it has to move while E3 still has its old top; CB2's old
  // top was saved because CB2 moves as well.
  label4->SetTop(label4->Top() - e3->Top() + top);
  e3->SetTop(top);
  cb2->SetTop(cb1->Top());
  shrink(f, d);
  if (f->ShowModal() != mrOk) return false;
  oem = cb2->Checked() ? 1 : 0;
  const AnsiString text = e3->Text();
  // Only the first character counts, and an empty edit means a semicolon. The unsigned cast keeps
  // characters above 127 positive in the int.
  separator = static_cast<unsigned char>(text.empty() ? ';' : text[0]);
  return true;
}

void TZPreviewForm::DoSaveCommand(TObject*) {
  if (!save_as_) return;
  TOwnedPtr<TSaveDialog> dialog(new TSaveDialog(nullptr));
  dialog->SetFilter(Zervacube::LocalizeTextMessage(TXT_PRINT_PREVIEW_SAVE_FILTER));
  dialog->SetDefaultExt("txt");
  dialog->SetFilterIndex(0);
  dialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofNoReadOnlyReturn});
  if (!dialog->Execute()) return;
  int type = 0, option1 = 0, option2 = 0;
  // The type numbers are those the run's callback switches on; a filter other than the first two
  // leaves type 0 with both options 0. The meaning of the options depends on the type: frames and
  // OEM for text, OEM and separator code for CSV.
  switch (dialog->FilterIndex()) {
    case 1:
      if (!text_options(option1, option2)) return;
      type = 2;
      break;
    case 2:
      if (!csv_options(option1, option2)) return;
      type = 3;
      break;
    default:
      break;
  }
  // Only the export itself is guarded: its errors are shown over the preview, which stays open,
  // while an error from an options dialog passes out of this method.
  try {
    save_as_(dialog->FileName(), type, option1, option2);
  } catch (const Exception& e) {
    MessageBoxA(Handle(), e.Message.c_str(),
                Zervacube::LocalizeTextMessage(ERR_PRINT_REPORT_SAVING).c_str(),
                MB_OK | MB_ICONERROR);
  }
}

}  // namespace ZervaReporting
