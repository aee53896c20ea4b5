/*
 * Gives dialogs a stored layout and an owner window, and runs their preparation hook on each
 * showing.
 */
#include "components/foundation/forms/base_parented.h"

#include "components/foundation/forms/data_loader.h"
#include "platform/controls/application.h"

namespace Zervautils {

namespace {
#include "stored_forms/base_parented_dfm.inc"
data_mem_storage_t base_parented_stored_form(k_base_parented, "TfrmBaseParented");
}  // namespace

TfrmBaseParented::TfrmBaseParented(TComponent* owner, void* parent_wnd)
    : TForm(owner), parent_wnd_(parent_wnd) {}

TfrmBaseParented::TfrmBaseParented(void* parent_wnd) : TfrmBaseParented(Application, parent_wnd) {}

void TfrmBaseParented::ReadStored() {
  data_loader()->read_comp(this, TForm::StaticClass());
  // The owner window and styles are applied when a window is created, so one that exists already
  // is made again to take up the properties just read.
  if (HandleAllocated()) RecreateWnd();
}

void TfrmBaseParented::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  if (parent_wnd_) params.WndParent = static_cast<HWND>(parent_wnd_);
}

void TfrmBaseParented::DoShow() {
  // Forces the window into being first, so that prepare_form can use its handle.
  HandleNeeded();
  prepare_form();
  TForm::DoShow();
}

}  // namespace Zervautils

namespace Zervautils {
ZERVA_PUBLISHED(TfrmBaseParented)
}  // namespace Zervautils
