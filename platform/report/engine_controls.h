// The report engine's small controls that forms built around the preview
// use: its tool button and its edit with a button (a combo edit), and the
// registration of every engine class that stored layouts may name.
#pragma once

#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"

class TfrTBButton : public TToolButton {
  ZERVA_CLASS(TfrTBButton, TToolButton)
  explicit TfrTBButton(TComponent* owner) : TToolButton(owner) {}
};

// An edit with a button at its right end: the button's hint, and the
// handler its click runs.
class TfrComboEdit : public TEdit {
  ZERVA_CLASS(TfrComboEdit, TEdit)
  explicit TfrComboEdit(TComponent* owner) : TEdit(owner) {}

  AnsiString ButtonHint;
  TNotifyEvent OnButtonClick;
  // A click on the button: the handling of the edit's window message.
  void ButtonClick();
};

// Registers the report, its data set, the preview and these controls with
// the class registry (idempotent).
void RegisterReportClasses();
