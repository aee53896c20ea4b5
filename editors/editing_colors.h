// The colour drop-down shared by every colour field of the editors, and the
// running of a common dialog on a given window.
//
// The box lists the colour table's names in table order and a last item
// "Custom Color ...", which stands for "open the colour dialog".
#pragma once

#include "platform/graphics/color.h"

class TComboBox;
class TCommonDialog;

namespace Zervaeditors {

// Value of the closing table row; also the colour of "Custom Color ...".
inline constexpr TColor kCustomColor = static_cast<TColor>(-1);

// The colour of item index: a table colour, kCustomColor for the last item
// and for any index outside the box.
TColor EditingColorOfItem(int index);

// Refills box with the table's names and "Custom Color ..."; the items are
// bracketed by BeginUpdate/EndUpdate when the box has a window.
void PrepareColorsComboBox(TComboBox* box);
// Selects the first row holding color; a colour no row holds selects
// "Custom Color ...".
void PositionColorsComboBox(TComboBox* box, TColor color);

// Runs dialog; with restore_focus, the window that had the focus gets it
// back afterwards. True when the user confirmed.
bool ExecuteDialog(TCommonDialog* dialog, bool restore_focus);

}  // namespace Zervaeditors
