/*
 * Keeps a calculated fact's source list in two forms: the full list feeds the algorithm's
 * arguments and the cache key, the filtered one the dependencies.
 */
#include "engine/facts/calculated_fact.h"

#include <string>

namespace KVOLAP {

CalculatedFact::CalculatedFact(FactsRegistry* registry, int number, PAlgorithm algorithm,
                               const std::vector<int>& sources, std::uint32_t flags)
    : FactDescriptor(registry, number, -1, kFactGroupBound | (flags & kFactCached), 0),
      source_list_(sources) {
  algorithm_ = std::move(algorithm);
  for (int s : source_list_)
    if (s >= 0) real_sources_.push_back(s);
  // The context keeps raw pointers into the member list, so that list must not be resized
  // afterwards.
  context_.init(source_list_, number);
}

simple_slice<const int> CalculatedFact::sources() const {
  return {real_sources_.data(), real_sources_.size()};
}

PCacheLineKey CalculatedFact::cache_key() const {
  std::string text;
  // One byte per entry, in order: -1 becomes a zero character, 4 becomes 5.
  for (int e : source_list_) text += static_cast<char>(static_cast<unsigned>(e + 1) & 0xFF);
  return new CacheLineKey(-1, kFactGroupBound | kFactCached, 0, algorithm_, std::move(text));
}

}  // namespace KVOLAP
