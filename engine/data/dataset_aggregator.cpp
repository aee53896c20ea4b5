/*
 * Folds records with equal dimension values in one of two ways. insert() looks a record up in
 * slots_ and combines it into its group at once, until that index would outgrow kStreamSlots and
 * is dropped for good. From then on records are just kept, and settle() partitions them by hash,
 * folds each partition and closes the gaps in the columns. Both ways share hash_of, same and
 * combine_, so they agree on what is equal. counts_ and groups_ describe the settled records and
 * tell settle() whether newer ones are waiting.
 */
#include "engine/data/dataset_aggregator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/data/dataset_impl.h"
#include "support/olap_exception.h"
#include "support/ovt/scalar_desc.h"
#include "support/pvarn/elf_hash.h"

namespace KVOLAP {
namespace {

// Up to this many slots (8 bytes each) the index of stored records stays in
// the cache.
constexpr std::size_t kStreamSlots = std::size_t{1} << 16;

void sum(double* t, double x) {
  *t = x + *t;
}
// With a NaN on either side the minimum keeps the stored value...
void minimum(double* t, double x) {
  if (*t > x) *t = x;
}
// ... and the maximum takes the new one.
void maximum(double* t, double x) {
  // The negated test is also true when either side is a NaN; a plain x > *t would keep the stored
  // value instead.
  if (!(*t >= x)) *t = x;
}

double load(const void* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The zeroed word gives shorter values defined upper bytes; size must not exceed 8.
std::uint64_t load_word(const void* p, unsigned size) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, size);
  return v;
}

// The bits a floating value hashes by: equal values give equal bits.
template <class T>
std::uint64_t float_bits(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  // Turns -0.0 into 0.0. This and the NaN step must match float_equal: values it calls equal but
  // hashed apart would never be compared.
  if (v == 0) v = 0;
  if (std::isnan(v)) v = std::numeric_limits<T>::quiet_NaN();
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

template <class T>
bool float_equal(const void* a, const void* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y || (std::isnan(x) && std::isnan(y));
}

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  // The low bits of a product depend only on the low bits of its factors, so the high half is
  // folded back down.
  h = (h ^ word) * 0xFF51AFD7ED558CCDu;
  return h ^ (h >> 32);
}

// The first record from `from` on whose bit in `bits` is `bit`; n when none.
unsigned next_with(const std::uint64_t* bits, unsigned from, unsigned n, bool bit) {
  // Inverting the words turns a search for a clear bit into one for a set bit.
  const std::uint64_t flip = bit ? 0 : ~std::uint64_t{0};
  for (std::size_t w = from / 64; w * 64 < n; ++w) {
    std::uint64_t word = bits[w] ^ flip;
    if (w == from / 64) word &= ~std::uint64_t{0} << (from % 64);
    // Bits past n must be clear. With n = 70 and records 64 to 69 all set, a search for a clear
    // bit from 64 finds 64 + 6 = 70, the answer for none.
    if (word) return std::min<unsigned>(n, static_cast<unsigned>(w * 64) + std::countr_zero(word));
  }
  return n;
}

// Moves objects src .. src + count - 1 down to dst .. dst + count - 1 (dst
// < src), piece by piece within chunks.
void move_down(const StackMemMgr& pages, unsigned dst, unsigned src, unsigned count) {
  const unsigned per = pages.per_chunk();
  while (count) {
    // A piece ends where either chunk ends. With per = 100, dst = 30, src = 250 and count = 200
    // the first piece is min(200, 50, 70) = 50 objects.
    const unsigned n = std::min({count, per - src % per, per - dst % per});
    // The two ranges may overlap within a chunk, hence memmove. Going upwards with dst below src,
    // no object is overwritten before it has been moved.
    std::memmove(pages.at(dst), pages.at(src), std::size_t{n} * pages.object_size());
    dst += n;
    src += n;
    count -= n;
  }
}

}  // namespace

