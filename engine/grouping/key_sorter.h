// Sorting of group entries by the cube codes of a list of key dimensions.
//
// The entries' `first` fields are cube record numbers; the order is the
// lexicographic order of the records' codes over the key dimensions, first
// dimension most significant. When the product of the key dimensions'
// cardinalities fits in a signed 32-bit int, each record's codes are packed
// into one mixed-radix integer and the entries are sorted by it, stably: by
// counting or radix passes, or, when a whole cube's records are grouped over
// a key range one histogram covers, through that histogram and cache-sized
// buckets (group_records). Otherwise they are sorted with a comparison of
// the code columns, and equal keys end up in unspecified order. A sorter
// keeps its scratch buffers between calls, so sorting many small ranges
// allocates once; it is used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/grouping/dimension.h"
#include "engine/facts/key_statistics.h"
#include "engine/data/work_memory.h"

namespace KVOLAP {

class HyperCube;

// Whether keys are packed where they fit; always true.
bool packed_key_grouping();

// out[i] = the product of the cardinalities after entry i (the last is 1).
// False when any product, that of all cardinalities included, overflows a
// signed 32-bit int, or a cardinality is not positive.
bool radix_multipliers(const int* cardinalities, int* out, std::size_t n);

class KeySorter {
 public:
  KeySorter(const HyperCube& cube, const std::vector<int>& key_dims);

  bool packed() const { return packed_; }
  // Sorts [first, last) by key.
  void sort(GroupHeader* first, GroupHeader* last);
  // Sorts all the cube's records 0 .. n - 1 by key, equal keys by record
  // number, and finds the runs of equal keys: entries[i] is
  // {-(L + 1), record} at the head of a run of L records and {-1, record}
  // elsewhere; runs receives, for each run, {-(its first position + 1), its
  // first record} and, on the packed path, keys the run's packed key (left
  // empty otherwise). `entries` holds n entries at least; the grouping may
  // give it another block of n + 1 entries, whose last one it leaves unset.
  void group_records(work_array<GroupHeader>& entries, std::size_t n,
                     work_vector<GroupHeader>& runs, work_vector<std::uint32_t>& keys);
  // Columns of record values (indexed by record number) that group_records
  // folds over each run of equal keys, in record order, on the paths that
  // read the records in cube order anyway; at most kMaxFoldColumns are kept.
  void fold_columns(std::vector<const double*> columns);
  // After group_records: the folds of fold column c over each run, for the
  // caller to keep; empty when that call folded nothing.
  work_array<KeyStatistics::Entry> take_folds(std::size_t c);

  static constexpr std::size_t kMaxFoldColumns = 4;
  // Whether records a and b have equal codes in every key dimension.
  bool equal(int a, int b) const;
  // After sort() on the packed path: the packed key of each sorted entry;
  // null on the comparison path.
  const std::uint32_t* sorted_keys() const { return packed_ ? keys_.get() : nullptr; }
  // On the packed path: the index of the first key dimension whose codes
  // differ in packed keys a and b; the key dimension count if none.
  int first_difference(std::uint32_t a, std::uint32_t b) const {
    const int n = static_cast<int>(reciprocals_.size());
    int j = 0;
    while (j < n && prefix(a, j) == prefix(b, j)) ++j;
    return j;
  }

 private:
  // A scratch array of at least n elements, uninitialised.
  template <class T>
  struct buffer {
    T* get() const { return data.get(); }
    T* reserve(std::size_t n);
    work_array<T> data;
  };

  // The digits of key x before key dimension j + 1, without a division:
  // for a place value 1 < m < 2^32 and r = ceil(2^64 / m), floor(x * r / 2^64)
  // is floor(x / m) for every 32-bit x (the excess x * (r - 2^64 / m) / 2^64
  // stays below 2^-32 < 1 / m, too little to reach the next integer).
  std::uint64_t prefix(std::uint32_t x, int j) const {
    __extension__ using wide = unsigned __int128;
    const std::uint64_t r = reciprocals_[static_cast<std::size_t>(j)];
    return r == 0 ? x : static_cast<std::uint64_t>((wide{x} * r) >> 64);
  }
  void packed_sort(GroupHeader* first, GroupHeader* last);
  // Sorts keys_[0 .. n), by counting or radix sort as the key range suits,
  // calling place(at, i) once for each index i with the position `at` the
  // key of index i takes.
  template <class Place>
  void sort_keys(std::size_t n, Place place);
  template <class Place>
  void counting_sort(std::size_t n, Place place);
  template <class Place>
  void radix_sort(std::size_t n, Place place);
  // group_records over a key range that one histogram covers: the keys'
  // counts give every run's place, the records are spread by the high bits
  // of their keys into buckets that stay in the cache, and each bucket then
  // takes its records to their places. REQUIRES: packed, n > 0.
  void histogram_group(work_array<GroupHeader>& entries, std::size_t n,
                       work_vector<GroupHeader>& runs, work_vector<std::uint32_t>& keys);
  // Gives the heads of the runs from `run` on that start before position
  // `end` their links and the runs their first records; answers the next run.
  static std::size_t mark_runs(GroupHeader* first, std::size_t n, work_vector<GroupHeader>& runs,
                               std::size_t run, std::size_t end);
  // Folds a record's values, value(c) for fold column c, into slot s of
  // the runs in hand.
  template <std::size_t M, class Value>
  void fold_record(std::uint32_t s, Value value);
  // The rest of histogram_group, once the histogram holds the runs' first
  // positions, for M fold columns; `top` is the histogram's last key, `low`
  // the key bits below the buckets' (0: no buckets) and record_key the keys.
  template <std::size_t M>
  void place_records(work_array<GroupHeader>& entries, std::size_t n,
                     work_vector<GroupHeader>& runs, std::uint32_t top, int low,
                     const std::uint32_t* record_key);
  // place_records' bucket path: spreads the records as items of their
  // number and key bits below the bucket's (one Word: the index in its low
  // index_bits bits) and M fold values, then places each bucket's records.
  template <std::size_t M, class Word>
  void spread_and_place(work_array<GroupHeader>& entries, std::size_t n,
                        work_vector<GroupHeader>& runs, int low, int index_bits,
                        const std::uint32_t* record_key);
  // Hands the bucket's runs that have records, in key order, to the run
  // folds from run `run` on.
  void close_runs(std::uint32_t slots, std::size_t run);
  // Builds the packed keys of records [from, to) into keys[from .. to).
  void record_keys(std::size_t from, std::size_t to, std::uint32_t* keys) const;

  std::vector<const int*> columns_;
  std::vector<int> multipliers_;
  std::vector<std::uint64_t> reciprocals_;  // r above per place value, 0 for 1
  std::uint32_t max_key_ = 0;
  bool packed_ = false;
  buffer<std::uint32_t> keys_, sorted_keys_, histogram_, bucket_;
  buffer<std::uint64_t> pairs_, scratch_, aside_;
  buffer<GroupHeader> headers_;
  std::vector<std::uint32_t> counts_;
  std::vector<const double*> fold_columns_;
  // The folds of the runs of the bucket in hand, by slot and column, and
  // whether a slot has records.
  std::vector<KeyStatistics::Entry> slot_folds_;
  std::vector<unsigned char> slot_used_;
  std::vector<work_array<KeyStatistics::Entry>> run_folds_;
};

}  // namespace KVOLAP
