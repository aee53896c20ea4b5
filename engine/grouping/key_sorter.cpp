#include "engine/grouping/key_sorter.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/grouping/hyper_cube.h"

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
// Records whose keys are built (and counted) together, in the cache.
constexpr std::size_t kKeyBlock = 4096;
// Key ranges below this size are grouped through one histogram of every
// key (4 MB at most).
constexpr std::uint32_t kHistogramRange = 1u << 20;
// The histogram grouping spreads the records over at most 2^kBucketBits
// buckets first.
constexpr int kBucketBits = 10;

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

void KeySorter::record_keys(std::size_t from, std::size_t to, std::uint32_t* keys) const {
  std::fill(keys + from, keys + to, 0u);
  for (std::size_t d = 0; d < columns_.size(); ++d) {
    const int* column = columns_[d];
    const auto m = static_cast<std::uint32_t>(multipliers_[d]);
    for (std::size_t i = from; i < to; ++i) keys[i] += static_cast<std::uint32_t>(column[i]) * m;
  }
}

void KeySorter::group_records(work_array<GroupHeader>& entries, std::size_t n,
                              work_vector<GroupHeader>& runs, work_vector<std::uint32_t>& keys) {
  runs.clear();
  keys.clear();
  run_folds_.clear();
  if (n == 0) return;
  if (packed_ && max_key_ < kHistogramRange && max_key_ / 4 < n)
    return histogram_group(entries, n, runs, keys);
  GroupHeader* first = entries.get();
  auto add_run = [&runs](std::size_t i) { runs.push_back({-static_cast<int>(i) - 1, 0}); };
  if (packed_) {
    keys_.reserve(n);
    for (std::size_t from = 0; from < n; from += kKeyBlock)
      record_keys(from, std::min(n, from + kKeyBlock), keys_.get());
    if (n == 1) first[0] = {-1, 0};
    // Whole entries: the links then need no pass of their own.
    if (n > 1)
      sort_keys(n, [first](std::size_t at, std::size_t i) { first[at] = {-1, static_cast<int>(i)}; });
    const std::uint32_t* sorted = keys_.get();
    for (std::size_t i = 0; i < n; ++i)
      if (i == 0 || sorted[i] != sorted[i - 1]) {
        add_run(i);
        keys.push_back(sorted[i]);
      }
  } else {
    for (std::size_t i = 0; i < n; ++i) first[i] = {-1, static_cast<int>(i)};
    sort(first, first + n);
    for (std::size_t i = 0; i < n; ++i)
      if (i == 0 || !equal(first[-runs.back().link - 1].first, first[i].first)) add_run(i);
  }
  mark_runs(first, n, runs, 0, n);
}

std::size_t KeySorter::mark_runs(GroupHeader* first, std::size_t n, work_vector<GroupHeader>& runs,
                                 std::size_t run, std::size_t end) {
  auto start = [&runs](std::size_t g) { return static_cast<std::size_t>(-runs[g].link - 1); };
  for (; run < runs.size() && start(run) < end; ++run) {
    const std::size_t next = run + 1 < runs.size() ? start(run + 1) : n;
    GroupHeader& head = first[start(run)];
    head.link = -static_cast<int>(next - start(run)) - 1;
    runs[run].first = head.first;
  }
  return run;
}

