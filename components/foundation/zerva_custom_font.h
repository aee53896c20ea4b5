// TZervaCustomFont: a font that publishes Charset through a setter derived
// fonts can override (the style fonts track which properties were set).
#pragma once

#include "platform/graphics/font.h"

namespace Zervacube {

class TZervaCustomFont : public TFont {
  ZERVA_CLASS(TZervaCustomFont, TFont)
  TZervaCustomFont() = default;

  void SetCharset(TFontCharset charset) override { TFont::SetCharset(charset); }
};

}  // namespace Zervacube
