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

}  // namespace

bool packed_key_grouping() { return true; }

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
  packed_ = packed_key_grouping() && radix_multipliers(cards.data(), multipliers_.data(), cards.size());
  if (packed_ && !cards.empty())
    max_key_ = static_cast<std::uint32_t>(multipliers_[0]) * static_cast<std::uint32_t>(cards[0]) - 1;
}

bool KeySorter::equal(int a, int b) const {
  for (const int* column : columns_)
    if (column[a] != column[b]) return false;
  return true;
}

void KeySorter::sort(GroupHeader* first, GroupHeader* last) {
  if (last - first < 2 || columns_.empty()) {
    sorted_keys_.assign(static_cast<std::size_t>(last - first), 0);
    return;
  }
  if (packed_) return packed_sort(first, last);
  std::sort(first, last, [this](const GroupHeader& a, const GroupHeader& b) {
    for (const int* column : columns_)
      if (column[a.first] != column[b.first]) return column[a.first] < column[b.first];
    return false;
  });
}

void KeySorter::packed_sort(GroupHeader* first, GroupHeader* last) {
  const std::size_t n = static_cast<std::size_t>(last - first);
  pairs_.resize(n);
  // Plain loops over the key columns: one pass per dimension keeps the reads
  // of each column in order when the entries are in record order.
  std::fill(pairs_.begin(), pairs_.end(), 0);
  for (std::size_t d = 0; d < columns_.size(); ++d) {
    const int* column = columns_[d];
    const std::uint32_t m = static_cast<std::uint32_t>(multipliers_[d]);
    for (std::size_t i = 0; i < n; ++i)
      pairs_[i] += static_cast<std::uint64_t>(static_cast<std::uint32_t>(column[first[i].first]) * m) << 32;
  }
  for (std::size_t i = 0; i < n; ++i) pairs_[i] |= i;

  if (n < kSmallRange) {
    std::sort(pairs_.begin(), pairs_.end());
  } else {
    const int bits = std::max(1, static_cast<int>(std::bit_width(max_key_)));
    const int passes = bits <= 16 ? 1 : (bits + 10) / 11;
    const int digit = (bits + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t{1} << digit) - 1;
    scratch_.resize(n);
    std::uint64_t* from = pairs_.data();
    std::uint64_t* to = scratch_.data();
    for (int p = 0; p < passes; ++p) {
      const int shift = 32 + p * digit;
      counts_.assign(static_cast<std::size_t>(mask) + 1, 0);
      for (std::size_t i = 0; i < n; ++i) ++counts_[(from[i] >> shift) & mask];
      std::uint32_t sum = 0;
      for (std::uint32_t& c : counts_) sum += std::exchange(c, sum);
      for (std::size_t i = 0; i < n; ++i) to[counts_[(from[i] >> shift) & mask]++] = from[i];
      std::swap(from, to);
    }
    if (from != pairs_.data()) pairs_.swap(scratch_);
  }

  copy_.assign(first, last);
  sorted_keys_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    first[i] = copy_[static_cast<std::uint32_t>(pairs_[i])];
    sorted_keys_[i] = static_cast<std::uint32_t>(pairs_[i] >> 32);
  }
}

}  // namespace KVOLAP
