// The aggregators of a data set's storage while records are inserted.
//
// DatasetAggregatorStub keeps every record. DatasetAggregatorGroupBy folds a
// record whose dimension values all equal those of an earlier stored record
// into that record, combining each fact by sum, minimum or maximum, and counts
// how many inserted records each stored record stands for. The record being
// inserted sits in the current slots of the storage's columns and its record
// number is the storage's stored count. Owned by the storage; one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "support/pvarn/hashtable.h"

namespace KVOLAP {

class DatasetImpl;

// The aggregation of one fact: 0 sum, 1 minimum, 2 maximum.
using GroupAggregatorID = char;

class DatasetAggregator {
 public:
  explicit DatasetAggregator(DatasetImpl* storage) : storage_(storage) {}
  DatasetAggregator(const DatasetAggregator&) = delete;
  DatasetAggregator& operator=(const DatasetAggregator&) = delete;
  virtual ~DatasetAggregator() = default;

  // How many inserted records the stored record now stands for: 1 when the
  // record stays a stored record of its own, more when it was folded.
  virtual unsigned insert() = 0;
  // One count per stored record (the caller owns the array), or null when
  // every stored record stands for one inserted record.
  virtual int* take_counts() = 0;

 protected:
  DatasetImpl* storage_;
};

class DatasetAggregatorStub final : public DatasetAggregator {
 public:
  using DatasetAggregator::DatasetAggregator;
  unsigned insert() override { return 1; }
  int* take_counts() override { return nullptr; }
};

class DatasetAggregatorGroupBy final : public DatasetAggregator {
 public:
  // One id per fact field, in fact-field order. Throws 0x10003 for a bad id.
  DatasetAggregatorGroupBy(DatasetImpl* storage, const GroupAggregatorID* ids);

  unsigned insert() override;
  int* take_counts() override;

  // Hash of a record's dimension values.
  struct rec_hasher {
    std::uint32_t operator()(unsigned record) const;
    const DatasetImpl* storage;
    unsigned dims;
  };
  // Equality of two records' dimension values.
  struct rec_comparator {
    bool operator()(unsigned a, unsigned b) const;
    const DatasetImpl* storage;
    unsigned dims;
  };

 private:
  using combine_fn = void (*)(double* target, double value);

  unsigned fact_count_;
  unsigned dim_count_;
  // Stored record number -> inserted records it stands for.
  pvarn::hashtable<unsigned, unsigned, rec_hasher, rec_comparator> groups_;
  std::vector<combine_fn> combine_;
};

}  // namespace KVOLAP
