// The aggregators of a data set's storage.
//
// The storage converts each inserted record into its columns' current
// slots and asks the aggregator whether it stays a stored record; now and
// then it lets the aggregator settle the records stored so far.
// DatasetAggregatorStub keeps every record. DatasetAggregatorGroupBy folds a
// record whose dimension values all equal those of an earlier stored record
// into that record, combining each fact by sum, minimum or maximum, and counts
// how many inserted records each stored record stands for. Owned by the
// storage; one thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/data/work_memory.h"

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

  // How many inserted records the record in slot `record` (the storage's
  // stored count) now stands for: 1 when it stays a stored record (for now),
  // more when it was folded into an earlier one.
  virtual unsigned insert(unsigned record) = 0;
  // Folds the stored records 0 .. `stored` - 1 and answers how many remain;
  // those stay in slots 0 .. count - 1 in the order of their first records.
  virtual unsigned settle(unsigned stored) = 0;
  // One count per stored record (the caller owns the array), or null when
  // every stored record stands for one inserted record.
  virtual int* take_counts() = 0;

 protected:
  DatasetImpl* storage_;
};

class DatasetAggregatorStub final : public DatasetAggregator {
 public:
  using DatasetAggregator::DatasetAggregator;
  unsigned insert(unsigned) override { return 1; }
  unsigned settle(unsigned stored) override { return stored; }
  int* take_counts() override { return nullptr; }
};

// While the groups are few, each record is looked up at once in an
// open-addressing index of {hash, stored record} slots that stays in the
// cache. Once the index would outgrow 64K slots, records are kept as they
// come and folded when settled, in passes that stay in the cache instead of
// one lookup per record in a large index: the records' {hash, record, facts}
// entries are scattered by the hashes' high bits into partitions of a few
// thousand records, in record order; each partition folds its entries with
// a small open-addressing index of its own, building its groups over its
// entries; a last pass in record order drops the folded records, moves the
// others down and gives each group that grew its combined facts and count.
// A group's facts thus combine in record order, starting from its first
// record's (or earlier settled) values. Each dimension column is hashed and
// compared by a kind chosen once from its value type: a pooled text by its
// pointer (its pool holds one copy per text), a number by its value
// (floating 0.0 and -0.0 alike, every NaN alike), a text or byte array by
// its bytes.
class DatasetAggregatorGroupBy final : public DatasetAggregator {
 public:
  // One id per fact field, in fact-field order. Throws 0x10003 for a bad id.
  DatasetAggregatorGroupBy(DatasetImpl* storage, const GroupAggregatorID* ids);

  unsigned insert(unsigned record) override;
  unsigned settle(unsigned stored) override;
  int* take_counts() override;

 private:
  enum class Kind : std::uint8_t { word, pooled, f32, f64, text, bytes };
  struct Key {
    Kind kind;
    unsigned size;  // bytes of a word, text or byte array
  };
  // In the index of stored records, `group` is a stored record; in a
  // partition's index, a group of the partition. Plus one: 0 marks an empty
  // slot.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t group;
  };
  using combine_fn = void (*)(double* target, double value);

  std::uint32_t hash_of(unsigned record) const;
  bool same(unsigned a, unsigned b) const;
  // Folds the entries of one partition into groups written over its first
  // entries, marks each folded record in `folded` (one bit per record) and
  // adds {first record, group} of each group that took one to `grown`.
  void fold_partition(std::uint64_t* entries, std::size_t n, work_array<Slot>& index,
                      std::uint64_t* folded,
                      std::vector<std::pair<unsigned, const std::uint64_t*>>& grown) const;

  unsigned fact_count_;
  unsigned dim_count_;
  std::vector<Key> keys_;  // one per dimension column
  std::vector<combine_fn> combine_;
  // The index of the stored records while inserting looks them up: a power
  // of two, at most three quarters full; empty once the groups outgrew it.
  work_array<Slot> slots_;
  // Stored record number -> inserted records it stands for, for the groups_
  // records settled so far (all stored records while slots_ is in use).
  work_array<unsigned> counts_;
  std::size_t groups_ = 0;
};

}  // namespace KVOLAP
