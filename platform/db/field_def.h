// TFieldDef and TFieldDefs: the description of a data set's fields (name,
// type, size), from which the data set creates its TField objects when it
// opens. An in-memory data set is given its definitions in code; an SQL data
// set fills them from its statement.
//
// The definitions belong to their data set (TFieldDefs is owned by it).
// Names are unique within one data set, compared case-insensitively.
#pragma once

#include "platform/classes/collection.h"
#include "platform/db/field_type.h"

class TDataSet;
class TField;

class TFieldDef : public TCollectionItem {
  ZERVA_CLASS(TFieldDef, TCollectionItem)

  explicit TFieldDef(TCollection* collection) : TCollectionItem(collection) {}

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  TFieldType DataType() const { return data_type_; }
  void SetDataType(TFieldType type) { data_type_ = type; }
  // Characters of a string type; 0 takes the field class's default.
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  // 1-based position.
  int FieldNo() const { return Index() + 1; }

  // A new field of the class that holds DataType, owned by data_set;
  // EDatabaseError "Field '<name>' is of an unknown type" for a type no
  // field class holds.
  TField* CreateField(TDataSet* data_set) const;

  AnsiString GetDisplayName() override { return name_; }

 private:
  AnsiString name_;
  TFieldType data_type_ = ftUnknown;
  int size_ = 0;
};

class TFieldDefs : public TOwnedCollection {
  ZERVA_CLASS(TFieldDefs, TOwnedCollection)

  explicit TFieldDefs(TDataSet* data_set);

  TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
  // EDatabaseError "Duplicate field name '<name>'" for a name already defined.
  TFieldDef* Add(const AnsiString& name, TFieldType type, int size = 0);
  // -1 when no definition has the name.
  int IndexOf(const AnsiString& name) const;
  // EDatabaseError "Field '<name>' not found" when none has it.
  TFieldDef* Find(const AnsiString& name) const;
  // Asks a closed data set to describe its fields.
  void Update();

 protected:
  // The collection's change notification stays reachable beside it.
  using TOwnedCollection::Update;

 private:
  TDataSet* data_set_;
};
