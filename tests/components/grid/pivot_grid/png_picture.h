// Reading PNG files back for picture comparisons in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// False when the file is missing or not a PNG.
bool ReadPng(const std::string& path, TPngPicture& picture);
// Pixels that differ between two pictures of the same size (-1 when the
// sizes differ).
long DifferingPixels(const TPngPicture& a, const TPngPicture& b);
