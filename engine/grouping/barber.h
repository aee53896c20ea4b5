// Key word layout: how the dimension codes of one cube record are packed into
// 32-bit key words.
//
// A key word is a mixed-radix number over a run of dimensions in packing
// order: the run's first dimension is the least significant digit, and the
// product of the run's cardinalities fits in 32 unsigned bits. The storage
// writer builds a layout from the cube's cardinalities and stores its order
// and word sizes; the reader rebuilds the same layout from them. A Barber is a
// plain value, read-only once built.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace KVOLAP {

// Fills `order` with 0 .. n-1 sorted by descending cardinality (equal ones in
// dimension order) and replaces `sizes` by the sizes of the greedy runs of `order`
// whose cardinality products fit in 32 unsigned bits (each run at least one).
// A cardinality below 1 counts as 1.
void group_dims_by_cardinality(const std::vector<int>& cardinalities, std::vector<int>& order,
                               std::vector<int>& sizes);

class Barber {
 public:
  // A new layout for the cardinalities, indexed by dimension number.
  explicit Barber(const std::vector<int>& cardinalities);
  // A stored layout. Throws storage_error 0x80003 when the order is not a
  // permutation of the dimensions, the word sizes are not positive or do not
  // add up to the dimension count, or a word's product exceeds 32 bits.
  Barber(const std::vector<int>& cardinalities, const std::vector<int>& order,
         const std::vector<int>& word_sizes);

  // The index of the key word holding the dimension. REQUIRES: a valid dimension.
  int word_of(int dimension) const;
  // (lower, upper): the dimension's code is (word mod upper) div lower.
  // REQUIRES: a valid dimension.
  std::pair<std::uint32_t, std::uint32_t> divisors(int dimension) const;

  // Dimension numbers in packing order.
  const std::vector<int>& order() const { return order_; }
  int word_count() const { return static_cast<int>(boundaries_.size()) - 1; }
  int word_size(int word) const { return boundaries_[word + 1] - boundaries_[word]; }

 private:
  // Positions and running products from the order and the boundaries.
  void finish(const std::vector<int>& cardinalities);

  std::vector<int> order_;
  std::vector<int> position_;    // position_[d]: index of dimension d in order_
  std::vector<int> boundaries_;  // index in order_ where each word starts, then n
  std::vector<std::uint32_t> products_;
};

}  // namespace KVOLAP
