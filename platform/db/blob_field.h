// Variable-length fields: TBlobField (ftBlob, bytes) and TMemoField (ftMemo,
// or ftFmtMemo through SetBlobType; text). Both read as strings of any
// length and are laid out as an AnsiString.
#pragma once

#include "platform/db/field.h"

class TBlobField : public TField {
  ZERVA_CLASS(TBlobField, TField)

  explicit TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}

  int DataSize() const override { return 0; }
  bool IsBlob() const override { return true; }
  // One of the blob types (ftBlob, ftMemo, ftFmtMemo).
  void SetBlobType(TFieldType type) { SetDataType(type); }

 protected:
  TBlobField(TComponent* owner, TFieldType type) : TField(owner, type, TFieldStore::Text) {}
  void CopyData(const TFieldData& value, void* buffer) const override {
    *static_cast<AnsiString*>(buffer) = value.Text;
  }
  AnsiString GetAsString(const TFieldData& value) const override { return value.Text; }
  Variant GetAsVariant(const TFieldData& value) const override { return Variant(value.Text); }
};

class TMemoField : public TBlobField {
  ZERVA_CLASS(TMemoField, TBlobField)

  explicit TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) { SetTransliterate(true); }
};
