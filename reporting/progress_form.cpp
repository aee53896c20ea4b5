/*
 * Gives the progress window its behaviour while pages are prepared: the button only passes the
 * cancel request to OnCancel, and closing is refused, so the window stays until its owner hides or
 * frees it.
 */
#include "reporting/progress_form.h"

#include "components/foundation/forms/stored_component.h"
#include "platform/classes/method_table.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/label.h"

namespace ZervaReporting {

ZERVA_PUBLISHED(TReportProgressForm)

TReportProgressForm::TReportProgressForm(TComponent* owner, void* parent_wnd)
    : TfrmBaseParented(owner, parent_wnd) {
  // The static makes the registration run once, at the first form built.
  static const bool registered = [] {
    RegisterMethods(StaticClass(),
                    {PublishedMethod("BitBtn1Click", &TReportProgressForm::BitBtn1Click),
                     PublishedMethod("FormClose", &TReportProgressForm::FormClose)});
    return true;
  }();
  (void)registered;
}

void TReportProgressForm::Loaded() {
  TfrmBaseParented::Loaded();
  // The base class's loading comes first, then the fields are bound by stored name.
  FindStoredComponent(this, Label1, "Label1");
  FindStoredComponent(this, BitBtn1, "BitBtn1");
}

void TReportProgressForm::BeforeDestruction() {
  Hide();
  TfrmBaseParented::BeforeDestruction();
}

void TReportProgressForm::BitBtn1Click(TObject*) {
  if (OnCancel) OnCancel(this);
}

void TReportProgressForm::FormClose(TObject*, TCloseAction& action) { action = caNone; }

}  // namespace ZervaReporting
