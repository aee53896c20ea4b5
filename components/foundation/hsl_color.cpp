/*
 * Converts between RGB bytes and the 0..240 scale, calculating in fractions of 0..1 and rounding
 * only the results, so a round trip can be slightly off.
 */
#include "components/foundation/hsl_color.h"

#include <algorithm>
#include <cmath>

namespace Zervacube {

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

// The largest integer not above x + 0.5, as a byte.
uint8_t rnd(double x) {
  return static_cast<uint8_t>(std::clamp(std::floor(x + 0.5), 0.0, 255.0));
}

// Wraps x once into 0..1, then rises from t1 to t2 up to 1/6, holds t2 up to 1/2, falls back until
// 2/3 and stays at t1.
double channel(double x, double t1, double t2) {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (6 * x < 1) return t1 + (t2 - t1) * 6 * x;
  if (2 * x < 1) return t2;
  if (3 * x < 2) return t1 + (t2 - t1) * (kTwoThirds - x) * 6;
  return t1;
}

}  // namespace

THSLColor::THSLColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  const double r = (rgb & 0xFF) / 255.0;
  const double g = ((rgb >> 8) & 0xFF) / 255.0;
  const double b = ((rgb >> 16) & 0xFF) / 255.0;
  const double min = std::min({r, g, b});
  const double max = std::max({r, g, b});
  const double l = (max + min) / 2;
  lightness = rnd(l * 240.0);
  const double delta = max - min;
  // Greys keep hue and saturation 0; going on would divide by zero.
  if (delta == 0) return;
  const double s = l >= 0.5 ? delta / (2 - max - min) : delta / (max + min);
  saturation = rnd(s * 240.0);
  const double dr = (max - r) / (6 * delta) + 0.5;
  const double dg = (max - g) / (6 * delta) + 0.5;
  const double db = (max - b) / (6 * delta) + 0.5;
  // Pure green has dr and db of 2/3 and dg of 1/2, so h is 1/3 and hue becomes 80.
  double h;
  if (max == r)
    h = db - dg;
  else if (max == g)
    h = kThird + dr - db;
  else
    h = kTwoThirds + dg - dr;
  if (h < 0)
    h += 1;
  else if (h > 1)
    h -= 1;
  hue = rnd(h * 240.0);
}

TColor THSLColor::color() const {
  const double l = lightness / 240.0;
  if (saturation == 0) {
    const TColor v = rnd(l * 255.0);
    return v | (v << 8) | (v << 16);
  }
  const double s = saturation / 240.0;
  // For hue 80, saturation 240 and lightness 120, t2 is 1 and t1 is 0, which gives pure green
  // again.
  const double t2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double t1 = 2 * l - t2;
  const double h = hue / 240.0;
  const TColor red = rnd(channel(h + kThird, t1, t2) * 255.0);
  const TColor green = rnd(channel(h, t1, t2) * 255.0);
  const TColor blue = rnd(channel(h - kThird, t1, t2) * 255.0);
  return red + 256 * green + 65536 * blue;
}

}  // namespace Zervacube
