// The engine's column-stored record set: the form in which source records
// reach the data cube.
//
// A Dataset accepts records of one source record type, keeps the chosen
// fields as columns and, when aggregation ids are given, folds records whose
// dimension values are all equal. Its record type holds the dimension fields
// first (in the order of the field list; "char" arrays of 5 or more become
// pooled "string_ptr" texts), then the fact fields as doubles in ascending
// byte order of their names. It is filled through the record data-set
// interface (the engine's text import writes into its columns directly) and
// counted through it; its contents leave it column by column, and the first
// such read ends the insertion phase until clear(). Counted; used by
// one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/data/data_array.h"
#include "engine/data/dataset_aggregator.h"
#include "engine/data/simple_vector.h"
#include "support/ovt/type.h"
#include "support/qxvds/qxv_data_set.h"

namespace KVOLAP {

class DatasetImpl;

class Dataset : public QXVDataSet {
 public:
  // fact_names, field_names: name lists ending at the first empty name (null:
  // no facts; every source field). aggregator_ids: null (no grouping) or one
  // id per fact name, in the order of fact_names. The field list must hold
  // every fact name exactly once. Without a field list, a source field that
  // has no name is refused (0x20005).
  Dataset(const ovt::SType& source, const std::string* fact_names,
          const GroupAggregatorID* aggregator_ids, const std::string* field_names);
  ~Dataset() override;

  int navigate(int n) override;
  int bound(int which) override;
  void* record() override;
  // Takes one record of the source record type (structurally equal types
  // are accepted); returns 0, also when the record was folded.
  int insert(const ovt::CStructPtr& record) override;
  // The number of stored records.
  int count() override;

  // Empties the data set; records can be inserted again.
  void clear();
  // Writes each stored record's code of the field into `codes` (one element
  // per stored record) and answers the field's distinct values.
  DataArray generate_dimension(int field, const simple_slice<int>& codes, bool release);
  // The field's values as doubles; a negative field gives the number of
  // inserted records each stored record stands for.
  void fact_values(int field, const simple_slice<double>& out, bool release);

  const ovt::SType& source_type() const { return source_; }
  // The columns, for a loader that writes records into them directly.
  DatasetImpl& storage() { return *storage_; }
  const ovt::STypeRep& record_type() const { return current().type(); }
  int fact_count() const { return fact_count_; }

 private:
  ovt::SType source_;
  int fact_count_;
  std::unique_ptr<DatasetImpl> storage_;
};

// Appends up to `max_count` records of the source to the target; returns 0.
int load_records(QXVDataSet& target, QXVDataSet& source, int max_count);

}  // namespace KVOLAP