DatasetAggregatorGroupBy::DatasetAggregatorGroupBy(DatasetImpl* storage,
                                                   const GroupAggregatorID* ids)
    : DatasetAggregator(storage),
      fact_count_(static_cast<unsigned>(storage->fact_count())),
      dim_count_(static_cast<unsigned>(storage->field_count() - storage->fact_count())) {
  combine_.reserve(fact_count_);
  for (unsigned j = 0; j < fact_count_; ++j) {
    switch (ids[j]) {
      case 0:
        combine_.push_back(sum);
        break;
      case 1:
        combine_.push_back(minimum);
        break;
      case 2:
        combine_.push_back(maximum);
        break;
      default:
        throw olap_error<std::invalid_argument>(0x10003, "Invalid dataset aggregator ID");
    }
  }
  keys_.reserve(dim_count_);
  for (unsigned i = 0; i < dim_count_; ++i) {
    const DatasetImpl::Column* c = storage->column(static_cast<int>(i));
    const unsigned size = c->value_size();
    switch (c->type->scalar_id()) {
      case ovt::id_string_ptr:
        keys_.push_back({Kind::pooled, size});
        break;
      case ovt::id_float:
        keys_.push_back({Kind::f32, size});
        break;
      case ovt::id_double:
        keys_.push_back({Kind::f64, size});
        break;
      case ovt::id_char:
        keys_.push_back({Kind::text, size});
        break;
      case ovt::id_byte:
        keys_.push_back({Kind::bytes, size});
        break;
      default:
        // Up to 8 bytes fit the single word that load_word reads; both kinds are compared by
        // memcmp.
        keys_.push_back({size <= 8 ? Kind::word : Kind::bytes, size});
        break;
    }
  }
  // Starting at 1024 and only doubling keeps the size a power of two, which the hash & mask
  // lookups need.
  slots_ = work_array<Slot>(1024);
  std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
}

unsigned DatasetAggregatorGroupBy::insert(unsigned record) {
  // The index was dropped. groups_ is left behind the stored count, which is how settle() knows
  // there is work.
  if (!slots_.size()) return 1;
  const std::uint32_t hash = hash_of(record);
  std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  // Linear probing always meets an empty slot, as the index is never full. Comparing the stored
  // hashes first spares most column comparisons.
  for (; slots_[i].group; i = (i + 1) & mask) {
    if (slots_[i].hash != hash || !same(slots_[i].group - 1, record)) continue;
    const unsigned g = slots_[i].group - 1;
    for (unsigned j = 0; j < fact_count_; ++j) {
      const DatasetImpl::Column* c = storage_->column(static_cast<int>(dim_count_ + j));
      combine_[j](static_cast<double*>(c->at(g)), load(c->at(record)));
    }
    // At least 2, since a group starts at 1, so the caller can tell a folded record from a kept
    // one.
    return ++counts_[g];
  }
  if (groups_ == counts_.size()) {
    work_array<unsigned> more(std::max<std::size_t>(1024, 2 * groups_));
    std::copy_n(counts_.begin(), groups_, more.begin());
    counts_ = std::move(more);
  }
  slots_[i] = {hash, record + 1};
  // Counts are appended at groups_ but looked up by record number, so a new record must arrive in
  // slot groups_.
  counts_[groups_++] = 1;
  // 1024 slots hold 768 groups and the 769th doubles them; at 65536 slots the 49153rd drops the
  // index instead.
  if (groups_ * 4 <= slots_.size() * 3) return 1;
  // Too many groups for an index in the cache: the next records wait
  // for settle().
  if (slots_.size() >= kStreamSlots) {
    slots_ = work_array<Slot>();
    return 1;
  }
  work_array<Slot> more(2 * slots_.size());
  std::fill(more.begin(), more.end(), Slot{0, 0});
  mask = more.size() - 1;
  // The groups are known to differ, so their stored hashes suffice and no column is read.
  for (const Slot& s : slots_) {
    if (!s.group) continue;
    for (i = s.hash & mask; more[i].group;) i = (i + 1) & mask;
    more[i] = s;
  }
  slots_ = std::move(more);
  return 1;
}

std::uint32_t DatasetAggregatorGroupBy::hash_of(unsigned record) const {
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ dim_count_;
  for (unsigned i = 0; i < dim_count_; ++i) {
    const void* v = storage_->column(static_cast<int>(i))->at(record);
    const Key& k = keys_[i];
    switch (k.kind) {
      case Kind::word:
        h = mix(h, load_word(v, k.size));
        break;
      case Kind::pooled:
        h = mix(h, load_word(v, sizeof(const char*)));
        break;
      case Kind::f32:
        h = mix(h, float_bits<float>(v));
        break;
      case Kind::f64:
        h = mix(h, float_bits<double>(v));
        break;
      case Kind::text:
        // Bytes after the NUL are left out, as in same().
        h = mix(h, pvarn::elf_hash(v, strnlen(static_cast<const char*>(v), k.size)));
        break;
      case Kind::bytes:
        h = mix(h, pvarn::elf_hash(v, k.size));
        break;
    }
  }
  h *= 0xC4CEB9FE1A85EC53u;
  // Indexes use the low bits of the result and settle() partitions by the high bits, so both ends
  // need mixing.
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}

