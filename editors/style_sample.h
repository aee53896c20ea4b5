// The style sample of the editors: a panel that shows a style's look on a
// fixed negative number formatted with the style's format, so that a format
// with a negative section shows that section.
#pragma once

class TPanel;
class TZervaStyle;

namespace Zervaeditors {

// No panel: nothing. No style: a red panel without text. Otherwise the
// panel takes the style's background colour, font and alignment as stored
// (enabled or not) and shows the sample number in the style's format, or
// the formatting error's message.
void show_style_sample(TPanel* panel, TZervaStyle* style);

}  // namespace Zervaeditors
