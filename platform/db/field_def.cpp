/*
 * Keeps the list of field definitions and turns a definition into an object of the TField class
 * for its type. Add fills the list and refuses a name that IndexOf already finds, while Update
 * leaves the filling to the data set. CreateField then picks the class by type and copies the name
 * and size into the new field.
 */
#include "platform/db/field_def.h"

#include "platform/db/blob_field.h"
#include "platform/db/boolean_field.h"
#include "platform/db/data_set.h"
#include "platform/db/date_time_field.h"
#include "platform/db/db_error.h"
#include "platform/db/numeric_field.h"
#include "platform/db/string_field.h"
#include "platform/rtl/format.h"

ZERVA_PUBLISHED(TFieldDef,
  Property("Name", &TFieldDef::Name, &TFieldDef::SetName),
  Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown),
  Property("Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0))
ZERVA_PUBLISHED(TFieldDefs)

TField* TFieldDef::CreateField(TDataSet* data_set) const {
  TField* field;
  switch (data_type_) {
    case ftString: field = new TStringField(data_set); break;
    case ftWideString: field = new TWideStringField(data_set); break;
    case ftSmallint: field = new TSmallintField(data_set); break;
    case ftInteger: field = new TIntegerField(data_set); break;
    case ftWord: field = new TWordField(data_set); break;
    case ftAutoInc: field = new TAutoIncField(data_set); break;
    case ftLargeint: field = new TLargeintField(data_set); break;
    case ftBoolean: field = new TBooleanField(data_set); break;
    case ftFloat: field = new TFloatField(data_set); break;
    case ftCurrency: field = new TCurrencyField(data_set); break;
    case ftBCD: field = new TBCDField(data_set); break;
    case ftDate: field = new TDateField(data_set); break;
    case ftTime: field = new TTimeField(data_set); break;
    case ftDateTime: field = new TDateTimeField(data_set); break;
    case ftBlob: field = new TBlobField(data_set); break;
    case ftMemo:
    case ftFmtMemo: {
      // Both memo types share one class, so the field is told which of them was defined.
      auto* memo = new TMemoField(data_set);
      memo->SetBlobType(data_type_);
      field = memo;
      break;
    }
    // Types without a case, such as ftBytes or ftGuid, end here before a field is allocated.
    default: DatabaseError(Format(SUnknownFieldType, {name_}), data_set);
  }
  field->SetFieldName(name_);
  // Size 0 keeps what the field's constructor chose; a size of 20 replaces it.
  if (size_ > 0) field->SetSize(size_);
  return field;
}

TFieldDefs::TFieldDefs(TDataSet* data_set) : TOwnedCollection(data_set, TFieldDef::StaticClass()), data_set_(data_set) {}

TFieldDef* TFieldDefs::Add(const AnsiString& name, TFieldType type, int size) {
  // Checked before the item is added, so a refused name leaves the list as it was.
  if (IndexOf(name) >= 0) DatabaseError(Format(SDuplicateFieldName, {name}), data_set_);
  // The cast holds because the constructor gave the collection TFieldDef as its item class.
  auto* def = static_cast<TFieldDef*>(TCollection::Add());
  def->SetName(name);
  def->SetDataType(type);
  def->SetSize(size);
  return def;
}

int TFieldDefs::IndexOf(const AnsiString& name) const {
  // With AnsiSameText, "ID" finds a definition named "id"; the lowest matching index wins.
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const AnsiString& name) const {
  int i = IndexOf(name);
  // DatabaseError does not return, so the index used below is valid.
  if (i < 0) DatabaseError(Format(SFieldNotFound, {name}), data_set_);
  return Items(i);
}

void TFieldDefs::Update() { data_set_->update_field_defs(); }
