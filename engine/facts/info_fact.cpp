/*
 * Builds facts that have no source fact, and the cache keys that tell them apart by count level
 * and kind code.
 */
#include "engine/facts/info_fact.h"

#include "engine/facts/fact_modifier.h"

namespace KVOLAP {

simple_slice<const int> InfoFact::sources() const {
  return {};
}

PCacheLineKey InfoFact::cache_key() const {
  return new CacheLineKey(-1, static_cast<int>(flags_ & kFactCountLevel),
                          static_cast<std::int8_t>(kind_code_));
}

// The mask drops every bit of level outside the count level, so stray bits cannot reach flags_.
CountFact::CountFact(FactsRegistry* registry, int number, std::uint32_t level)
    : InfoFact(registry, number, -1, kFactGroupBound | (level & kFactCountLevel), kModCount) {}

int CountFact::detail_depth() const {
  return (flags_ & kFactCountLevel) == kCountChildren ? 1 : kFullDetailDepth;
}

DummyFact::DummyFact(FactDescriptor& retired)
    : InfoFact(retired.registry(), retired.number(), -1, kFactGroupBound | kFactError, 0) {
  users_ = retired.users();
  used_by_ = retired.used_by();
}

}  // namespace KVOLAP