void KeySorter::histogram_group(work_array<GroupHeader>& entries, std::size_t n,
                                work_vector<GroupHeader>& runs, work_vector<std::uint32_t>& keys) {
  // A key past the range (a code past its cardinality) counts in one extra
  // slot rather than outside the histogram.
  const std::uint32_t top = max_key_ + 1;
  std::uint32_t* count = histogram_.reserve(std::size_t{top} + 1);
  std::fill(count, count + top + 1, 0u);
  // Where the records go through buckets, their keys are kept in the
  // entries' own memory (8 bytes an entry), which the placing overwrites or
  // gives up for the spread block, rather than in fresh pages.
  const int low = std::max(static_cast<int>(std::bit_width(top)) - kBucketBits, 0);
  std::uint32_t* record_key =
      low > 0 ? reinterpret_cast<std::uint32_t*>(entries.get()) : keys_.reserve(n);
  // The keys are built and counted a block of records at a time, while the
  // block stays in the cache.
  for (std::size_t from = 0; from < n; from += kKeyBlock) {
    const std::size_t to = std::min(n, from + kKeyBlock);
    record_keys(from, to, record_key);
    for (std::size_t i = from; i < to; ++i) {
      record_key[i] = std::min(record_key[i], top);
      ++count[record_key[i]];
    }
  }
  // Each count becomes its run's first position.
  const auto used = static_cast<std::size_t>(
      std::count_if(count, count + top + 1, [](std::uint32_t c) { return c != 0; }));
  runs.reserve(used);
  keys.reserve(used);
  std::uint32_t position = 0;
  for (std::uint32_t key = 0; key <= top; ++key) {
    const std::uint32_t c = count[key];
    if (c != 0) {
      runs.push_back({-static_cast<int>(position) - 1, 0});
      keys.push_back(key);
    }
    count[key] = position;
    position += c;
  }
  // With few keys every run is filled straight away; otherwise the records
  // first go to buckets by the high bits of their keys (few enough for their
  // write positions to stay in the cache), and each bucket, one after the
  // other, then fills its own runs, a range of entries that stays in the
  // cache too. Both steps keep the records' order, so equal keys stay in
  // record order, the order in which the fold columns are folded: their
  // values travel with the records, read from the columns in cube order.
  switch (fold_columns_.size()) {
    case 0:
      return place_records<0>(entries, n, runs, top, low, record_key);
    case 1:
      return place_records<1>(entries, n, runs, top, low, record_key);
    case 2:
      return place_records<2>(entries, n, runs, top, low, record_key);
    case 3:
      return place_records<3>(entries, n, runs, top, low, record_key);
    default:
      return place_records<4>(entries, n, runs, top, low, record_key);
  }
}

template <std::size_t M>
void KeySorter::place_records(work_array<GroupHeader>& entries, std::size_t n,
                              work_vector<GroupHeader>& runs, std::uint32_t top, int low,
                              const std::uint32_t* record_key) {
  static_assert(M <= kMaxFoldColumns);
  std::uint32_t* count = histogram_.get();
  const std::uint32_t slots = low == 0 ? top + 1 : std::uint32_t{1} << low;
  run_folds_.clear();
  if (M > 0) {
    for (std::size_t c = 0; c < M; ++c) run_folds_.emplace_back(runs.size());
    slot_folds_.resize(std::size_t{slots} * M);
    slot_used_.assign(slots, 0);
  }
  if (low == 0) {
    GroupHeader* first = entries.get();
    const double* columns[M + 1] = {};
    std::copy_n(fold_columns_.begin(), M, columns);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t key = record_key[i];
      first[count[key]++] = {-1, static_cast<int>(i)};
      if (M > 0) fold_record<M>(key, [&](std::size_t c) { return columns[c][i]; });
    }
    if (M > 0) close_runs(slots, 0);
    mark_runs(first, n, runs, 0, n);
  } else {
    // A record travels as its key and number, then its fold values. When
    // its number and its key's bits below the bucket's fit in 32 bits
    // together, they travel as one word: a quarter less to write and read.
    const int index_bits = 32 - low;
    if (((n - 1) >> index_bits) == 0)
      spread_and_place<M, std::uint32_t>(entries, n, runs, low, index_bits, record_key);
    else
      spread_and_place<M, std::uint64_t>(entries, n, runs, low, 32, record_key);
  }
  // Ordered comparisons with a NaN raise the invalid flag; the folds leave none.
  if (M > 0) std::feclearexcept(FE_ALL_EXCEPT);
}

