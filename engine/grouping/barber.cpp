/*
 * Packs dimensions into 32-bit key words, largest cardinality first. Both constructors set the
 * packing order and the word boundaries, one by greedy grouping and one from checked stored
 * values, and then finish derives the lookup tables that word_of and divisors read.
 */
#include "engine/grouping/barber.h"

#include <algorithm>
#include <numeric>

#include "support/olap_exception.h"

namespace KVOLAP {

namespace {

// The limit applies to the product itself, not to the largest key, because divisors returns the
// product as a 32-bit number.
constexpr std::uint64_t kWordLimit = 0xFFFFFFFF;

std::uint64_t radix(const std::vector<int>& cardinalities, int dim) {
  return static_cast<std::uint64_t>(std::max(cardinalities[dim], 1));
}

[[noreturn]] void throw_bad_layout() {
  throw storage_error(0x80003,
                      "Bad storage header: the key word layout does not match the dimensions");
}

}  // namespace

// Cardinalities {10, 100000, 50000} give order {1, 2, 0}. 100000 * 50000 exceeds the limit and
// starts a second word, where 50000 * 10 fits, so sizes becomes {1, 2}.
void group_dims_by_cardinality(const std::vector<int>& cardinalities, std::vector<int>& order,
                               std::vector<int>& sizes) {
  order.resize(cardinalities.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so equal cardinalities keep dimension order and layouts are reproducible.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return radix(cardinalities, a) > radix(cardinalities, b); });
  sizes.clear();
  std::uint64_t product = 1;
  for (int dim : order) {
    // Cannot overflow: product stays within 32 bits and a radix within 31.
    const std::uint64_t next = product * radix(cardinalities, dim);
    if (sizes.empty() || next > kWordLimit) {
      sizes.push_back(1);
      product = radix(cardinalities, dim);
    } else {
      ++sizes.back();
      product = next;
    }
  }
}

Barber::Barber(const std::vector<int>& cardinalities) {
  std::vector<int> sizes;
  group_dims_by_cardinality(cardinalities, order_, sizes);
  boundaries_.assign(1, 0);
  for (int size : sizes) boundaries_.push_back(boundaries_.back() + size);
  finish(cardinalities);
}

Barber::Barber(const std::vector<int>& cardinalities, const std::vector<int>& order,
               const std::vector<int>& word_sizes)
    : order_(order) {
  const auto n = static_cast<long long>(cardinalities.size());
  if (static_cast<long long>(order.size()) != n) throw_bad_layout();
  std::vector<bool> seen(cardinalities.size());
  for (int dim : order) {
    if (dim < 0 || dim >= n || seen[dim]) throw_bad_layout();
    seen[dim] = true;
  }
  boundaries_.assign(1, 0);
  long long end = 0;
  for (int size : word_sizes) {
    end += size;
    // Sizes of at least 1 keep the boundaries strictly increasing, which the binary search in
    // word_of needs. Testing end at each step also keeps the cast below in range.
    if (size < 1 || end > n) throw_bad_layout();
    boundaries_.push_back(static_cast<int>(end));
  }
  if (end != n) throw_bad_layout();
  finish(cardinalities);
}

// The products restart at each word. For order {1, 2, 0} and boundaries {0, 1, 3} in the example
// above, products_ is {100000, 50000, 500000}.
void Barber::finish(const std::vector<int>& cardinalities) {
  const std::size_t n = order_.size();
  position_.assign(n, 0);
  products_.assign(n, 1);
  for (std::size_t i = 0; i < n; ++i) position_[order_[i]] = static_cast<int>(i);
  for (int w = 0; w < word_count(); ++w) {
    std::uint64_t product = 1;
    for (int i = boundaries_[w]; i < boundaries_[w + 1]; ++i) {
      product *= radix(cardinalities, order_[i]);
      if (product > kWordLimit) throw_bad_layout();
      products_[i] = static_cast<std::uint32_t>(product);
    }
  }
}

// Finds the last boundary not above the position: dimension 0 of the example sits at position 2,
// and in {0, 1, 3} that is word 1.
int Barber::word_of(int dimension) const {
  const int i = position_[dimension];
  return static_cast<int>(std::upper_bound(boundaries_.begin(), boundaries_.end(), i) -
                          boundaries_.begin()) -
         1;
}

std::pair<std::uint32_t, std::uint32_t> Barber::divisors(int dimension) const {
  const int i = position_[dimension];
  // The first dimension of a word is its lowest digit and has no product before it. In the example
  // dimension 2 gets (1, 50000) and dimension 0 gets (50000, 500000).
  const std::uint32_t lower = i == boundaries_[word_of(dimension)] ? 1 : products_[i - 1];
  return {lower, products_[i]};
}

}  // namespace KVOLAP
