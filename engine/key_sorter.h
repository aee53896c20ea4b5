// Sorting of group entries by the cube codes of a list of key dimensions.
//
// The entries' `first` fields are cube record numbers; the order is the
// lexicographic order of the records' codes over the key dimensions, first
// dimension most significant. Equal keys end up in unspecified order. When
// the product of the key dimensions' cardinalities fits in a signed 32-bit
// int, each record's codes are packed into one mixed-radix integer and the
// entries are radix-sorted by it; otherwise they are sorted with a comparison
// of the code columns. A sorter keeps its scratch buffers between calls, so
// sorting many small ranges allocates once; it is used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/dimension.h"
#include "engine/work_memory.h"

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
  // Sorts all the cube's records 0 .. n - 1 by key: sets first[i] to
  // {-1, the i-th record in key order}.
  void sort_records(GroupHeader* first, std::size_t n);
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

  std::vector<const int*> columns_;
  std::vector<int> multipliers_;
  std::vector<std::uint64_t> reciprocals_;  // r above per place value, 0 for 1
  std::uint32_t max_key_ = 0;
  bool packed_ = false;
  buffer<std::uint32_t> keys_, sorted_keys_;
  buffer<std::uint64_t> pairs_, scratch_;
  buffer<GroupHeader> headers_;
  std::vector<std::uint32_t> counts_;
};

}  // namespace KVOLAP
