/*
 * Holds the default answers of a fact and builds its two transitive sets on first read.
 * Dependencies are collected through sources and users through the registry's back links, each
 * step asking the neighbour for its own set, so the recursion ends only if the graph has no cycle.
 */
#include "engine/facts/fact_descriptor.h"

#include "engine/facts/facts_registry.h"

namespace KVOLAP {

FactDescriptor::FactDescriptor(FactsRegistry* registry, int number, int source, std::uint32_t flags,
                               std::uint8_t kind_code)
    : flags_(flags), registry_(registry), number_(number), source_(source), kind_code_(kind_code) {}

simple_slice<const int> FactDescriptor::sources() const {
  // The slice points at the member itself and is valid no longer than the descriptor.
  return {&source_, 1};
}

int FactDescriptor::detail_depth() const {
  return 0;
}

std::uint8_t FactDescriptor::aggregator(int) const {
  return aggregator_id_;
}

PCacheLineKey FactDescriptor::cache_key() const {
  return new CacheLineKey(source_, static_cast<int>(flags_), static_cast<std::int8_t>(kind_code_));
}

const pvarn::bitarray& FactDescriptor::depends_on() {
  // Size 0 means not computed; a computed set has full size even when no bit is set.
  if (depends_on_.size() == 0) compute_dependencies();
  return depends_on_;
}

const pvarn::bitarray& FactDescriptor::used_by() {
  if (used_by_.size() == 0) compute_users();
  return used_by_;
}

void FactDescriptor::compute_dependencies() {
  pvarn::bitarray set(kMaxRegistryFacts);
  set.set(static_cast<std::size_t>(number_));
  for (int s : sources()) set |= registry_->fact(s)->depends_on();
  depends_on_ = set;
}

void FactDescriptor::compute_users() {
  pvarn::bitarray set(kMaxRegistryFacts);
  for (int u : users_) {
    FactDescriptor* user = registry_->fact(u);
    // The user's own set leaves the user out, so its bit is added separately.
    set.set(static_cast<std::size_t>(u));
    set |= user->used_by();
  }
  used_by_ = set;
}

}  // namespace KVOLAP
