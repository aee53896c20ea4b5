// Reading Windows BMP files ("BM"): 1, 4 and 8 bits per pixel through a
// palette, 16 (5-5-5), 24 and 32 bits, uncompressed, bottom-up or
// top-down.
//
// The bytes are untrusted: every size, count and offset is checked (64-bit
// arithmetic) before use, and a bad file raises EInvalidGraphic naming the
// fault.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/pixel_buffer.h"

struct TBmpImage {
  TPixelBuffer Pixels;
  int BitsPerPixel = 0;
};

TBmpImage DecodeBmp(const std::vector<uint8_t>& bytes);
