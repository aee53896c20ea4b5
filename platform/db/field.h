// TField: one column of a data set, seen at the data set's current record.
//
// A data set creates its fields when it opens (from its field definitions)
// and owns them; they are freed when it closes. A field holds no value of its
// own: every read asks the data set for the current record's value, which
// arrives as a TFieldData in the member that the field's storage kind uses.
// Reading a null value gives "", 0, false, the date-time 0 or a Null
// Variant; IsNull tells it apart. A conversion a field does not offer raises
// EDatabaseError "Cannot access field '<name>' as type <type>".
//
// GetData writes the value in the field's layout: strings NUL-terminated in
// DataSize (= Size + 1) bytes; int16, uint16, int32, int64; booleans as a
// 16-bit 0 or 1; floats, currency, BCD and date-times as a double (the
// date-time as a TDateTime); variable-length texts (memo, blob, wide string)
// into an AnsiString that buffer points to. Native and display layouts are
// the same.
#pragma once

#include <cstdint>

#include "platform/classes/component.h"
#include "platform/db/field_type.h"
#include "platform/rtl/variant.h"

class TDataSet;

// How a field's value is held: which member of TFieldData it uses.
enum class TFieldStore { Integer, Float, Text };

struct TFieldData {
  int64_t Int = 0;    // integers; booleans as 0 or 1
  double Float = 0;   // floats, currency, BCD, date-times
  AnsiString Text;    // strings, memos, blobs
};

class TField : public TComponent {
  ZERVA_CLASS(TField, TComponent)

  ~TField() override;

  const AnsiString& FieldName() const { return field_name_; }
  void SetFieldName(const AnsiString& name) { field_name_ = name; }
  TFieldType DataType() const { return data_type_; }
  TFieldStore Store() const { return store_; }
  // Characters of a string field; 0 for fields of a fixed size.
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  // Bytes GetData writes (0 for variable-length fields).
  virtual int DataSize() const = 0;
  // 1-based number of the field's definition in its data set.
  int FieldNo() const { return field_no_; }
  // Position among the data set's fields, -1 outside one.
  int Index() const;
  TDataSet* DataSet() const { return data_set_; }
  // Whether text is converted with the data set's Translate.
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool value) { transliterate_ = value; }
  virtual bool IsBlob() const { return false; }

  // REQUIRES (all reads): the data set is open; EDatabaseError otherwise.
  bool IsNull() const;
  // False (and buffer untouched) for a null value or no current record.
  bool GetData(void* buffer, bool native = true) const;
  AnsiString AsString() const;
  int AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  Variant AsVariant() const;

  // Raises EDatabaseError when the field cannot hold value (an integer out
  // of its range, a text longer than its size). Data sets check every value
  // they take in.
  virtual void CheckValue(const TFieldData&) const {}
  // A non-null Variant as this field's value, checked; EDatabaseError naming
  // the field when it does not convert.
  void ValueFromVariant(const Variant& value, TFieldData& out) const;

 protected:
  TField(TComponent* owner, TFieldType type, TFieldStore store, int size = 0);

  void SetDataType(TFieldType type) { data_type_ = type; }
  virtual void CopyData(const TFieldData& value, void* buffer) const = 0;
  // Conversions of a non-null value; the base ones raise the access error
  // (Currency goes through GetAsFloat).
  virtual AnsiString GetAsString(const TFieldData& value) const;
  virtual int GetAsInteger(const TFieldData& value) const;
  virtual double GetAsFloat(const TFieldData& value) const;
  virtual TDateTime GetAsDateTime(const TFieldData& value) const;
  virtual Currency GetAsCurrency(const TFieldData& value) const;
  virtual bool GetAsBoolean(const TFieldData& value) const;
  virtual Variant GetAsVariant(const TFieldData& value) const = 0;
  // Variant to value; the base converts by the storage kind.
  virtual void FromVariant(const Variant& value, TFieldData& out) const;

  [[noreturn]] void AccessError(const char* type_name) const;
  [[noreturn]] void RangeError(int64_t value, int64_t min, int64_t max) const;
  [[noreturn]] void ValueError(const AnsiString& text) const;

 private:
  friend class TDataSet;
  // The current value into scratch_; false when null.
  bool read() const;

  TDataSet* data_set_ = nullptr;
  AnsiString field_name_;
  TFieldType data_type_;
  TFieldStore store_;
  int size_;
  int field_no_ = 0;
  bool transliterate_ = false;
  mutable TFieldData scratch_;  // reused so that reads do not allocate
};
