// TBooleanField (ftBoolean): reads as a boolean, as "True"/"False" and as a
// boolean Variant; laid out as a 16-bit 0 or 1.
#pragma once

#include "platform/db/field.h"

class TBooleanField : public TField {
  ZERVA_CLASS(TBooleanField, TField)

  explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean, TFieldStore::Integer) {}

  int DataSize() const override { return 2; }

 protected:
  void CopyData(const TFieldData& value, void* buffer) const override;
  AnsiString GetAsString(const TFieldData& value) const override { return value.Int ? "True" : "False"; }
  bool GetAsBoolean(const TFieldData& value) const override { return value.Int != 0; }
  Variant GetAsVariant(const TFieldData& value) const override { return Variant(value.Int != 0); }
  void FromVariant(const Variant& value, TFieldData& out) const override { out.Int = value.AsBoolean() ? 1 : 0; }
};
