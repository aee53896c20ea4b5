// TfrmZervaAbout: the library's about box (name and version, the library
// file, a web link and the copyright line), read from its stored form and
// shown modally by ShowZAbout.
#pragma once

#include "platform/controls/form.h"

class TButton;
class TLabel;
class TPanel;

namespace Zervacube {

class TfrmZervaAbout : public TForm {
  ZERVA_CLASS(TfrmZervaAbout, TForm)
  explicit TfrmZervaAbout(TComponent* owner);

  void ReadStored();

  // Handlers bound by the stored form.
  void pnlBottomResize(TObject* sender);
  // Opens the address shown by lblURL (the shell call).
  void lblURLClick(TObject* sender);

 protected:
  // Fills the version and copyright captions.
  void Loaded() override;
};

// Shows the about box modally, owned by the application; any exception
// while it is shown is discarded, and the form is destroyed in every case.
void ShowZAbout();

}  // namespace Zervacube
