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
#include <memory>
#include <vector>

#include "engine/dimension.h"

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
  // Whether records a and b have equal codes in every key dimension.
  bool equal(int a, int b) const;
  // After sort() on the packed path: the packed key of each sorted entry;
  // null on the comparison path.
  const std::uint32_t* sorted_keys() const { return packed_ ? keys_.get() : nullptr; }
  // The place value of each key dimension in a packed key.
  const std::vector<int>& multipliers() const { return multipliers_; }

 private:
  // A scratch array of at least n elements, uninitialised.
  template <class T>
  struct buffer {
    T* get() const { return data.get(); }
    T* reserve(std::size_t n);
    std::unique_ptr<T[]> data;
    std::size_t capacity = 0;
  };

  void packed_sort(GroupHeader* first, GroupHeader* last);
  void counting_sort(GroupHeader* first, std::size_t n);
  void radix_sort(GroupHeader* first, std::size_t n);

  std::vector<const int*> columns_;
  std::vector<int> multipliers_;
  std::uint32_t max_key_ = 0;
  bool packed_ = false;
  buffer<std::uint32_t> keys_, sorted_keys_;
  buffer<std::uint64_t> pairs_, scratch_;
  buffer<GroupHeader> headers_;
  std::vector<std::uint32_t> counts_;
};

}  // namespace KVOLAP
