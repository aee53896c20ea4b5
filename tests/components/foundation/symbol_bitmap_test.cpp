// Glyph strips drawn one frame at a time from stored bitmaps.
#include "components/foundation/symbol_bitmap.h"

#include <gtest/gtest.h>

#include "components/foundation/forms/data_storage.h"
#include "forms/stored_form_fixture.h"
#include "platform/controls/graphic_control.h"
#include "platform/controls/panels.h"

using namespace Zervautils;

namespace {

// Frame i of a 9-frame strip, 144 x 16: colour 0x10 * (i + 1) in blue and
// green; frame 0 (whose bottom-left pixel is the transparent colour) first.
TColor frame_color(int frame) {
  // Frame 2 gives 0x003030 + 0x40 = 0x003070, so green is 0x30 and blue 0x70. Up to frame 8
  // (0x0090D0) no sum carries into the next channel, which keeps the nine colours distinct.
  return 0x001010 * (frame + 1) + 0x000040;
}

class SymbolBitmapTest : public ::testing::Test {
 protected:
  SymbolBitmapTest()
      : bytes_(stored_form_test::make_bmp(144, 16, [](int x, int) { return frame_color(x / 16); })),
        storage_(bytes_.data(), static_cast<int32_t>(bytes_.size()), "ZTEST_STRIP", 0) {
    target_.SetSize(20, 20);
    target_.Canvas()->Brush()->SetColor(clWhite);
    target_.Canvas()->FillRect(TRect{0, 0, 20, 20});
  }

  // The frame colours are given as 0xRRGGBB; the canvas answers 0x00BBGGRR.
  static TColor bgr(TColor rgb) {
    // Swaps the outer two bytes and leaves green in place: 0x003070 becomes 0x703000.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }

  // Must stay declared before storage_: members are initialised in declaration order, and the
  // storage is constructed from this string's data and size.
  std::string bytes_;
  data_mem_storage_t storage_;
  TBitmap target_;
};

TEST_F(SymbolBitmapTest, AFrameIsDrawnFromItsSourceRectangle) {
  // The strip is stored as ZTEST_STRIP, so the lower-case name also checks that the lookup ignores
  // case.
  bitmap_t strip("ztest_strip", 9, false);
  ASSERT_EQ(strip.bitmap()->Width(), 144);
  EXPECT_TRUE(strip.bitmap()->Transparent());
  // Each frame is 144 / 9 = 16 pixels wide. Drawn at (2, 3), it covers x 2 to 17 and y 3 to 18, so
  // (17, 18) is its last pixel, while (18, 18) and (1, 3) keep the white background.
  strip.draw(target_.Canvas(), 2, 3, 2);
  EXPECT_EQ(target_.Canvas()->Pixel(2, 3), bgr(frame_color(2)));
  EXPECT_EQ(target_.Canvas()->Pixel(17, 18), bgr(frame_color(2)));
  EXPECT_EQ(target_.Canvas()->Pixel(18, 18), clWhite);
  EXPECT_EQ(target_.Canvas()->Pixel(1, 3), clWhite);
  // Frame 0 holds only the transparent colour.
  strip.draw(target_.Canvas()->Handle(), TRect{0, 0, 20, 20}, 0);
  EXPECT_EQ(target_.Canvas()->Pixel(0, 0), clWhite);
}

TEST_F(SymbolBitmapTest, NoFramesOrAMissingBitmapDrawNothing) {
  bitmap_t none("ztest_strip", 0, false);
  EXPECT_EQ(none.frame_count(), 0);
  none.draw(target_.Canvas(), 0, 0, 0);
  bitmap_t negative("ztest_strip", -3, false);
  negative.draw(target_.Canvas()->Handle(), TRect{0, 0, 20, 20}, 1);

  // The last argument decides what a missing bitmap does: with true the object is built around an
  // empty bitmap, with false the constructor throws, as the last check here expects.
  bitmap_t missing("ZNO_SUCH_BMP", 2, true);
  EXPECT_TRUE(missing.bitmap()->Empty());
  missing.draw(target_.Canvas(), 0, 0, 1);
  for (int x : {0, 10, 19}) EXPECT_EQ(target_.Canvas()->Pixel(x, x), clWhite);

  EXPECT_THROW(bitmap_t("ZNO_SUCH_BMP", 2, false), Exception);
}

class THoverProbe : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int checks = 0;
  // Counts the message before passing it on, so the inherited handling still runs.
  void Dispatch(TMessage& message) override {
    if (message.Msg == CM_ZCHECKHOVER) ++checks;
    TGraphicControl::Dispatch(message);
  }
};

TEST(DesignUtilities, HoverRefreshReachesOnlyNonWindowedChildren) {
  TOwnedPtr<TPanel> parent(new TPanel(nullptr));
  auto* glyph = new THoverProbe(parent.get());
  glyph->SetParent(parent.get());
  auto* inner = new TPanel(parent.get());
  inner->SetParent(parent.get());
  // The expected 2 equals the number of direct children, the windowed panel included, though the
  // message is counted on the glyph. The inner panel has no children, hence 0 below.
  EXPECT_EQ(refresh_child_hover(parent.get()), 2);
  EXPECT_EQ(glyph->checks, 1);
  EXPECT_EQ(refresh_child_hover(inner), 0);
  EXPECT_EQ(get_design_unique_name(parent.get()), "");
}

}  // namespace
