/*
 * Reads one field's value from the current record and converts it to the type asked for. Each As
 * method calls read, which has the data set fill scratch_, and goes on to the virtual GetAs
 * conversion only for a non-null value, so overrides need no null handling. In the other direction
 * ValueFromVariant converts a Variant and then checks the result. The reads of a field share
 * scratch_, so its content lasts only until the next read.
 */
#include "platform/db/field.h"

#include "platform/db/data_set.h"
#include "platform/db/db_error.h"
#include "platform/rtl/format.h"

ZERVA_PUBLISHED(TField)

TField::TField(TComponent* owner, TFieldType type, TFieldStore store, int size)
    : TComponent(owner), data_type_(type), store_(store), size_(size) {}

TField::~TField() {
  if (data_set_) data_set_->remove_field(this);
}

// The position is looked up in the data set on each call, not stored in the field.
int TField::Index() const { return data_set_ ? data_set_->index_of_field(this) : -1; }

bool TField::read() const {
  if (!data_set_) DatabaseError(SDataSetClosed, this);
  return data_set_->read_field(this, scratch_);
}

bool TField::IsNull() const { return !read(); }

bool TField::GetData(void* buffer, bool) const {
  if (!read()) return false;
  CopyData(scratch_, buffer);
  return true;
}

AnsiString TField::AsString() const { return read() ? GetAsString(scratch_) : AnsiString(); }
int TField::AsInteger() const { return read() ? GetAsInteger(scratch_) : 0; }
double TField::AsFloat() const { return read() ? GetAsFloat(scratch_) : 0.0; }
TDateTime TField::AsDateTime() const { return read() ? GetAsDateTime(scratch_) : TDateTime(); }
Currency TField::AsCurrency() const { return read() ? GetAsCurrency(scratch_) : Currency(); }
bool TField::AsBoolean() const { return read() ? GetAsBoolean(scratch_) : false; }
Variant TField::AsVariant() const { return read() ? GetAsVariant(scratch_) : Null(); }

AnsiString TField::GetAsString(const TFieldData&) const { AccessError("String"); }
int TField::GetAsInteger(const TFieldData&) const { AccessError("Integer"); }
double TField::GetAsFloat(const TFieldData&) const { AccessError("Float"); }
TDateTime TField::GetAsDateTime(const TFieldData&) const { AccessError("DateTime"); }
// A class that overrides GetAsFloat gets Currency with it; otherwise the error raised names Float,
// not Currency.
Currency TField::GetAsCurrency(const TFieldData& value) const { return Currency(GetAsFloat(value)); }
bool TField::GetAsBoolean(const TFieldData&) const { AccessError("Boolean"); }

void TField::ValueFromVariant(const Variant& value, TFieldData& out) const {
  // Only the conversion is guarded: an error from CheckValue below already is the field's own and
  // passes through unchanged.
  try {
    FromVariant(value, out);
  } catch (const EVariantError& e) {
    DatabaseError(Format(SFieldValueError, {VarToStr(value), field_name_}) + " (" + e.Message + ")");
  }
  CheckValue(out);
}

void TField::FromVariant(const Variant& value, TFieldData& out) const {
  // Writes just the member that the storage kind uses; the other two keep what they held.
  switch (store_) {
    case TFieldStore::Integer: out.Int = value.AsInt64(); break;
    case TFieldStore::Float: out.Float = value.AsDouble(); break;
    case TFieldStore::Text: out.Text = value.AsString(); break;
  }
}

void TField::AccessError(const char* type_name) const {
  DatabaseError(Format(SFieldAccessError, {field_name_, type_name}));
}

void TField::RangeError(int64_t value, int64_t min, int64_t max) const {
  DatabaseError(Format(SFieldRangeError, {value, field_name_, min, max}));
}

void TField::ValueError(const AnsiString& text) const {
  DatabaseError(Format(SFieldValueError, {text, field_name_}));
}
