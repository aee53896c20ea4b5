#include "engine/key_sorter.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

#include "engine/hyper_cube.h"

namespace KVOLAP {

namespace {

// Below this many entries a comparison sort of the packed pairs beats the
// radix passes' histogram set-up.
constexpr std::size_t kSmallRange = 64;
// Key ranges up to this size are sorted with one counting pass; its
// histogram stays in the cache.
constexpr std::uint32_t kCountingRange = 1u << 16;

}  // namespace

bool packed_key_grouping() {
  return true;
}

bool radix_multipliers(const int* cardinalities, int* out, std::size_t n) {
  std::int64_t product = 1;
  for (std::size_t i = n; i-- > 0;) {
    out[i] = static_cast<int>(product);
    if (cardinalities[i] <= 0) return false;
    product *= cardinalities[i];
    if (product > INT_MAX) return false;
  }
  return true;
}

KeySorter::KeySorter(const HyperCube& cube, const std::vector<int>& key_dims) {
  std::vector<int> cards;
  for (int d : key_dims) {
    columns_.push_back(cube.codes(static_cast<unsigned>(d)));
    cards.push_back(cube.cardinalities[static_cast<std::size_t>(d)]);
  }
  multipliers_.resize(key_dims.size());
  packed_ =
      packed_key_grouping() && radix_multipliers(cards.data(), multipliers_.data(), cards.size());
  if (packed_ && !cards.empty())
    max_key_ =
        static_cast<std::uint32_t>(multipliers_[0]) * static_cast<std::uint32_t>(cards[0]) - 1;
}

bool KeySorter::equal(int a, int b) const {
  for (const int* column : columns_)
    if (column[a] != column[b]) return false;
  return true;
}

template <class T>
T* KeySorter::buffer<T>::reserve(std::size_t n) {
  if (capacity < n) {
    data.reset(new T[n]);
    capacity = n;
  }
  return data.get();
}

void KeySorter::sort(GroupHeader* first, GroupHeader* last) {
  if (packed_) return packed_sort(first, last);
  if (last - first < 2 || columns_.empty()) return;
  std::sort(first, last, [this](const GroupHeader& a, const GroupHeader& b) {
    for (const int* column : columns_)
      if (column[a.first] != column[b.first]) return column[a.first] < column[b.first];
    return false;
  });
}

void KeySorter::packed_sort(GroupHeader* first, GroupHeader* last) {
  const std::size_t n = static_cast<std::size_t>(last - first);
  std::uint32_t* keys = keys_.reserve(n);
  // Unsigned arithmetic: a code past its cardinality gives a wrong key, never
  // an overflow.
  for (std::size_t i = 0; i < n; ++i) {
    const int record = first[i].first;
    std::uint32_t key = 0;
    for (std::size_t d = 0; d < columns_.size(); ++d)
      key += static_cast<std::uint32_t>(columns_[d][record]) *
             static_cast<std::uint32_t>(multipliers_[d]);
    keys[i] = key;
  }
  if (n < 2) return;
  if (n >= kSmallRange && max_key_ < kCountingRange)
    counting_sort(first, n);
  else
    radix_sort(first, n);
}

// One histogram over the whole key range; the entries are scattered with their keys.
void KeySorter::counting_sort(GroupHeader* first, std::size_t n) {
  std::uint32_t* keys = keys_.get();
  counts_.assign(static_cast<std::size_t>(max_key_) + 2, 0);
  for (std::size_t i = 0; i < n; ++i) ++counts_[std::min(keys[i], max_key_ + 1)];
  std::uint32_t sum = 0;
  for (std::uint32_t& c : counts_) sum += std::exchange(c, sum);
  GroupHeader* out = headers_.reserve(n);
  std::uint32_t* sorted = sorted_keys_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = counts_[std::min(keys[i], max_key_ + 1)]++;
    out[at] = first[i];
    sorted[at] = keys[i];
  }
  std::copy_n(out, n, first);
  std::copy_n(sorted, n, keys);
}

// Least significant digit first over (key, index) pairs, then a gather.
void KeySorter::radix_sort(GroupHeader* first, std::size_t n) {
  std::uint32_t* keys = keys_.get();
  std::uint64_t* from = pairs_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) from[i] = std::uint64_t{keys[i]} << 32 | i;
  if (n < kSmallRange) {
    std::sort(from, from + n);
  } else {
    const int bits = std::max(1, static_cast<int>(std::bit_width(max_key_)));
    const int passes = (bits + 10) / 11;
    const int digit = (bits + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t{1} << digit) - 1;
    std::uint64_t* to = scratch_.reserve(n);
    for (int p = 0; p < passes; ++p) {
      const int shift = 32 + p * digit;
      counts_.assign(static_cast<std::size_t>(mask) + 1, 0);
      for (std::size_t i = 0; i < n; ++i) ++counts_[(from[i] >> shift) & mask];
      std::uint32_t sum = 0;
      for (std::uint32_t& c : counts_) sum += std::exchange(c, sum);
      for (std::size_t i = 0; i < n; ++i) to[counts_[(from[i] >> shift) & mask]++] = from[i];
      std::swap(from, to);
    }
  }
  GroupHeader* copy = headers_.reserve(n);
  std::copy_n(first, n, copy);
  for (std::size_t i = 0; i < n; ++i) {
    first[i] = copy[static_cast<std::uint32_t>(from[i])];
    keys[i] = static_cast<std::uint32_t>(from[i] >> 32);
  }
}

}  // namespace KVOLAP
