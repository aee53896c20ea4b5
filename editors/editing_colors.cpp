/*
 * Maps between colours and the items of a colour drop-down, and runs common dialogs with optional
 * return of the focus. One constant table drives filling the box, reading an item's colour and
 * finding the item for a colour, so item index and row index are the same number. The custom item
 * follows the last row. PrepareColorsComboBox must have filled a box before PositionColorsComboBox
 * selects in it.
 */
#include "editors/editing_colors.h"

#include <cstdint>
#include <iterator>

#include "platform/classes/strings.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/window_system.h"

namespace Zervaeditors {

namespace {

struct TColorRow {
  uint32_t value;
  const char* name;
};

// Moving a row moves its item. Two values occur twice, 0x00808080 as DkGray and Gray, 0x00C0C0C0
// as LtGray and Silver; a search by value stops at the earlier row, so Gray is shown as DkGray.
const TColorRow kColors[] = {
    {0x80000015, "3D Objects Dark Shadow"},
    {0x80000016, "3D Objects Light"},
    {0x80000002, "Active Title Bar"},
    {0x80000009, "Active Title Bar: Text"},
    {0x8000000A, "Active Window Border"},
    {0x8000000C, "Application Background"},
    {0x8000000F, "Button Face"},
    {0x80000014, "Button Highlight"},
    {0x80000010, "Button Shadow"},
    {0x80000012, "Button Text"},
    {0x80000001, "Desktop"},
    {0x80000011, "Gray Text"},
    {0x80000003, "Inactive Title Bar"},
    {0x80000013, "Inactive Title Bar: Text"},
    {0x8000000B, "Inactive Window Border"},
    {0x80000004, "Menu"},
    {0x80000007, "Menu: Text"},
    {0x8000000D, "Selected Items"},
    {0x8000000E, "Selected Items: Text"},
    {0x80000017, "Tooltip Text"},
    {0x80000018, "Tooltip Background"},
    {0x80000005, "Window"},
    {0x80000006, "Window Frame"},
    {0x80000008, "Window Text"},
    {0x00FFFF00, "Aqua"},
    {0x00000000, "Black"},
    {0x00FF0000, "Blue"},
    {0x00808080, "DkGray"},
    {0x00FF00FF, "Fuchsia"},
    {0x00808080, "Gray"},
    {0x00008000, "Green"},
    {0x00C0C0C0, "LtGray"},
    {0x0000FF00, "Lime"},
    {0x00000080, "Maroon"},
    {0x00800000, "Navy"},
    {0x00008080, "Olive"},
    {0x00800080, "Purple"},
    {0x000000FF, "Red"},
    {0x00C0C0C0, "Silver"},
    {0x00808000, "Teal"},
    {0x00FFFFFF, "White"},
    {0x0000FFFF, "Yellow"},
    {0x1FFFFFFF, "None"},
};
constexpr int kColorCount = static_cast<int>(std::size(kColors));

}  // namespace

TColor EditingColorOfItem(int index) {
  if (index < 0 || index >= kColorCount) return kCustomColor;
  // The step through int32_t keeps the bits and makes the system colours negative: 0x80000005
  // becomes -2147483643.
  return static_cast<TColor>(static_cast<int32_t>(kColors[index].value));
}

void PrepareColorsComboBox(TComboBox* box) {
  TStrings* items = box->Items();
  // Asked once and kept, so that BeginUpdate and EndUpdate stay paired on the normal and the
  // exception path.
  const bool bracket = box->HandleAllocated();
  if (bracket) items->BeginUpdate();
  try {
    items->Clear();
    for (const TColorRow& row : kColors) items->Add(row.name);
    items->Add("Custom Color ...");
  } catch (...) {
    if (bracket) items->EndUpdate();
    throw;
  }
  if (bracket) items->EndUpdate();
}

void PositionColorsComboBox(TComboBox* box, TColor color) {
  for (int i = 0; i < kColorCount; ++i) {
    if (EditingColorOfItem(i) == color) {
      box->SetItemIndex(i);
      return;
    }
  }
  // The custom item has index kColorCount, one past the last row; kCustomColor itself also ends
  // here, as no row holds it.
  box->SetItemIndex(kColorCount);
}

bool ExecuteDialog(TCommonDialog* dialog, bool restore_focus) {
  HWND focused = GetFocus();
  const bool confirmed = dialog->Execute();
  // Done after Cancel as well as OK; with no focused window at the start there is nothing to
  // restore.
  if (restore_focus && focused) SetFocus(focused);
  return confirmed;
}

}  // namespace Zervaeditors
