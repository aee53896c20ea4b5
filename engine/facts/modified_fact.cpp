/*
 * Sets up the facts derived from one source fact and decides how they are keyed in the cache. A
 * statistic is keyed by source, masked flags and code, so statistics that agree in all three get
 * equal keys. A rank instead hands out its source's key, which puts its ranks beside the values
 * they order.
 */
#include "engine/facts/modified_fact.h"

#include "engine/facts/aggregator.h"
#include "engine/facts/basic_fact.h"
#include "engine/facts/facts_registry.h"

namespace KVOLAP {

ModifiedFact::ModifiedFact(int number, FactDescriptor& source, std::uint8_t code,
                           std::uint32_t flags)
    : FactDescriptor(source.registry(), number, source.number(),
                     kFactGroupBound | (flags & (kFactCached | kFactCountLevel)), code),
      modifier_(&find_fact_modifier(code)),
      sum_dims_(BasicFact::kSlots) {
  if (const auto* basic = dynamic_cast<const BasicFact*>(&source)) {
    // The shift by 3 keeps bit indices from going negative: dimension -3 lands in bit 0 and 126 in
    // bit 129.
    for (int d = BasicFact::kFirstDim; d < BasicFact::kFirstDim + BasicFact::kSlots; ++d)
      if (basic->aggregator_entry(d).id == kAggSum) sum_dims_.set(static_cast<std::size_t>(d + 3));
  }
  // Tests the flags already masked by the base constructor; a zero count level leaves the fact
  // without kFactArrangementFree.
  if (flags_ & kFactCountLevel) flags_ |= kFactArrangementFree;
}

int ModifiedFact::detail_depth() const {
  return (flags_ & kFactCountLevel) == kCountChildren ? 1 : kFullDetailDepth;
}

PCacheLineKey ModifiedFact::cache_key() const {
  return new CacheLineKey(source_, static_cast<int>(flags_ & (kFactCached | kFactCountLevel)),
                          static_cast<std::int8_t>(kind_code_));
}

RefFact::RefFact(FactDescriptor& source, int number)
    : FactDescriptor(source.registry(), number, source.number(),
                     kFactGroupBound | kFactArrangementFree, kModNone) {}

RankFact::RankFact(FactsRegistry* registry, int number, int source, bool descending)
    : FactDescriptor(registry, number, source, descending ? kFactDescending : 0u, kModRank) {}

PCacheLineKey RankFact::cache_key() const {
  // An error placeholder has no line to share.
  const PCacheLineKey& shared = registry_->fact(source_)->key();
  return shared ? shared : FactDescriptor::cache_key();
}

}  // namespace KVOLAP