template <std::size_t M, class Word>
void KeySorter::spread_and_place(work_array<GroupHeader>& entries, std::size_t n,
                                 work_vector<GroupHeader>& runs, int low, int index_bits,
                                 const std::uint32_t* record_key) {
  std::uint32_t* count = histogram_.get();
  const std::size_t buckets = (std::size_t{max_key_ + 1} >> low) + 1;
  std::uint32_t* bucket = bucket_.reserve(buckets);
  for (std::size_t b = 0; b < buckets; ++b) bucket[b] = count[b << low];
  const std::uint32_t slot_mask = (std::uint32_t{1} << low) - 1;
  const double* columns[M + 1] = {};
  std::copy_n(fold_columns_.begin(), M, columns);
  constexpr std::size_t stride = sizeof(Word) + M * sizeof(double);
  constexpr std::size_t words = (stride + 7) / 8;
  // Items are packed without padding; the buffers hold whole 8-byte words.
  auto* spread = reinterpret_cast<unsigned char*>(pairs_.reserve((n * stride + 7) / 8 + words));
  const std::uint64_t index_mask = (std::uint64_t{1} << index_bits) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t key = record_key[i];
    unsigned char* to = spread + std::size_t{bucket[key >> low]++} * stride;
    const Word head = static_cast<Word>(Word{key & slot_mask} << index_bits | i);
    std::memcpy(to, &head, sizeof head);
    for (std::size_t c = 0; c < M; ++c)
      std::memcpy(to + sizeof(Word) + c * sizeof(double), &columns[c][i], sizeof(double));
  }
  // Items longer than an entry leave room for the entries in their own
  // block: each bucket's entries then go over the items of the buckets
  // before it, and the block becomes the entries, so that the grouping
  // touches no fresh pages for them. A bucket whose entries would reach its
  // own items is copied aside first.
  constexpr bool in_place = stride > sizeof(GroupHeader);
  GroupHeader* first = in_place ? reinterpret_cast<GroupHeader*>(spread) : entries.get();
  // The buckets' ends are where the spreading left their cursors.
  std::size_t i = 0, run = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t end = bucket[b];
    const unsigned char* items = spread + i * stride;
    if (in_place && end * sizeof(GroupHeader) > i * stride) {
      auto* aside = reinterpret_cast<unsigned char*>(aside_.reserve(((end - i) * stride + 7) / 8));
      std::memcpy(aside, items, (end - i) * stride);
      items = aside;
    }
    const auto base = static_cast<std::uint32_t>(b << low);
    for (const unsigned char* from = items; i < end; ++i, from += stride) {
      Word head;
      std::memcpy(&head, from, sizeof head);
      const auto slot = static_cast<std::uint32_t>(head >> index_bits);
      first[count[base | slot]++] = {-1, static_cast<int>(head & index_mask)};
      if (M > 0)
        fold_record<M>(slot, [from](std::size_t c) {
          double v;
          std::memcpy(&v, from + sizeof(Word) + c * sizeof(double), sizeof v);
          return v;
        });
    }
    if (M > 0) close_runs(slot_mask + 1, run);
    // The bucket's runs are marked while its entries are in the cache.
    run = mark_runs(first, n, runs, run, i);
  }
  if (in_place) entries = std::move(pairs_.data).template recast<GroupHeader>(n + 1);
}

template <std::size_t M, class Value>
void KeySorter::fold_record(std::uint32_t s, Value value) {
  const std::size_t slots = slot_used_.size();
  const bool fresh = !std::exchange(slot_used_[s], 1);
  for (std::size_t c = 0; c < M; ++c)
    KeyStatistics::fold(slot_folds_[c * slots + s], fresh, value(c));
}

void KeySorter::close_runs(std::uint32_t slots, std::size_t run) {
  const std::size_t m = fold_columns_.size();
  for (std::uint32_t s = 0; s < slots; ++s) {
    if (!slot_used_[s]) continue;
    slot_used_[s] = 0;
    for (std::size_t c = 0; c < m; ++c) run_folds_[c][run] = slot_folds_[c * slots + s];
    ++run;
  }
}

void KeySorter::fold_columns(std::vector<const double*> columns) {
  if (columns.size() > kMaxFoldColumns) columns.resize(kMaxFoldColumns);
  fold_columns_ = std::move(columns);
}

work_array<KeyStatistics::Entry> KeySorter::take_folds(std::size_t c) {
  return c < run_folds_.size() ? std::move(run_folds_[c]) : work_array<KeyStatistics::Entry>();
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
