/*
 * Registers the standard control classes as one batch, at most once per process, however many
 * callers ask for it.
 */
#include "platform/controls/control_classes.h"

#include <mutex>

#include "platform/classes/class_registry.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/list_box.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/scroll_bar.h"

void RegisterControlClasses() {
  static std::once_flag once;
  // Callers that arrive while the list is being registered wait until it is done, so each returns
  // with the classes in place. Should the registration throw, the flag stays unset and the next
  // call tries again.
  std::call_once(once, [] {
    // Listing StaticClass() of each class names it explicitly, so registration does not hang on
    // the order in which static objects are initialised. A further control class that stored forms
    // may name belongs in this list.
    RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TButton::StaticClass(),
                     TCheckBox::StaticClass(), TRadioButton::StaticClass(), TScrollBar::StaticClass(),
                     TLabel::StaticClass(), TPanel::StaticClass(), TGroupBox::StaticClass(), TBevel::StaticClass(),
                     TImage::StaticClass(), TEdit::StaticClass(), TMaskEdit::StaticClass(), TMemo::StaticClass(),
                     TListBox::StaticClass(), TCheckListBox::StaticClass(), TComboBox::StaticClass(),
                     TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass(),
                     TRichEdit::StaticClass(), TBitBtn::StaticClass(), TSpeedButton::StaticClass(),
                     TUpDown::StaticClass(), TScrollBox::StaticClass(), TPageControl::StaticClass(),
                     TTabSheet::StaticClass(), TToolBar::StaticClass(), TToolButton::StaticClass(),
                     TStatusBar::StaticClass(), TStatusPanel::StaticClass(), TColorDialog::StaticClass(),
                     TFontDialog::StaticClass(), TOpenDialog::StaticClass(), TSaveDialog::StaticClass(),
                     TPrinterSetupDialog::StaticClass()});
  });
}
