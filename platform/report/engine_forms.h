// The report engine's own dialogs, each built from its stored layout when it
// is constructed, with fixed component names that users of the engine rely
// on: the find-text form of the preview, the text and CSV export option
// forms, and the print dialog (page choice, copies, collation, odd/even).
//
// Each form's OnCreate handler (FormCreate) applies the engine's captions
// when the layout has been read; a subclass can construct the form in
// design state, which skips that, and may clear OnCreate.
// The caller owns the form.
#pragma once

#include "platform/controls/form.h"
#include "platform/report/report.h"

class TfrPreviewSearchForm : public TForm {
  ZERVA_CLASS(TfrPreviewSearchForm, TForm)
  explicit TfrPreviewSearchForm(TComponent* owner) : TfrPreviewSearchForm(owner, false) {}
  void FormCreate(TObject* sender);

 protected:
  // designing: the form is in design state (not its children) while its
  // layout is read, so FormCreate applies nothing.
  TfrPreviewSearchForm(TComponent* owner, bool designing);
};

class TfrTXTExportForm : public TForm {
  ZERVA_CLASS(TfrTXTExportForm, TForm)
  explicit TfrTXTExportForm(TComponent* owner) : TfrTXTExportForm(owner, false) {}
  void FormCreate(TObject* sender);

 protected:
  // designing: the form is in design state (not its children) while its
  // layout is read, so FormCreate applies nothing.
  TfrTXTExportForm(TComponent* owner, bool designing);
};

class TfrCSVExportForm : public TForm {
  ZERVA_CLASS(TfrCSVExportForm, TForm)
  explicit TfrCSVExportForm(TComponent* owner) : TfrCSVExportForm(owner, false) {}
  void FormCreate(TObject* sender);

 protected:
  // designing: the form is in design state (not its children) while its
  // layout is read, so FormCreate applies nothing.
  TfrCSVExportForm(TComponent* owner, bool designing);
};

// The print dialog: RB1 all pages, RB2 the current page, RB3 the pages
// typed in E2; E1 the copies; CB1 collate; CB2 which pages (all, odd, even).
class TfrPrintForm : public TForm {
  ZERVA_CLASS(TfrPrintForm, TForm)
  explicit TfrPrintForm(TComponent* owner) : TfrPrintForm(owner, false) {}
  void FormCreate(TObject* sender);

 protected:
  // designing: the form is in design state (not its children) while its
  // layout is read, so FormCreate applies nothing.
  TfrPrintForm(TComponent* owner, bool designing);
};

// Shows the print dialog (owned by owner) for count pages with current the
// shown page, preset with copies and collate; on OK sets the page list
// ("" for all), copies, collation and kind and answers true.
// A copies text that is not a number from 1 to 999 counts as 1.
bool RunPrintDialog(TComponent* owner, int count, int current, AnsiString& pages, int& copies,
                    bool& collate, TfrPrintPages& kind);
