// Numeric fields. Integers: TSmallintField (int16), TWordField (uint16),
// TIntegerField and TAutoIncField (int32), TLargeintField (int64), each
// refusing values outside its range. Floats: TFloatField, TCurrencyField
// (ftCurrency, a double) and TBCDField (ftBCD, held as a double, read as
// Currency). AsInteger of a float rounds half to even and refuses values
// outside the 32-bit range.
#pragma once

#include "platform/db/field.h"

// Adds no behaviour to TField, only a common type for the two branches below: integer fields work
// on TFieldData's Int, float fields on its Float.
class TNumericField : public TField {
  ZERVA_CLASS(TNumericField, TField)

 protected:
  using TField::TField;
};

// Serves every integer width: a subclass passes just its type and range, and the methods pick the
// width by DataType(). A further type that is not 32 bits wide needs its own case in DataSize,
// CopyData and GetAsVariant, since their default is int32.
class TIntegerField : public TNumericField {
  ZERVA_CLASS(TIntegerField, TNumericField)

  explicit TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}

  int DataSize() const override;
  // Keeps a value from being cut silently: 70000 read for a TSmallintField is refused here instead
  // of turning into 4464 in CopyData.
  void CheckValue(const TFieldData& value) const override;

 protected:
  TIntegerField(TComponent* owner, TFieldType type, int64_t min, int64_t max);
  void CopyData(const TFieldData& value, void* buffer) const override;
  AnsiString GetAsString(const TFieldData& value) const override { return IntToStr(value.Int); }
  int GetAsInteger(const TFieldData& value) const override;
  // Exact up to 2^53 in magnitude; beyond that low digits can be lost, as 9007199254740993 becomes
  // 9007199254740992.
  double GetAsFloat(const TFieldData& value) const override { return static_cast<double>(value.Int); }
  Variant GetAsVariant(const TFieldData& value) const override;

 private:
  // Inclusive limits, held as 64 bits so that one comparison serves every width.
  int64_t min_;
  int64_t max_;
};

class TSmallintField : public TIntegerField {
  ZERVA_CLASS(TSmallintField, TIntegerField)
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, INT16_MIN, INT16_MAX) {}
};

class TWordField : public TIntegerField {
  ZERVA_CLASS(TWordField, TIntegerField)
  explicit TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, UINT16_MAX) {}
};

// Same range and width as TIntegerField; only the type it reports differs.
class TAutoIncField : public TIntegerField {
  ZERVA_CLASS(TAutoIncField, TIntegerField)
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX) {}
};

// Its range is all of int64, so CheckValue accepts every value and only GetAsInteger can refuse
// one.
class TLargeintField : public TIntegerField {
  ZERVA_CLASS(TLargeintField, TIntegerField)
  explicit TLargeintField(TComponent* owner) : TIntegerField(owner, ftLargeint, INT64_MIN, INT64_MAX) {}
};

class TFloatField : public TNumericField {
  ZERVA_CLASS(TFloatField, TNumericField)

  explicit TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}

  int DataSize() const override { return sizeof(double); }

 protected:
  TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type, TFieldStore::Float) {}
  void CopyData(const TFieldData& value, void* buffer) const override;
  AnsiString GetAsString(const TFieldData& value) const override;
  int GetAsInteger(const TFieldData& value) const override;
  double GetAsFloat(const TFieldData& value) const override { return value.Float; }
  Variant GetAsVariant(const TFieldData& value) const override { return Variant(value.Float); }
};

// Differs from TFloatField only in the type it reports; its variant is still a double.
class TCurrencyField : public TFloatField {
  ZERVA_CLASS(TCurrencyField, TFloatField)
  explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) {}
};

class TBCDField : public TFloatField {
  ZERVA_CLASS(TBCDField, TFloatField)
  explicit TBCDField(TComponent* owner) : TFloatField(owner, ftBCD) {}

 protected:
  // Goes through GetAsCurrency so that the variant holds a Currency, while GetAsFloat still gives
  // the stored double.
  Variant GetAsVariant(const TFieldData& value) const override { return Variant(GetAsCurrency(value)); }
};
