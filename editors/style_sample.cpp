/*
 * Previews a style on a panel: its colour, font, alignment and formatted sample text are gathered
 * into locals first, and the panel is then set from those alone.
 */
#include "editors/style_sample.h"

#include "components/views/zerva_style.h"
#include "platform/controls/panels.h"
#include "platform/graphics/font.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"

namespace Zervaeditors {

namespace {
constexpr double kSampleValue = -12345.678912345678;
// TColor keeps red in its lowest byte, so this is pure red.
constexpr TColor kNoStyleColor = 0x0000FF;
}  // namespace

void show_style_sample(TPanel* panel, TZervaStyle* style) {
  if (!panel) return;
  if (!style) {
    panel->SetColor(kNoStyleColor);
    panel->SetCaption("");
    return;
  }
  // The style read first: each change of the panel runs code that may free
  // the style.
  const TColor color = style->get_bkcolor().get_value();
  TFont font;
  font.Assign(&style->get_font());
  const TAlignment alignment = style->get_alignment().get_value();
  AnsiString text;
  // A format that can't be applied shows its error text as the caption instead of letting the
  // exception out.
  try {
    text = FormatFloat(style->get_format().get_value(), kSampleValue);
  } catch (const Exception& e) {
    text = e.Message;
  }
  panel->SetColor(color);
  panel->Font()->Assign(&font);
  panel->SetAlignment(alignment);
  panel->SetCaption(text);
}

}  // namespace Zervaeditors
