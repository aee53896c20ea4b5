// The images of the filter bar, the drop-down filter panel and the grid,
// registered with the data loader once per process and found by name
// (bitmap_t). They are kept as text pictures in images/ and turned into
// Windows BMP files (4 bits per pixel unless said otherwise; the
// bottom-left pixel's colour is the transparent one) at build time.
#pragma once

namespace filter_images {

inline constexpr const char* FILTER_FACT_BMP = "ZFILTER_FACT_BMP";
inline constexpr const char* FILTER_BAR = "ZFILTER_BAR";
inline constexpr const char* COLLAPSE_BMP = "ZCOLLAPSE_BMP";
inline constexpr const char* GRID_BMP_MINUS = "ZGRID_BMP_MINUS";
inline constexpr const char* GRID_BMP_PLUS = "ZGRID_BMP_PLUS";
inline constexpr const char* CUBE_IMAGE = "CUBE_IMAGE";
inline constexpr const char* FILTER_EDIT_TB = "FILTER_EDIT_TB";

// Registers the seven images (in the order above) unless they are
// registered already; the registration lives until unregister().
void register_images();
void unregister_images();

}  // namespace filter_images
