// TfrmBaseParented: the base of the library's modal dialogs. It keeps the
// window the dialog belongs to (made the owner window of its own window when
// not null), reads its layout from the stored forms of its class chain below
// TForm (CreateStored, stored_component.h) and calls prepare_form each time
// it is about to be shown, after its window exists and before OnShow.
#pragma once

#include "platform/controls/form.h"

namespace Zervautils {

class TfrmBaseParented : public TForm {
  ZERVA_CLASS(TfrmBaseParented, TForm)
  TfrmBaseParented(TComponent* owner, void* parent_wnd);
  // Owned by the application.
  explicit TfrmBaseParented(void* parent_wnd);

  void* parent_wnd() const { return parent_wnd_; }
  // The stored forms of the class chain; the window is re-made when it exists.
  void ReadStored();
  // Hook for derived dialogs; empty here.
  virtual void prepare_form() {}

 protected:
  void CreateParams(TCreateParams& params) override;
  void DoShow() override;

 private:
  void* parent_wnd_;
};

}  // namespace Zervautils
