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

#include "engine/work_memory.h"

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

  // Whether the storage hands each record over in two steps: prepare() as
  // soon as it is converted, insert() one record later, so that the lookup
  // prepare() starts overlaps the conversion of the next record.
  virtual bool defers() const { return false; }
  // A token for insert() of the converted record in storage slot `record`.
  virtual std::uint32_t prepare(unsigned /*record*/) const { return 0; }
  // How many inserted records the record in slot `record` (the storage's
  // stored count) now stands for: 1 when it stays a stored record of its
  // own, more when it was folded into an earlier one.
  virtual unsigned insert(unsigned record, std::uint32_t token) = 0;
  // One count per stored record (the caller owns the array), or null when
  // every stored record stands for one inserted record.
  virtual int* take_counts() = 0;

 protected:
  DatasetImpl* storage_;
};

class DatasetAggregatorStub final : public DatasetAggregator {
 public:
  using DatasetAggregator::DatasetAggregator;
  unsigned insert(unsigned, std::uint32_t) override { return 1; }
  int* take_counts() override { return nullptr; }
};

// The groups live in an open-addressing index of {hash, stored record}
// slots, so that a probe touches a record's values only when the full hashes
// agree, and growing never reads the columns. Each dimension column is
// hashed and compared by a kind chosen once from its value type: a pooled
// text by its pointer (its pool holds one copy per text), a number by its
// value (floating 0.0 and -0.0 alike, every NaN alike), a text or byte array
// by its bytes.
class DatasetAggregatorGroupBy final : public DatasetAggregator {
 public:
  // One id per fact field, in fact-field order. Throws 0x10003 for a bad id.
  DatasetAggregatorGroupBy(DatasetImpl* storage, const GroupAggregatorID* ids);

  bool defers() const override { return true; }
  // The record's hash; starts loading the index slot it probes first.
  std::uint32_t prepare(unsigned record) const override;
  unsigned insert(unsigned record, std::uint32_t hash) override;
  int* take_counts() override;

 private:
  enum class Kind : std::uint8_t { word, pooled, f32, f64, text, bytes };
  struct Key {
    Kind kind;
    unsigned size;  // bytes of a word, text or byte array
  };
  struct Slot {
    std::uint32_t hash;
    std::uint32_t record;  // stored record + 1; 0 marks an empty slot
  };
  using combine_fn = void (*)(double* target, double value);

  std::uint32_t hash_of(unsigned record) const;
  bool same(unsigned a, unsigned b) const;
  void grow();
  static work_array<Slot> empty_slots(std::size_t n);

  unsigned fact_count_;
  unsigned dim_count_;
  std::vector<Key> keys_;  // one per dimension column
  // The index and the counts are work arrays: a later activation takes
  // their memory back from the engine's cache instead of having the system
  // fault in and clear fresh pages for every size the index grows through.
  work_array<Slot> slots_;  // a power of two, at most three quarters full
  // Stored record number -> inserted records it stands for, groups_ of them.
  work_array<unsigned> counts_;
  std::size_t groups_ = 0;
  std::vector<combine_fn> combine_;
};

}  // namespace KVOLAP
