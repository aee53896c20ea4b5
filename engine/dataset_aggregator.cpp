#include "engine/dataset_aggregator.h"

#include "engine/dataset_impl.h"
#include "support/olap_exception.h"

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

}  // namespace

std::uint32_t DatasetAggregatorGroupBy::rec_hasher::operator()(unsigned record) const {
  const DatasetImpl::Column* c = storage->column(0);
  std::uint32_t h = c->comparator->hash(c->at(record)) ^ 0x9D059168u;
  for (unsigned i = 1; i < dims; ++i) {
    c = storage->column(static_cast<int>(i));
    h = c->comparator->hash(c->at(record)) ^ (h * 1000003u);
  }
  return h ^ dims;
}

bool DatasetAggregatorGroupBy::rec_comparator::operator()(unsigned a, unsigned b) const {
  for (unsigned i = dims; i-- > 0;) {
    const DatasetImpl::Column* c = storage->column(static_cast<int>(i));
    if (!c->comparator->equal(c->at(a), c->at(b))) return false;
  }
  return true;
}

DatasetAggregatorGroupBy::DatasetAggregatorGroupBy(DatasetImpl* storage,
                                                   const GroupAggregatorID* ids)
    : DatasetAggregator(storage),
      fact_count_(static_cast<unsigned>(storage->fact_count())),
      dim_count_(static_cast<unsigned>(storage->field_count() - storage->fact_count())),
      groups_(rec_hasher{storage, dim_count_}, rec_comparator{storage, dim_count_}) {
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
}

unsigned DatasetAggregatorGroupBy::insert() {
  const unsigned r = static_cast<unsigned>(storage_->stored_count());
  auto [entry, inserted] = groups_.insert(r, 1);
  if (inserted) return 1;
  const unsigned g = entry->first;
  for (unsigned j = fact_count_; j-- > 0;) {
    const DatasetImpl::Column* c = storage_->column(static_cast<int>(dim_count_ + j));
    combine_[j](static_cast<double*>(c->at(g)), load(c->current));
  }
  return ++entry->second;
}

int* DatasetAggregatorGroupBy::take_counts() {
  if (static_cast<std::size_t>(storage_->inserted_count()) == groups_.size()) return nullptr;
  int* counts = new int[groups_.size()];
  for (const auto& [g, c] : groups_) counts[g] = static_cast<int>(c);
  return counts;
}

}  // namespace KVOLAP
