#include "engine/facts/basic_fact.h"

#include <stdexcept>

#include "engine/facts/facts_registry.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

namespace {

bool valid_dimension(int d) {
  return d >= BasicFact::kFirstDim && d < BasicFact::kFirstDim + BasicFact::kSlots;
}

}  // namespace

BasicFact::BasicFact(FactsRegistry* registry, int number, int column, std::uint8_t aggregator_id,
                     const dim_aggregator_t* per_dimension, bool cached)
    : FactDescriptor(registry, number, column, kFactArrangementFree | (cached ? kFactCached : 0u),
                     0) {
  aggregator_id_ = aggregator_id;
  const aggregator_type* fallback = &find_aggregator(aggregator_id);
  for (const aggregator_type*& slot : aggregators_) slot = fallback;
  for (const dim_aggregator_t* e = per_dimension; e && e->dimension >= 0; ++e)
    set_dimension_aggregator(e->dimension, e->aggregator);
  // The per-dimension list names cube dimensions only, so the record level
  // (tag -2) folds a key group's records with the default aggregator: the
  // minimum of a minimum fact is the smallest record, not the smallest sum.
}

void BasicFact::set_dimension_aggregator(int dimension, std::uint8_t id) {
  if (!valid_dimension(dimension))
    throw olap_error<std::out_of_range>(
        0x40005, "Invalid dimension number in the aggregator-per-dimension specification");
  aggregators_[dimension - kFirstDim] = &find_aggregator(id);
}

simple_slice<const int> BasicFact::sources() const {
  return {};
}

std::uint8_t BasicFact::aggregator(int dimension) const {
  if (!valid_dimension(dimension))
    throw olap_error<std::out_of_range>(
        0x40005, pvarn::strprintf("The number of dimension '%d' is out of range", dimension));
  return aggregator_entry(dimension).id;
}

PCacheLineKey BasicFact::cache_key() const {
  std::string text;
  const int dims = static_cast<int>(registry_->cube()->dim_count());
  for (int d = 0; d < dims; ++d) {
    text += static_cast<char>(d + 1);
    text += static_cast<char>('A' + aggregator_entry(d).id);
  }
  // The levels that add no chain dimension fold with the default aggregator:
  // where it does not sum, the key says so, so that such a fact never shares
  // the line of one that sums its records.
  if (const std::uint8_t id = aggregator_entry(-2).id; id != kAggSum) {
    text += '\x80';
    text += static_cast<char>('A' + id);
  }
  return new CacheLineKey(source_, kFactCached, 0, nullptr, std::move(text));
}

}  // namespace KVOLAP
