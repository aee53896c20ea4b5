/*
 * Compares, converts, parses and prints numbers that lie packed in records, copying them in and
 * out one at a time with load and store. Compare and convert first check with meets that the two
 * types go together, then let with_numeric_type turn the other side's run-time id into a C type,
 * which selects the template loop for that pair. from_string, to_string and read handle just the
 * first value.
 */
#include "support/ovt/numeric_type.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <type_traits>

#include "support/ovt/text_scan.h"

namespace ovt {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "ldouble values are the x87 extended format");

// Bytes one value takes in a record.
template <class T>
constexpr int width_of() {
  // An ldouble takes 10 bytes in a record although its sizeof is larger, so element i starts at i
  // * 10.
  return std::is_same_v<T, long double> ? 10 : static_cast<int>(sizeof(T));
}

template <class T>
T load(const void* values, int i) {
  // Packed values may be unaligned, hence memcpy; v starts zeroed because for ldouble only 10 of
  // its bytes are filled.
  T v{};
  std::memcpy(&v, static_cast<const char*>(values) + i * width_of<T>(), width_of<T>());
  return v;
}

template <class T>
void store(void* values, int i, T v) {
  std::memcpy(static_cast<char*>(values) + i * width_of<T>(), &v, width_of<T>());
}

// Calls fn with a value of the C type of a numeric id 2 to 12 (the type tag only).
template <class Fn>
decltype(auto) with_numeric_type(int id, Fn&& fn) {
  // Every branch must give the same return type. An id outside 2 to 12 lands in the long double
  // default, so callers check the id first.
  switch (id) {
    case id_byte:
      return fn(uint8_t{});
    case id_int8:
      return fn(int8_t{});
    case id_uint16:
      return fn(uint16_t{});
    case id_int16:
      return fn(int16_t{});
    case id_uint32:
      return fn(uint32_t{});
    case id_int32:
      return fn(int32_t{});
    case id_uint64:
      return fn(uint64_t{});
    case id_int64:
      return fn(int64_t{});
    case id_float:
      return fn(float{});
    case id_double:
      return fn(double{});
    default:
      return fn(static_cast<long double>(0));
  }
}

// Another numeric type this one meets in compare and convert: ids 2 to 12,
// and money only with money.
bool meets(int mine, int other) {
  if (mine == id_money || other == id_money) return mine == other;
  return other >= id_byte && other <= id_ldouble;
}

// -1, 0 or +1; NaN equals NaN and orders after every number.
template <class C>
int three_way(C a, C b) {
  // NaN is settled first because < is false for it on either side, which would make it equal to
  // every number.
  if constexpr (std::is_floating_point_v<C>) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  }
  return a < b ? -1 : (b < a ? 1 : 0);
}

template <class T, class U>
int compare_values(const void* mine, const void* theirs, int n) {
  // Integers meet under the usual arithmetic conversions of C; a floating side
  // makes both compare by value in extended precision.
  using C = std::conditional_t<std::is_floating_point_v<T> || std::is_floating_point_v<U>,
                               long double, decltype(T{} + U{})>;
  // The first unequal pair decides. With int32 -1 against uint32 1, C is unsigned, -1 becomes
  // 4294967295 and the result is 1.
  for (int i = 0; i < n; ++i) {
    const int r = three_way(static_cast<C>(load<T>(mine, i)), static_cast<C>(load<U>(theirs, i)));
    if (r) return r;
  }
  return 0;
}

// A C cast from U to T that never has undefined behaviour: floating values
// beyond the integer range saturate and NaN becomes 0.
template <class T, class U>
T cast_value(U v) {
  if constexpr (std::is_floating_point_v<T> && std::is_floating_point_v<U>) {
    // A finite value too large for T becomes an infinity of its sign: double 1e39 gives float
    // +infinity.
    if (std::isfinite(v) && std::fabs(static_cast<long double>(v)) >
                                static_cast<long double>(std::numeric_limits<T>::max()))
      return v > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
    return static_cast<T>(v);
  } else if constexpr (std::is_floating_point_v<U>) {
    constexpr long double two63 = 9223372036854775808.0L;
    const long double x = v;
    if (std::isnan(x)) return T{};
    if constexpr (std::is_same_v<T, uint64_t>) {
      if (x >= two63 && x < 2 * two63) return static_cast<uint64_t>(x);
    }
    // Going through int64 keeps the low bits for a narrower T: 300.0 gives byte 44 and -1.0 gives
    // byte 255. Saturation applies only outside the int64 range, which for uint64 is extended up
    // to 2^64.
    if (x >= -two63 && x < two63) return static_cast<T>(static_cast<int64_t>(x));
    return x > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
  } else {
    return static_cast<T>(v);
  }
}

template <class T, class U>
void convert_values(void* dest, const void* src, int n) {
  // Values go in ascending order, so converting in place needs a source type no narrower than T; a
  // wider store would overwrite values not yet read.
  for (int i = 0; i < n; ++i) store<T>(dest, i, cast_value<T>(load<U>(src, i)));
}

template <class T>
T minimum() {
  // For floating types numeric_limits::min() is the smallest positive normal value, not the lowest
  // one.
  if constexpr (std::is_floating_point_v<T>) return -std::numeric_limits<T>::max();
  return std::numeric_limits<T>::min();
}

