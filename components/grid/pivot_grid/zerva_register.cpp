/*
 * Registers six component classes on one palette page, makes sure the shared built-in styles
 * exist, then registers each condition class separately and without an icon.
 */
#include "components/grid/pivot_grid/zerva_register.h"

#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/grid/pivot_grid/zerva_scroll_box.h"
#include "components/views/builtin_styles.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_stylesheet.h"
#include "platform/classes/class_registry.h"

namespace Zervacube {

void Register() {
  RegisterComponents("Zerva Cube", {TZervaCube::StaticClass(), TZervaSlice::StaticClass(), TZervaGrid::StaticClass(),
                                    TZervaScrollBox::StaticClass(), TZervaStyleHolder::StaticClass(),
                                    TZervaStylesheet::StaticClass()});
  TZervaBuiltinStyles::Self();
  // The list carries no count: the loop stops at the null entry, which therefore has to stay last
  // in the array.
  for (TMetaClass* const* cls = TZervaBuiltinStyles::GetConditionClasses(); *cls; ++cls) {
    RegisterClasses({*cls});
    RegisterNoIcon({*cls});
  }
}

}  // namespace Zervacube
