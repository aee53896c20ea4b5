// Text fields: TStringField (ftString: at most Size bytes, laid out in
// Size + 1 bytes) and TWideStringField (ftWideString: any length, laid out
// as an AnsiString; Size is the declared length in characters).
//
// Both read as strings, and as numbers when the text is one ("." is the
// decimal separator).
#pragma once

#include "platform/db/field.h"

class TStringField : public TField {
  ZERVA_CLASS(TStringField, TField)

  explicit TStringField(TComponent* owner);

  int DataSize() const override { return Size() + 1; }
  // A text longer than Size bytes is refused.
  void CheckValue(const TFieldData& value) const override;

 protected:
  TStringField(TComponent* owner, TFieldType type, int size);
  void CopyData(const TFieldData& value, void* buffer) const override;
  AnsiString GetAsString(const TFieldData& value) const override { return value.Text; }
  int GetAsInteger(const TFieldData& value) const override;
  double GetAsFloat(const TFieldData& value) const override;
  Variant GetAsVariant(const TFieldData& value) const override { return Variant(value.Text); }
};

class TWideStringField : public TStringField {
  ZERVA_CLASS(TWideStringField, TStringField)

  explicit TWideStringField(TComponent* owner);

  int DataSize() const override { return 0; }
  void CheckValue(const TFieldData&) const override {}

 protected:
  void CopyData(const TFieldData& value, void* buffer) const override;
};
