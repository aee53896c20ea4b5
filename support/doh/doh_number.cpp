// Locale-free number text for DOH attributes and conversions.
#include "support/doh/doh_object.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <new>

namespace doh_detail {

std::string number_text(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string number_text(long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double parse_double(const char* text, const char** end) {
  // A fixed "C" locale, so "." is the decimal point whatever LC_NUMERIC says.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c_locale) throw std::bad_alloc();
  char* stop = nullptr;
  const double value = strtod_l(text, &stop, c_locale);
  *end = stop;
  return value;
}

}  // namespace doh_detail
