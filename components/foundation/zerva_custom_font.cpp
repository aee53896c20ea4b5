#include "components/foundation/zerva_custom_font.h"

namespace Zervacube {
// Charset is published by TFont through its virtual setter.
ZERVA_PUBLISHED(TZervaCustomFont)
}  // namespace Zervacube
