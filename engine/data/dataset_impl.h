// The column storage behind a Dataset.
//
// One Column per field of the data set's record type holds that field's
// values for every stored record, packed at the field's value size in pages
// of a StackMemMgr. Each inserted source record is converted field by field
// into the columns' current slots; the aggregator keeps it as a new stored
// record or folds it into an earlier one, at once or when it settles the
// stored records. The first read (fact values, record counts or a dimension)
// ends the aggregation; from then on columns are read, and released one by
// one when asked, until reset(). Owned by its Dataset; used by one thread at
// a time.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/data/data_array.h"
#include "engine/data/data_comparator.h"
#include "engine/data/data_converter.h"
#include "engine/data/dataset_aggregator.h"
#include "engine/data/simple_vector.h"
#include "engine/data/stack_mem_mgr.h"
#include "engine/data/string_table.h"
#include "support/ovt/type_rep.h"

namespace KVOLAP {

class Dataset;

// A converter with the byte offsets of its value in a source record and in a slot.
struct FieldConverter {
  PTDirectSmartPtr<DataConverter> conv;
  int source_offset = 0;
  int dest_offset = 0;
};
using ColumnConverter = FieldConverter;

class DatasetImpl {
 public:
  class Column {
   public:
    // The column of field `field` of the data set's record type. Throws 0x20003
    // for a field type that a column cannot hold.
    Column(const Dataset& owner, int field);
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    void* at(unsigned i) const { return pages.at(i); }
    unsigned value_size() const { return pages.object_size(); }

    // The converter from a source value type into a target value type.
    static PTDirectSmartPtr<DataConverter> make_converter(const ovt::SValueType& source,
                                                          const ovt::SValueType& target,
                                                          StringTable* pool);
    // Writes each record's dimension code and answers the distinct values.
    DataArray generate_dimension(const simple_slice<int>& codes);

    const ovt::SScalarDesc* type;
    int length;  // array count; 0 or 1 for a single value
    StackMemMgr pages;
    void* current = nullptr;  // slot of the record being inserted
    StringTable pool;         // texts of a "string_ptr" column
    FieldComparator comparator;
    ColumnConverter converter;

   private:
    FieldComparator make_comparator() const;
  };

  // `ids`: null, or one aggregation id per fact field in fact-field order.
  DatasetImpl(Dataset& owner, const GroupAggregatorID* ids);
  DatasetImpl(const DatasetImpl&) = delete;
  DatasetImpl& operator=(const DatasetImpl&) = delete;
  virtual ~DatasetImpl();

  // Empty columns, a new aggregator: collecting again.
  void reset();
  // Converts a source record into the columns; the aggregator keeps it or
  // folds it, at once or when the stored records are next settled.
  void insert(const void* record);
  // Whether records can be inserted: no read has ended the insertion phase.
  bool accepting() const { return aggregator_.get() != nullptr; }
  // Direct insertion, as insert() does it: write the record's value into the
  // slot of every column, then commit() it. A slot stays the record's until
  // commit(). REQUIRES: accepting().
  void* slot(int column) {
    if (!columns_[0]->current) next_slot();
    return columns_[static_cast<std::size_t>(column)]->current;
  }
  void commit();
  // Lets the aggregator settle (fold) the records stored so far.
  void flush();
  void finish_aggregation();

  // The field's values as doubles, one per stored record.
  void fact_values(int field, const simple_slice<double>& out, bool release);
  // How many inserted records each stored record stands for.
  void record_counts(const simple_slice<double>& out, bool release);
  DataArray generate_dimension(int field, const simple_slice<int>& codes, bool release);

  // Records not settled yet count until flush().
  int stored_count() const { return stored_; }
  int inserted_count() const { return inserted_; }
  int field_count() const;
  int fact_count() const;
  Column* column(int i) const { return columns_[static_cast<std::size_t>(i)]; }

 private:
  void make_aggregator();
  void make_columns();
  void next_slot();

  Dataset& owner_;
  simple_ivector<Column> columns_;
  PTVSafePtr<int> record_counts_;
  PTVSafePtr<GroupAggregatorID> ids_;
  PTSafePtr<DatasetAggregator, pvarn::ScalarPtr> aggregator_;
  int stored_ = 0;
  int inserted_ = 0;
  std::int64_t settle_at_ = 0;  // the stored count that settles the records
};

}  // namespace KVOLAP
