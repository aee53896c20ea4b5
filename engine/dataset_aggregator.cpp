/*
 * Folds records with equal dimension values into one stored record while a data set is filled. The
 * constructor turns the column types and aggregator ids into tables that the later calls run
 * through without looking at types again. For each record, prepare() computes the hash and
 * insert() then searches the index with it, either combining the facts into an earlier record or
 * opening a new group. Groups are numbered as they are opened, and insert() uses that number as
 * the stored record number, so a record must arrive in the slot that follows the stored ones.
 * take_counts() finally reports the group sizes.
 */
#include "engine/dataset_aggregator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/dataset_impl.h"
#include "support/olap_exception.h"
#include "support/ovt/scalar_desc.h"
#include "support/pvarn/elf_hash.h"

namespace KVOLAP {
namespace {

void sum(double* t, double x) {
  *t = x + *t;
}
// With a NaN on either side the minimum keeps the stored value...
void minimum(double* t, double x) {
  if (*t > x) *t = x;
}
// ... and the maximum takes the new one.
void maximum(double* t, double x) {
  if (!(*t >= x)) *t = x;
}

double load(const void* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// `size` must not exceed 8; the bytes a shorter value leaves unwritten stay zero, so equal values
// give equal words.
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
  // -0.0 compares equal to 0, so this assignment replaces it with +0.0 and both zeros hash alike.
  if (v == 0) v = 0;
  if (std::isnan(v)) v = std::numeric_limits<T>::quiet_NaN();
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

// Must treat as equal just what float_bits() maps to the same bits, or equal values would land in
// different groups.
template <class T>
bool float_equal(const void* a, const void* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y || (std::isnan(x) && std::isnan(y));
}

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0xFF51AFD7ED558CCDu;
  // The multiplication carries only upwards; the shift brings the high bits down to the low ones,
  // which pick the slot.
  return h ^ (h >> 32);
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
        // A word must fit the 64 bits of load_word(), so wider values are hashed and compared as
        // byte arrays.
        keys_.push_back({size <= 8 ? Kind::word : Kind::bytes, size});
        break;
    }
  }
  slots_ = empty_slots(1024);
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
        // Hashing stops at the first NUL, as the comparison in same() does, so leftover bytes
        // behind it cannot split a group.
        h = mix(h, pvarn::elf_hash(v, strnlen(static_cast<const char*>(v), k.size)));
        break;
      case Kind::bytes:
        h = mix(h, pvarn::elf_hash(v, k.size));
        break;
    }
  }
  h *= 0xC4CEB9FE1A85EC53u;
  return static_cast<std::uint32_t>(h ^ (h >> 29));
}

// Without dimension columns this is true for any pair, so all records fold into the first.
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

std::uint32_t DatasetAggregatorGroupBy::prepare(unsigned record) const {
  const std::uint32_t hash = hash_of(record);
  // Only a hint. The token is the full hash, not a slot number, so it stays valid when the index
  // grows before insert() runs.
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  return hash;
}

unsigned DatasetAggregatorGroupBy::insert(unsigned record, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  // Ends at an empty slot, which exists because the index is never left more than three quarters
  // full.
  for (; slots_[i].record; i = (i + 1) & mask) {
    if (slots_[i].hash != hash || !same(slots_[i].record - 1, record)) continue;
    const unsigned g = slots_[i].record - 1;
    for (unsigned j = fact_count_; j-- > 0;) {
      // Fact columns follow the dimension columns, so fact j is column dim_count_ + j.
      const DatasetImpl::Column* c = storage_->column(static_cast<int>(dim_count_ + j));
      combine_[j](static_cast<double*>(c->at(g)), load(c->at(record)));
    }
    return ++counts_[g];
  }
  // Also true at the first insert, when both are 0; the array then gets 1024 entries, and doubles
  // once those are used.
  if (groups_ == counts_.size()) {
    work_array<unsigned> more(std::max<std::size_t>(1024, 2 * groups_));
    std::copy_n(counts_.begin(), groups_, more.begin());
    counts_ = std::move(more);
  }
  slots_[i] = {hash, record + 1};
  counts_[groups_++] = 1;
  // With 1024 slots, 768 groups still fit and the 769th doubles the index.
  if (groups_ * 4 > slots_.size() * 3) grow();
  return 1;
}

work_array<DatasetAggregatorGroupBy::Slot> DatasetAggregatorGroupBy::empty_slots(std::size_t n) {
  // Work memory comes uninitialised, so each slot must be marked empty before the first probe.
  work_array<Slot> slots(n);
  std::fill(slots.begin(), slots.end(), Slot{0, 0});
  return slots;
}

void DatasetAggregatorGroupBy::grow() {
  work_array<Slot> slots = empty_slots(slots_.size() * 2);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& s : slots_) {
    if (!s.record) continue;
    // The stored hash is masked anew: hash 1027 sits at slot 3 or later in probe order among 1024
    // slots, but starts at 1027 among 2048. Entries are distinct groups, so no values need
    // comparing.
    std::size_t i = s.hash & mask;
    while (slots[i].record) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_ = std::move(slots);
}

int* DatasetAggregatorGroupBy::take_counts() {
  // As many groups as inserted records means that nothing was folded.
  if (static_cast<std::size_t>(storage_->inserted_count()) == groups_) return nullptr;
  int* counts = new int[groups_];
  for (std::size_t g = 0; g < groups_; ++g) counts[g] = static_cast<int>(counts_[g]);
  return counts;
}

}  // namespace KVOLAP
