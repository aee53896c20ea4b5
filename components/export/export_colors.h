// Colours of the export model: the platform's 32-bit colour values (an RGB
// value 0x00BBGGRR, or a system colour 0x800000nn naming entry nn of the
// colour scheme) and their text in HTML. System colours resolve through the
// platform's fixed palette, as they do on the canvas.
#pragma once

#include <cstdint>

#include "platform/rtl/ansi_string.h"

using exp_color_t = int32_t;

inline constexpr exp_color_t exp_clBlack = 0x000000;
inline constexpr exp_color_t exp_clWhite = 0xFFFFFF;
inline constexpr exp_color_t exp_clWindow = static_cast<exp_color_t>(0x80000005u);
inline constexpr exp_color_t exp_clWindowText = static_cast<exp_color_t>(0x80000008u);
inline constexpr exp_color_t exp_clBtnFace = static_cast<exp_color_t>(0x8000000Fu);

// The RGB value (0x00BBGGRR) of a colour; a system colour outside the
// palette gives black.
uint32_t exp_color_to_rgb(exp_color_t color);

// Six upper-case hexadecimal digits RRGGBB of the colour's RGB value.
AnsiString html_color(exp_color_t color);
