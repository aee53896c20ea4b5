#include "platform/rtl/currency.h"

#include <cmath>

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

Currency::Currency(double value) {
  const double scaled = std::nearbyint(value * 10000.0);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0)) throw EConvertError(SFloatOverflow);
  Val = static_cast<int64_t>(scaled);
}
