#include "platform/classes/filer.h"

#include <cstring>
#include <limits>

// On x86-64 long double is the x87 extended format itself, so the hardware
// does the rounding between the two formats.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "vaExtended needs the 80-bit x87 long double");

TFiler::TFiler(TStream* stream, int buffer_size)
    : stream_(stream), buffer_(static_cast<size_t>(buffer_size > 0 ? buffer_size : 4096)) {}

void LongDoubleToExtended(long double value, uint8_t out[10]) { std::memcpy(out, &value, 10); }

long double ExtendedToLongDouble(const uint8_t in[10]) {
  long double value = 0;
  std::memcpy(&value, in, 10);
  return value;
}

void DoubleToExtended(double value, uint8_t out[10]) { LongDoubleToExtended(static_cast<long double>(value), out); }

double ExtendedToDouble(const uint8_t in[10]) { return static_cast<double>(ExtendedToLongDouble(in)); }
