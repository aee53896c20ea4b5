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
// How many entries ahead the packed sort fetches the codes of.
constexpr std::size_t kPrefetchAhead = 16;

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
  if (!packed_) return;
  if (!cards.empty())
    max_key_ =
        static_cast<std::uint32_t>(multipliers_[0]) * static_cast<std::uint32_t>(cards[0]) - 1;
  for (int multiplier : multipliers_) {
    const auto m = static_cast<std::uint64_t>(multiplier);
    reciprocals_.push_back(m > 1 ? ~std::uint64_t{0} / m + 1 : 0);
  }
}

bool KeySorter::equal(int a, int b) const {
  for (const int* column : columns_)
    if (column[a] != column[b]) return false;
  return true;
}

template <class T>
T* KeySorter::buffer<T>::reserve(std::size_t n) {
  if (data.size() < n) data = work_array<T>(n);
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
  // The records are scattered over the columns: their codes are fetched
  // ahead so that the misses overlap.
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kPrefetchAhead < n)
      for (const int* column : columns_)
        __builtin_prefetch(column + first[i + kPrefetchAhead].first);
    const int record = first[i].first;
    std::uint32_t key = 0;
    for (std::size_t d = 0; d < columns_.size(); ++d)
      key += static_cast<std::uint32_t>(columns_[d][record]) *
             static_cast<std::uint32_t>(multipliers_[d]);
    keys[i] = key;
  }
  if (n < 2) return;
  GroupHeader* copy = headers_.reserve(n);
  std::copy_n(first, n, copy);
  sort_keys(n, [first, copy](std::size_t at, std::size_t i) { first[at] = copy[i]; });
}

void KeySorter::sort_records(GroupHeader* first, std::size_t n) {
  if (!packed_) {
    for (std::size_t i = 0; i < n; ++i) first[i] = {-1, static_cast<int>(i)};
    return sort(first, first + n);
  }
  // The records are in cube order: the keys are built a column at a time,
  // a block of records at a time, so the block's keys stay in the cache.
  std::uint32_t* keys = keys_.reserve(n);
  constexpr std::size_t kBlock = 4096;
  for (std::size_t from = 0; from < n; from += kBlock) {
    const std::size_t to = std::min(n, from + kBlock);
    std::fill(keys + from, keys + to, 0u);
    for (std::size_t d = 0; d < columns_.size(); ++d) {
      const int* column = columns_[d];
      const auto m = static_cast<std::uint32_t>(multipliers_[d]);
      for (std::size_t i = from; i < to; ++i) keys[i] += static_cast<std::uint32_t>(column[i]) * m;
    }
  }
  if (n == 1) first[0] = {-1, 0};
  if (n < 2) return;
  // Whole entries: the links then need no pass of their own.
  sort_keys(n, [first](std::size_t at, std::size_t i) { first[at] = {-1, static_cast<int>(i)}; });
}

template <class Place>
void KeySorter::sort_keys(std::size_t n, Place place) {
  if (n >= kSmallRange && max_key_ < kCountingRange)
    counting_sort(n, place);
  else
    radix_sort(n, place);
}

// One histogram over the whole key range.
template <class Place>
void KeySorter::counting_sort(std::size_t n, Place place) {
  const std::uint32_t* keys = keys_.get();
  counts_.assign(static_cast<std::size_t>(max_key_) + 2, 0);
  for (std::size_t i = 0; i < n; ++i) ++counts_[std::min(keys[i], max_key_ + 1)];
  std::uint32_t sum = 0;
  for (std::uint32_t& c : counts_) sum += std::exchange(c, sum);
  std::uint32_t* sorted = sorted_keys_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = counts_[std::min(keys[i], max_key_ + 1)]++;
    place(at, i);
    sorted[at] = keys[i];
  }
  std::swap(keys_, sorted_keys_);
}

// Least significant digit first over (key, index) pairs; the histograms of
// every digit come from one pass over the keys. The first pass reads the
// keys themselves and the last one places the entries and writes the sorted
// keys back, so the pairs need one buffer when there are two passes.
template <class Place>
void KeySorter::radix_sort(std::size_t n, Place place) {
  std::uint32_t* keys = keys_.get();
  if (n < kSmallRange) {
    std::uint64_t* pairs = pairs_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) pairs[i] = std::uint64_t{keys[i]} << 32 | i;
    std::sort(pairs, pairs + n);
    for (std::size_t i = 0; i < n; ++i) {
      place(i, static_cast<std::uint32_t>(pairs[i]));
      keys[i] = static_cast<std::uint32_t>(pairs[i] >> 32);
    }
    return;
  }
  // Key ranges past the counting sort's take two passes at least.
  static_assert(kCountingRange > 1u << 11);
  const int bits = static_cast<int>(std::bit_width(max_key_));
  const int passes = (bits + 10) / 11;
  const int digit = (bits + passes - 1) / passes;
  const std::uint32_t mask = (std::uint32_t{1} << digit) - 1;
  const std::size_t width = std::size_t{mask} + 1;
  counts_.assign(width * static_cast<std::size_t>(passes), 0);
  for (std::size_t i = 0; i < n; ++i)
    for (int p = 0; p < passes; ++p)
      ++counts_[width * static_cast<std::size_t>(p) + (keys[i] >> (p * digit) & mask)];
  for (int p = 0; p < passes; ++p) {
    std::uint32_t sum = 0;
    for (std::size_t c = 0; c < width; ++c)
      sum += std::exchange(counts_[width * static_cast<std::size_t>(p) + c], sum);
  }
  auto count = [&](int p) { return counts_.data() + width * static_cast<std::size_t>(p); };
  std::uint64_t* from = scratch_.reserve(n);
  std::uint32_t* first = count(0);
  for (std::size_t i = 0; i < n; ++i)
    from[first[keys[i] & mask]++] = std::uint64_t{keys[i]} << 32 | i;
  std::uint64_t* to = passes > 2 ? pairs_.reserve(n) : nullptr;
  for (int p = 1; p + 1 < passes; ++p) {
    const int shift = 32 + p * digit;
    std::uint32_t* c = count(p);
    for (std::size_t i = 0; i < n; ++i) to[c[(from[i] >> shift) & mask]++] = from[i];
    std::swap(from, to);
  }
  const int shift = 32 + (passes - 1) * digit;
  std::uint32_t* last = count(passes - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = last[(from[i] >> shift) & mask]++;
    place(at, static_cast<std::uint32_t>(from[i]));
    keys[at] = static_cast<std::uint32_t>(from[i] >> 32);
  }
}

}  // namespace KVOLAP
