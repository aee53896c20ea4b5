/*
 * Publishes the two controls' properties, runs the combo edit's click handler and registers the
 * engine's classes.
 */
#include "platform/report/engine_controls.h"

#include <mutex>

#include "platform/classes/class_registry.h"
#include "platform/controls/message_frame.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

ZERVA_PUBLISHED(TfrTBButton)
ZERVA_PUBLISHED(TfrComboEdit, Property("ButtonHint", &TfrComboEdit::ButtonHint),
                Property("OnButtonClick", &TfrComboEdit::OnButtonClick))

void TfrComboEdit::ButtonClick() {
  // The handler is tested inside the handled message; when none is set, the click does nothing.
  HandleWindowMessage(this, [this] {
    if (OnButtonClick) OnButtonClick(this);
  });
}

void RegisterReportClasses() {
  // Repeated or concurrent calls register the list once.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClasses({TfrReport::StaticClass(), TfrUserDataset::StaticClass(),
                     TfrPreview::StaticClass(), TfrTBButton::StaticClass(),
                     TfrComboEdit::StaticClass()});
  });
}
