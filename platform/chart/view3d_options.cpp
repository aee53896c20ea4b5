/*
 * Publishes the seven 3D view settings as named properties and implements the setters of the six
 * integer ones. Each of these setters passes its value to CheckRange before it stores it, so when
 * the check raises, the previous setting stays in place. The settings are independent: no setter
 * reads or adjusts another field.
 */
#include "platform/chart/view3d_options.h"

#include "platform/chart/chart_error.h"

using chart_detail::CheckRange;

// Each Default equals the initial value of its field in the class, such as 15 for perspective_.
// Change the two together.
ZERVA_PUBLISHED(TView3DOptions,
  Property("Elevation", &TView3DOptions::Elevation, &TView3DOptions::SetElevation).Default(345),
  Property("HorizOffset", &TView3DOptions::HorizOffset, &TView3DOptions::SetHorizOffset).Default(0),
  Property("Orthogonal", &TView3DOptions::Orthogonal, &TView3DOptions::SetOrthogonal).Default(true),
  Property("Perspective", &TView3DOptions::Perspective, &TView3DOptions::SetPerspective).Default(15),
  Property("Rotation", &TView3DOptions::Rotation, &TView3DOptions::SetRotation).Default(345),
  Property("VertOffset", &TView3DOptions::VertOffset, &TView3DOptions::SetVertOffset).Default(0),
  Property("Zoom", &TView3DOptions::Zoom, &TView3DOptions::SetZoom).Default(100))

void TView3DOptions::SetElevation(int degrees) {
  CheckRange("3D elevation", degrees, 0, 360);
  elevation_ = degrees;
}

void TView3DOptions::SetHorizOffset(int pixels) {
  CheckRange("3D horizontal offset", pixels, -10000, 10000);
  horiz_offset_ = pixels;
}

void TView3DOptions::SetPerspective(int percent) {
  CheckRange("3D perspective", percent, 0, 100);
  perspective_ = percent;
}

void TView3DOptions::SetRotation(int degrees) {
  // Angles are not wrapped: 360 is kept as 360, not turned into 0.
  CheckRange("3D rotation", degrees, 0, 360);
  rotation_ = degrees;
}

void TView3DOptions::SetVertOffset(int pixels) {
  CheckRange("3D vertical offset", pixels, -10000, 10000);
  vert_offset_ = pixels;
}

void TView3DOptions::SetZoom(int percent) {
  // The range starts at 1, unlike that of perspective, so a zoom of 0 is outside it.
  CheckRange("3D zoom", percent, 1, 10000);
  zoom_ = percent;
}
