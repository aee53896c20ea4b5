// TMemDataSet: a data set whose records live in memory, one column per
// field. Fields are defined in code through FieldDefs before opening;
// records are appended while it is open.
//
//   TMemDataSet* sales = new TMemDataSet(owner);
//   sales->FieldDefs()->Add("Region", ftString, 10);
//   sales->FieldDefs()->Add("Amount", ftFloat);
//   sales->Open();
//   sales->AppendRecord({"North", 12.5});
//
// The records survive Close and are there again at the next Open, unless
// the field definitions changed in between (then the data set opens empty).
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/db/data_set.h"

class TMemDataSet : public TDataSet {
  ZERVA_CLASS(TMemDataSet, TDataSet)

  explicit TMemDataSet(TComponent* owner);

  // Appends a record with the values in field order (Null for a null; fields
  // without a value get null) and makes it current. REQUIRES: open.
  // EDatabaseError, and nothing appended, for more values than fields or a
  // value a field cannot hold.
  void AppendRecord(std::initializer_list<Variant> values);
  void AppendRecord(const std::vector<Variant>& values);
  // Removes every record.
  void EmptyDataSet();

 protected:
  void InternalOpen() override;
  void InternalClose() override {}
  void InternalInitFieldDefs() override {}
  int InternalMoveTo(int index) override;
  int GetRecordCount() override { return count_; }
  bool GetFieldData(const TField* field, TFieldData& data) override;

 private:
  struct Column {
    AnsiString name;
    TFieldType type;
    int size;
    std::vector<int64_t> ints;
    std::vector<double> floats;
    std::vector<AnsiString> texts;
    std::vector<bool> nulls;
  };
  void append(const Variant* values, size_t count);

  std::vector<Column> columns_;
  int count_ = 0;
};
