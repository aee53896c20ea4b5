#include "components/foundation/zerva_custom_font.h"

#include <gtest/gtest.h>

#include "platform/classes/prop_info.h"

namespace {

// A style font that notes which properties were set, as the style fonts do.
class TTrackingFont : public Zervacube::TZervaCustomFont {
 public:
  void SetCharset(TFontCharset charset) override {
    charset_set = true;
    TZervaCustomFont::SetCharset(charset);
  }
  bool charset_set = false;
};

TEST(ZervaCustomFont, ThePublishedCharsetGoesThroughTheOverridableSetter) {
  TTrackingFont font;
  const TPropInfo* charset = GetPropInfo(&font, "Charset");
  ASSERT_NE(charset, nullptr);
  SetOrdProp(&font, charset, 204);
  EXPECT_TRUE(font.charset_set);
  EXPECT_EQ(font.Charset(), 204);
  EXPECT_EQ(GetOrdProp(&font, charset), 204);
}

}  // namespace