bool DatasetAggregatorGroupBy::same(unsigned x, unsigned y) const {
  for (unsigned i = dim_count_; i-- > 0;) {
    const DatasetImpl::Column* c = storage_->column(static_cast<int>(i));
    const void* a = c->at(x);
    const void* b = c->at(y);
    const Key& k = keys_[i];
    bool same = false;
    switch (k.kind) {
      case Kind::word:
      case Kind::pooled:
      case Kind::bytes:
        same = std::memcmp(a, b, k.size) == 0;
        break;
      case Kind::f32:
        same = float_equal<float>(a, b);
        break;
      case Kind::f64:
        same = float_equal<double>(a, b);
        break;
      case Kind::text: {
        const std::size_t na = strnlen(static_cast<const char*>(a), k.size);
        same = na == strnlen(static_cast<const char*>(b), k.size) && std::memcmp(a, b, na) == 0;
        break;
      }
    }
    if (!same) return false;
  }
  return true;
}

void DatasetAggregatorGroupBy::fold_partition(
    std::uint64_t* entries, std::size_t n, work_array<Slot>& index, std::uint64_t* folded,
    std::vector<std::pair<unsigned, const std::uint64_t*>>& grown) const {
  // A group: {first record, count, grown flag in the top bit} and its facts.
  constexpr std::uint64_t kGrown = std::uint64_t{1} << 63;
  const std::size_t width = 1 + fact_count_;
  // Sized for every entry a group of its own, up to a size that stays in
  // the cache; doubled when three quarters full.
  std::size_t size = 16;
  while (size < 2 * n && size < 8192) size *= 2;
  if (index.size() < size) index = work_array<Slot>(size);
  // The index is reused between partitions and may be larger than needed; just its first `size`
  // slots are cleared and probed.
  std::fill_n(index.begin(), size, Slot{0, 0});
  std::size_t mask = size - 1;
  std::size_t groups = 0;
  for (std::size_t e = 0; e < n; ++e) {
    if (groups * 4 >= size * 3) {
      work_array<Slot> more(2 * size);
      std::fill(more.begin(), more.end(), Slot{0, 0});
      const std::size_t more_mask = more.size() - 1;
      for (std::size_t s = 0; s < size; ++s) {
        if (!index[s].group) continue;
        std::size_t i = index[s].hash & more_mask;
        while (more[i].group) i = (i + 1) & more_mask;
        more[i] = index[s];
      }
      index = std::move(more);
      size *= 2;
      mask = size - 1;
    }
    const std::uint64_t* entry = entries + e * width;
    const auto hash = static_cast<std::uint32_t>(entry[0]);
    const auto record = static_cast<unsigned>(entry[0] >> 32);
    std::size_t i = hash & mask;
    for (; index[i].group; i = (i + 1) & mask) {
      if (index[i].hash != hash) continue;
      std::uint64_t* group = entries + (index[i].group - 1) * width;
      if (!same(static_cast<unsigned>(group[0]), record)) continue;
      // Adds 1 to the count above the record number. One is enough: earlier settled records differ
      // from each other and come first, so a folded record is a newer one standing for itself
      // alone. The flag is needed because a settled group may start with a count above 1 without
      // growing.
      group[0] = (group[0] + (std::uint64_t{1} << 32)) | kGrown;
      for (unsigned j = 0; j < fact_count_; ++j) {
        // Entries hold facts as the bits of doubles, so they are copied out, combined and copied
        // back.
        double target = load(&group[1 + j]);
        combine_[j](&target, load(&entry[1 + j]));
        std::memcpy(&group[1 + j], &target, sizeof target);
      }
      folded[record / 64] |= std::uint64_t{1} << (record % 64);
      break;
    }
    // An occupied slot here means the probe stopped at a match and the record was folded.
    if (index[i].group) continue;
    // A new group over an entry already read (groups <= e).
    const std::uint64_t count = record < groups_ ? counts_[record] : 1;
    std::uint64_t* group = entries + groups * width;
    // While nothing has been folded, group and entry are the same words; hash and record were
    // therefore copied out before group[0] is rewritten.
    std::memmove(group + 1, entry + 1, fact_count_ * sizeof *entry);
    group[0] = record | count << 32;
    index[i] = {hash, static_cast<std::uint32_t>(++groups)};
  }
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint64_t* group = entries + g * width;
    if (!(group[0] & kGrown)) continue;
    group[0] &= ~kGrown;
    // Points into the entries, which must stay untouched until settle() has written the group
    // back.
    grown.emplace_back(static_cast<unsigned>(group[0]), group);
  }
}

