/*
 * Checks the conversion of a TColor to hue, saturation and lightness and back. A table of plain
 * colours has to survive the round trip exactly; a second test covers system colours and the upper
 * end of the lightness scale.
 */
#include "components/foundation/hsl_color.h"

#include <gtest/gtest.h>

using Zervacube::THSLColor;

namespace {

// The colour has red in its low byte, so 0x0000FF is red. The hue circle has 240 steps: red 0,
// green 80, blue 160, and magenta halfway from blue to red at 200. Grey must come back as 0x80,
// though lightness 120 of 240 is 127.5 of 255.
struct HslCase {
  const char* name;
  TColor rgb;
  int hue, saturation, lightness;
};

// A failing case prints as its name.
void PrintTo(const HslCase& c, std::ostream* os) { *os << c.name; }

class HslTest : public ::testing::TestWithParam<HslCase> {};

TEST_P(HslTest, ConvertsBothWays) {
  const HslCase& c = GetParam();
  THSLColor hsl(c.rgb);
  EXPECT_EQ(hsl.hue, c.hue);
  EXPECT_EQ(hsl.saturation, c.saturation);
  EXPECT_EQ(hsl.lightness, c.lightness);
  EXPECT_EQ(hsl.color(), c.rgb);
}

INSTANTIATE_TEST_SUITE_P(Colors, HslTest,
                         ::testing::Values(HslCase{"Black", 0x000000, 0, 0, 0},
                                           HslCase{"White", 0xFFFFFF, 0, 0, 240},
                                           HslCase{"Grey", 0x808080, 0, 0, 120},
                                           HslCase{"Red", 0x0000FF, 0, 240, 120},
                                           HslCase{"Green", 0x00FF00, 80, 240, 120},
                                           HslCase{"Blue", 0xFF0000, 160, 240, 120},
                                           HslCase{"Magenta", 0xFF00FF, 200, 240, 120}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(HslColor, SystemColoursResolveAndFullLightnessIsWhite) {
  EXPECT_EQ(THSLColor(clWindow).color(), static_cast<TColor>(ColorToRGB(clWindow)));
  // At lightness 240 hue and saturation no longer matter.
  for (uint8_t hue : {0, 40, 239})
    for (uint8_t saturation : {0, 120, 240})
      EXPECT_EQ(THSLColor(hue, saturation, 240).color(), 0xFFFFFF);
  // A lighter shade of a colour keeps its hue.
  THSLColor shade(static_cast<TColor>(0x00A0A0FF));
  uint8_t hue = shade.hue;
  shade.lightness = 200;
  EXPECT_EQ(THSLColor(shade.color()).hue, hue);
}

}  // namespace
