/*
 * Loads a PNG file through libpng's simplified interface into 32-bit colour words and counts the
 * positions at which two such pictures differ.
 */
#include "png_picture.h"

#include <png.h>

#include <cstring>

bool ReadPng(const std::string& path, TPngPicture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

long DifferingPixels(const TPngPicture& a, const TPngPicture& b) {
  // For pictures filled by ReadPng, equal width and height mean equally long pixel vectors, so the
  // loop may index b by a's size.
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}
