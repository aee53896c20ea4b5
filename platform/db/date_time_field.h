// Date and time fields: TDateTimeField (ftDateTime), TDateField (ftDate) and
// TTimeField (ftTime). The value is a TDateTime kept as given: a date field
// holding a time of day keeps it, for readers that want to cut it off.
// AsString gives the date and time, the date or the time in the current
// format settings.
#pragma once

#include "platform/db/field.h"

class TDateTimeField : public TField {
  ZERVA_CLASS(TDateTimeField, TField)

  explicit TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}

  int DataSize() const override { return sizeof(double); }

 protected:
  TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type, TFieldStore::Float) {}
  void CopyData(const TFieldData& value, void* buffer) const override;
  AnsiString GetAsString(const TFieldData& value) const override;
  double GetAsFloat(const TFieldData& value) const override { return value.Float; }
  TDateTime GetAsDateTime(const TFieldData& value) const override { return TDateTime(value.Float); }
  Variant GetAsVariant(const TFieldData& value) const override { return Variant(TDateTime(value.Float)); }
  void FromVariant(const Variant& value, TFieldData& out) const override { out.Float = value.AsDateTime().Val; }
};

class TDateField : public TDateTimeField {
  ZERVA_CLASS(TDateField, TDateTimeField)
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
};

class TTimeField : public TDateTimeField {
  ZERVA_CLASS(TTimeField, TDateTimeField)
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
};
