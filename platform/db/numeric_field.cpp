/*
 * Checks and conversions of numeric field values. A value arrives as a TFieldData holding an Int
 * or a Float; integer fields test it against the limits given to their constructor and narrow it
 * to the width of their type for raw buffers and variants. The narrowing casts check nothing
 * themselves, so CheckValue must have accepted the value before CopyData or GetAsVariant sees it.
 */
#include "platform/db/numeric_field.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/float_conversion.h"

ZERVA_PUBLISHED(TNumericField)
ZERVA_PUBLISHED(TIntegerField)
ZERVA_PUBLISHED(TSmallintField)
ZERVA_PUBLISHED(TWordField)
ZERVA_PUBLISHED(TAutoIncField)
ZERVA_PUBLISHED(TLargeintField)
ZERVA_PUBLISHED(TFloatField)
ZERVA_PUBLISHED(TCurrencyField)
ZERVA_PUBLISHED(TBCDField)

TIntegerField::TIntegerField(TComponent* owner, TFieldType type, int64_t min, int64_t max)
    : TNumericField(owner, type, TFieldStore::Integer), min_(min), max_(max) {}

int TIntegerField::DataSize() const {
  switch (DataType()) {
    case ftSmallint:
    case ftWord: return 2;
    case ftLargeint: return 8;
    default: return 4;
  }
}

// Both limits are inclusive: a TWordField accepts 0 and 65535 and refuses -1 and 65536.
void TIntegerField::CheckValue(const TFieldData& value) const {
  if (value.Int < min_ || value.Int > max_) RangeError(value.Int, min_, max_);
}

// The buffer must have room for DataSize() bytes but needs no alignment, as the bytes go through
// memcpy.
void TIntegerField::CopyData(const TFieldData& value, void* buffer) const {
  switch (DataType()) {
    case ftSmallint: {
      int16_t v = static_cast<int16_t>(value.Int);
      std::memcpy(buffer, &v, sizeof v);
      break;
    }
    case ftWord: {
      uint16_t v = static_cast<uint16_t>(value.Int);
      std::memcpy(buffer, &v, sizeof v);
      break;
    }
    case ftLargeint: std::memcpy(buffer, &value.Int, sizeof value.Int); break;
    default: {
      int32_t v = static_cast<int32_t>(value.Int);
      std::memcpy(buffer, &v, sizeof v);
    }
  }
}

int TIntegerField::GetAsInteger(const TFieldData& value) const {
  // Only a TLargeintField can fail here; the limits of the other types already lie within 32 bits.
  if (value.Int < INT32_MIN || value.Int > INT32_MAX) RangeError(value.Int, INT32_MIN, INT32_MAX);
  return static_cast<int>(value.Int);
}

Variant TIntegerField::GetAsVariant(const TFieldData& value) const {
  switch (DataType()) {
    case ftSmallint: return Variant(static_cast<int16_t>(value.Int));
    case ftWord: return Variant(static_cast<uint16_t>(value.Int));
    case ftLargeint: return Variant(value.Int);
    default: return Variant(static_cast<int32_t>(value.Int));
  }
}

void TFloatField::CopyData(const TFieldData& value, void* buffer) const {
  std::memcpy(buffer, &value.Float, sizeof value.Float);
}

AnsiString TFloatField::GetAsString(const TFieldData& value) const { return FloatToStr(value.Float); }

int TFloatField::GetAsInteger(const TFieldData& value) const {
  double r = std::nearbyint(value.Float);
  // The negated test also refuses a NaN, for which both comparisons are false. Rounding comes
  // first: 2147483647.4 passes as 2147483647, while 2147483647.5 rounds to 2147483648 and is
  // refused.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) ValueError(FloatToStr(value.Float));
  return static_cast<int>(r);
}