// Integer text: an optional sign and digits; text outside the range of T does not convert.
template <class T>
int scan_value(detail::scan_input& in, int width, T& out) {
  const char* start = in.pos;
  if constexpr (std::is_integral_v<T>) {
    bool negative, overflow;
    uint64_t magnitude;
    if (!detail::scan_integer(in, width, negative, magnitude, overflow) || overflow) return 0;
    if (negative) {
      // int8 allows a magnitude of 128 after a minus sign, and 0 - 128 cast to int8 is -128.
      // Unsigned types have limit 0, so "-0" converts and "-1" does not.
      const uint64_t limit = std::is_signed_v<T> ? uint64_t{1} << (sizeof(T) * 8 - 1) : 0;
      if (magnitude > limit) return 0;
      out = static_cast<T>(0 - magnitude);
    } else {
      if (magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) return 0;
      out = static_cast<T>(magnitude);
    }
  } else {
    // A plus is skipped only when something other than a second sign follows, so "+5" reads as 5
    // while "+-5" and a lone "+" fail.
    const char* p = in.pos;
    const char* end = in.end - p > width ? p + width : in.end;
    // from_chars takes a minus sign but no plus sign.
    if (p < end && *p == '+' && end - p > 1 && p[1] != '-' && p[1] != '+') ++p;
    T v;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc()) return 0;
    out = v;
    in.pos = r.ptr;
  }
  return static_cast<int>(in.pos - start);
}

}  // namespace

template <class T>
int STNumericType<T>::compare(const SScalarDesc& other, const void* mine, int n, const void* theirs,
                              int m, int modifiers) const {
  if (n != m) {
    // When the counts differ, a char descriptor does the work. The operands swap sides, so its
    // result is negated.
    if (other.scalar_id() == id_char) return -other.compare(*this, theirs, m, mine, n, modifiers);
    throw_incompatible(scalar_id(), other.scalar_id());
  }
  if (!meets(scalar_id(), other.scalar_id())) throw_incompatible(scalar_id(), other.scalar_id());
  // with_numeric_type has no case for money and would read it as 10-byte ldoubles.
  if (other.scalar_id() == id_money) return compare_values<T, int64_t>(mine, theirs, n);
  return with_numeric_type(other.scalar_id(),
                           [&](auto u) { return compare_values<T, decltype(u)>(mine, theirs, n); });
}

template <class T>
void* STNumericType<T>::convert(const SScalarDesc& source, void* dest, int n, const void* src,
                                int m) const {
  // Types are checked before the first store, so a refused conversion leaves dest unchanged.
  if (n != m || !meets(scalar_id(), source.scalar_id()))
    throw_incompatible(scalar_id(), source.scalar_id());
  if (source.scalar_id() == id_money)
    convert_values<T, int64_t>(dest, src, n);
  else
    with_numeric_type(source.scalar_id(),
                      [&](auto u) { convert_values<T, decltype(u)>(dest, src, n); });
  return dest;
}

template <class T>
int STNumericType<T>::from_string(void* dest, int, const char* text, int length) const {
  if (!dest || !text) return 0;
  // A length of INT_MAX means that the text ends at its zero byte.
  const bool bounded = length < INT_MAX;
  detail::scan_input in{text, text + (bounded ? std::max(length, 0) : std::strlen(text))};
  detail::skip_spaces(in);
  const int spaces = static_cast<int>(in.pos - text);
  T v{};
  const int used = scan_value(in, bounded ? length : INT_MAX, v);
  // Nothing is stored on failure. On success the result includes leading spaces, so "  42" gives
  // 4, and text after the number is left unread.
  if (!used) return 0;
  store<T>(dest, 0, v);
  return spaces + used;
}

template <class T>
std::string STNumericType<T>::to_string(const void* values, int) const {
  // An integer needs at most 20 characters, and six significant digits with an exponent stay well
  // below 64. 1234567.0 prints as 1.23457e+06.
  char buf[64];
  const T v = load<T>(values, 0);
  std::to_chars_result r;
  if constexpr (std::is_same_v<T, float>)
    r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
  else if constexpr (std::is_floating_point_v<T>)
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  else
    r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
void* STNumericType<T>::fill(void* values, int count, int mode) const {
  T v;
  switch (mode) {
    case fill_zero:
      std::memset(values, 0, static_cast<size_t>(count) * width_of<T>());
      return values;
    case fill_min:
      v = minimum<T>();
      break;
    case fill_max:
      v = std::numeric_limits<T>::max();
      break;
    default:
      return nullptr;
  }
  for (int i = 0; i < count; ++i) store<T>(values, i, v);
  return values;
}

template <class T>
std::istream& STNumericType<T>::read(std::istream& in, void* values, int) const {
  // Narrow integers are read wide so that text outside their range fails.
  using R = std::conditional_t<std::is_floating_point_v<T> || sizeof(T) == 8, T, long long>;
  // Reading through long long also makes a byte parse as a number; >> into uint8_t or int8_t would
  // take a single character.
  R v{};
  if (!(in >> v)) return in;
  if constexpr (std::is_same_v<R, long long>) {
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max())) {
      in.setstate(std::ios_base::failbit);
      return in;
    }
  }
  store<T>(values, 0, static_cast<T>(v));
  return in;
}

// The header declares these instances extern and the member bodies exist only here, so a new C
// type needs a line in both places.
template class STNumericType<uint8_t>;
template class STNumericType<int8_t>;
template class STNumericType<uint16_t>;
template class STNumericType<int16_t>;
template class STNumericType<uint32_t>;
template class STNumericType<int32_t>;
template class STNumericType<uint64_t>;
template class STNumericType<int64_t>;
template class STNumericType<float>;
template class STNumericType<double>;
template class STNumericType<long double>;

}  // namespace ovt