unsigned DatasetAggregatorGroupBy::settle(unsigned n) {
  // Nothing new since the last settling. This also holds while slots_ is in use, so the
  // renumbering below never leaves that index stale.
  if (n == groups_) return n;
  // Partitions of about kPartitionRecords records each.
  constexpr std::size_t kPartitionRecords = 2048;
  // For n = 100000, 5 bits leave 3125 records and 6 leave 1562, so 64 partitions are used; 12 bits
  // is the limit.
  unsigned bits = 0;
  while (bits < 12 && (n >> bits) > kPartitionRecords) ++bits;
  const std::size_t partitions = std::size_t{1} << bits;
  const auto partition_of = [bits](std::uint32_t hash) {
    // Without partition bits the shift would be by 32, which is undefined for a 32-bit value.
    return bits ? std::size_t{hash >> (32 - bits)} : 0;
  };
  work_array<std::uint32_t> hashes(n);
  std::vector<std::size_t> start(partitions + 1, 0);
  for (unsigned r = 0; r < n; ++r) {
    hashes[r] = hash_of(r);
    // Counted one place up, so that the running sum turns sizes 3, 0, 2 into starts 0, 3, 3, 5.
    ++start[partition_of(hashes[r]) + 1];
  }
  for (std::size_t k = 0; k < partitions; ++k) start[k + 1] += start[k];

  // The entries, partition by partition in record order.
  const std::size_t width = 1 + fact_count_;
  work_array<std::uint64_t> entries(std::size_t{n} * width);
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  std::vector<const DatasetImpl::Column*> facts(fact_count_);
  for (unsigned j = 0; j < fact_count_; ++j)
    facts[j] = storage_->column(static_cast<int>(dim_count_ + j));
  // Equal records have equal hashes and so share a partition, where ascending r keeps them in
  // record order.
  for (unsigned r = 0; r < n; ++r) {
    std::uint64_t* entry = entries.begin() + next[partition_of(hashes[r])]++ * width;
    entry[0] = hashes[r] | std::uint64_t{r} << 32;
    for (unsigned j = 0; j < fact_count_; ++j) std::memcpy(&entry[1 + j], facts[j]->at(r), 8);
  }

  work_array<std::uint64_t> folded((n + 63) / 64);
  std::fill(folded.begin(), folded.end(), 0);
  std::vector<std::pair<unsigned, const std::uint64_t*>> grown;
  work_array<Slot> index;
  for (std::size_t k = 0; k < partitions; ++k)
    fold_partition(entries.begin() + start[k] * width, start[k + 1] - start[k], index,
                   folded.begin(), grown);
  // Partitions were folded in hash order, but the last pass needs the groups by first record.
  std::sort(grown.begin(), grown.end());

  // In record order, each run of records left moves down to the next free
  // slots, and each group that grew takes its combined facts and count.
  work_array<unsigned> counts(n);
  auto next_grown = grown.begin();
  unsigned kept = 0;
  // If records 2 and 3 of 6 were folded, the runs are 0 to 1 and 4 to 5; the second moves to slots
  // 2 and 3, and kept ends at 4.
  for (unsigned r = next_with(folded.begin(), 0, n, false); r < n;) {
    const unsigned end = next_with(folded.begin(), r, n, true);
    const unsigned run = end - r;
    if (kept != r) {
      for (unsigned i = 0; i < dim_count_ + fact_count_; ++i)
        move_down(storage_->column(static_cast<int>(i))->pages, kept, r, run);
    }
    // Settled records are never folded, so the first run covers them all: with groups_ = 10 and a
    // first run of 14, ten counts are copied and four set to 1.
    const unsigned settled = r < groups_ ? std::min(run, static_cast<unsigned>(groups_ - r)) : 0;
    std::copy_n(counts_.begin() + r, settled, counts.begin() + kept);
    std::fill_n(counts.begin() + kept + settled, run - settled, 1u);
    for (; next_grown != grown.end() && next_grown->first < end; ++next_grown) {
      // With r = 20, kept = 15 and first record 23 the slot is 18. The facts are written after the
      // move, which would otherwise overwrite them.
      const unsigned slot = kept + (next_grown->first - r);
      const std::uint64_t* group = next_grown->second;
      for (unsigned j = 0; j < fact_count_; ++j) std::memcpy(facts[j]->at(slot), &group[1 + j], 8);
      counts[slot] = static_cast<unsigned>(group[0] >> 32);
    }
    kept += run;
    r = next_with(folded.begin(), end, n, false);
  }
  counts_ = std::move(counts);
  groups_ = kept;
  return kept;
}

int* DatasetAggregatorGroupBy::take_counts() {
  // Equal totals mean nothing was folded. groups_ must cover all stored records here, so settling
  // has to come first.
  if (static_cast<std::size_t>(storage_->inserted_count()) == groups_) return nullptr;
  int* counts = new int[groups_];
  for (std::size_t g = 0; g < groups_; ++g) counts[g] = static_cast<int>(counts_[g]);
  return counts;
}

}  // namespace KVOLAP
