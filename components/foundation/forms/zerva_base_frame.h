// TZervaBaseFrame: the base of the library's property frames. Its layout is
// read from the stored forms of its class chain below TFrame
// (CreateStored, stored_component.h); msg_box asks the user a question in
// the current language.
#pragma once

#include "platform/controls/form.h"

namespace Zervacube {

class TZervaBaseFrame : public TFrame {
  ZERVA_CLASS(TZervaBaseFrame, TFrame)
  explicit TZervaBaseFrame(TComponent* owner);

  void ReadStored();
  // A message box with the catalogue's text of message id and the frame's
  // caption; the button pressed (IDYES, IDCANCEL ...).
  int msg_box(int id, unsigned long flags);
};

}  // namespace Zervacube
