/*
 * Holds records in memory column by column: a column has one null flag per record, and its values
 * sit in the one vector that the field's storage kind uses. Opening builds the columns from the
 * field definitions, append adds a row to all of them, and GetFieldData picks the current row.
 * Those vectors must grow together, since one row number indexes them all.
 */
#include "platform/db/mem_data_set.h"

#include <algorithm>

#include "platform/db/db_error.h"
#include "platform/rtl/format.h"

ZERVA_PUBLISHED(TMemDataSet)

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner) {}

void TMemDataSet::InternalOpen() {
  const TFieldDefs* defs = FieldDefs();
  // Unchanged definitions keep the records across closing and reopening. A different count, name,
  // type or size, say 20 changed to 30, rebuilds the columns and drops the records.
  bool same = columns_.size() == static_cast<size_t>(defs->Count());
  for (size_t i = 0; same && i < columns_.size(); ++i) {
    const TFieldDef* def = defs->Items(static_cast<int>(i));
    same = columns_[i].name == def->Name() && columns_[i].type == def->DataType() && columns_[i].size == def->Size();
  }
  if (same) return;
  columns_.clear();
  count_ = 0;
  for (int i = 0; i < defs->Count(); ++i) {
    const TFieldDef* def = defs->Items(i);
    columns_.push_back(Column{def->Name(), def->DataType(), def->Size(), {}, {}, {}, {}});
  }
}

// An index past the end lands on the last record: with 3 records, 10 gives 2.
int TMemDataSet::InternalMoveTo(int index) { return count_ == 0 ? -1 : std::min(index, count_ - 1); }

bool TMemDataSet::GetFieldData(const TField* field, TFieldData& data) {
  // FieldNo counts from 1, the columns from 0.
  const Column& column = columns_[static_cast<size_t>(field->FieldNo() - 1)];
  size_t row = static_cast<size_t>(Current());
  if (column.nulls[row]) return false;
  switch (field->Store()) {
    case TFieldStore::Integer: data.Int = column.ints[row]; break;
    case TFieldStore::Float: data.Float = column.floats[row]; break;
    case TFieldStore::Text: data.Text = column.texts[row]; break;
  }
  return true;
}

void TMemDataSet::AppendRecord(std::initializer_list<Variant> values) { append(values.begin(), values.size()); }

void TMemDataSet::AppendRecord(const std::vector<Variant>& values) { append(values.data(), values.size()); }

void TMemDataSet::append(const Variant* values, size_t count) {
  CheckActive();
  if (count > static_cast<size_t>(FieldCount())) DatabaseError(Format(STooManyValues, {FieldCount()}), this);
  // Convert everything first, so that a refused value appends nothing.
  std::vector<TFieldData> converted(static_cast<size_t>(FieldCount()));
  // Everything starts as null, so cleared Variants and fields beyond the given values stay null:
  // two values for three fields leave the third null.
  std::vector<bool> nulls(converted.size(), true);
  for (size_t i = 0; i < count; ++i) {
    if (VarIsClear(values[i])) continue;
    Fields(static_cast<int>(i))->ValueFromVariant(values[i], converted[i]);
    nulls[i] = false;
  }
  for (size_t i = 0; i < columns_.size(); ++i) {
    Column& column = columns_[i];
    column.nulls.push_back(nulls[i]);
    // A null also pushes a default value, which keeps the value vector as long as the null flags.
    switch (Fields(static_cast<int>(i))->Store()) {
      case TFieldStore::Integer: column.ints.push_back(converted[i].Int); break;
      case TFieldStore::Float: column.floats.push_back(converted[i].Float); break;
      case TFieldStore::Text: column.texts.push_back(std::move(converted[i].Text)); break;
    }
  }
  // The old count is the new row's index: with 3 records, row 3 becomes current and count_ becomes
  // 4.
  SetCurrent(count_++);
}

void TMemDataSet::EmptyDataSet() {
  for (Column& column : columns_) {
    column.ints.clear();
    column.floats.clear();
    column.texts.clear();
    column.nulls.clear();
  }
  count_ = 0;
  // Repositions an open data set, whose current record would otherwise still name a cleared row.
  if (Active()) First();
}
