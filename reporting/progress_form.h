// TReportProgressForm: the small window the print preview shows while the
// report engine prepares pages. Its label names the page being prepared;
// its Cancel button (also the Escape key) calls the cancel handler, which
// the preview sets to raise the report's stop flag. Closing the window from
// its frame or the keyboard is refused: only Cancel stops a preparation.
//
// Built with CreateStored<TReportProgressForm>(owner, parent_wnd); owned by
// its owner (the preview). Main thread only.
#pragma once

#include "components/foundation/forms/base_parented.h"

class TBitBtn;
class TLabel;

namespace ZervaReporting {

class TReportProgressForm : public Zervautils::TfrmBaseParented {
  ZERVA_CLASS(TReportProgressForm, Zervautils::TfrmBaseParented)
  TReportProgressForm(TComponent* owner, void* parent_wnd);

  // Hides the window before it goes.
  void BeforeDestruction() override;

  // Handlers bound by the stored form.
  void BitBtn1Click(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);

  // Called by Cancel; empty after creation.
  TNotifyEvent OnCancel;

  TLabel* Label1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;

 protected:
  void Loaded() override;
};

}  // namespace ZervaReporting
