// The controls the scene's form lays out besides the grid and the chart: a
// panel holding an edit, a button anchored to its right edge and a label
// aligned to its left; aligned and anchored siblings of the panel; a page
// control of three sheets, each holding a control. They lie where no other
// action of the scene clicks.
#pragma once

#include <vector>

#include "platform/controls/buttons.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/panels.h"

namespace served_code {

struct ControlParts {
  // Aligned to the form's bottom, the status bar below it.
  TPanel* panel = nullptr;
  TEdit* panel_edit = nullptr;         // anchored left, top and right
  TButton* panel_button = nullptr;     // anchored top and right
  TLabel* panel_label = nullptr;       // aligned left
  TPanel* status = nullptr;            // aligned to the form's bottom
  TButton* anchored_button = nullptr;  // anchored right and bottom
  TLabel* anchored_label = nullptr;    // anchored left and bottom
  // Anchored to all four sides; its sheets hold an edit, a button and a
  // check box.
  TPageControl* pages = nullptr;
  TTabSheet* sheets[3] = {};

  // Every component made, in the order made.
  std::vector<TComponent*> all() const;
};

// Makes the parts on form (which owns them).
ControlParts MakeControlParts(TForm* form);

}  // namespace served_code
