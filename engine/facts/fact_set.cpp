/*
 * Keeps signed use counts for the facts of a registry and tells clients when a fact starts or
 * stops being needed. use_fact updates the counters, the cache line counts and the version first
 * and notifies last, so a client that queries the set from its callback sees the new state.
 * Iterators read a counter table in place, either the set's own or the list of changes.
 */
#include "engine/facts/fact_set.h"

#include <algorithm>
#include <stdexcept>

#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

void throw_fact_not_in_factset(int n) {
  throw olap_error<std::out_of_range>(
      0x40004, pvarn::strprintf("There is no fact number '%d' in the factset", n));
}

void FactSet::iterator::next() {
  // Steps before it tests, so a walk has to start at index -1 to include fact 0.
  do ++index_;
  while (index_ < kMaxRegistryFacts && table_[index_] == 0);
}

FactSet::iterator FactSet::begin() const {
  iterator it(counters_, -1);
  it.next();
  return it;
}

FactSet::FactSet(PTDirectSmartPtr<FactsRegistry> registry) : registry_(std::move(registry)) {
  if (!registry_) throw std::runtime_error("NULL registry pointer in FactSet constructor");
  registry_->add_factset(this);
}

FactSet::~FactSet() {
  registry_->remove_factset(this);
}

bool FactSet::use_fact(unsigned n, bool used) {
  const bool direct = n < kMaxRegistryFacts && counters_[n] > 0;
  if (direct == used) return false;
  FactsRegistry& registry = *registry_;
  if (!registry.exists(n)) throw_no_such_fact(static_cast<int>(n));

  std::int16_t changed[kMaxRegistryFacts] = {};
  const pvarn::bitarray& needs = registry.fact(static_cast<int>(n))->depends_on();
  for (std::size_t i = needs.find_first(0, kMaxRegistryFacts); i < kMaxRegistryFacts;
       i = needs.find_first(i + 1, kMaxRegistryFacts)) {
    std::int16_t& counter = counters_[i];
    const int old = counter;
    // The magnitude grows on selecting and shrinks on deselecting, while the sign stays. For the
    // fact itself the sign then flips: a source of two others at -2 goes to -3 and is stored as 3
    // when selected; deselecting takes 3 to 2 and stores -2.
    int now = old + ((used && old > 0) || (!used && old <= 0) ? 1 : -1);
    if (i == n) now = -now;
    counter = static_cast<std::int16_t>(now);
    if ((old == 0) == (now == 0)) continue;
    needed_ += now == 0 ? -1 : 1;
    changed[i] = 1;
    const int line = registry.fact(static_cast<int>(i))->cache_line();
    if (line >= 0) lines_[line] = static_cast<std::uint8_t>(lines_[line] + (now == 0 ? -1 : 1));
  }
  // A fact that was needed before and still is changes no other fact's status, provided its
  // dependents' needs include its own sources; clients then hear nothing.
  if (!changed[n]) return true;
  ++version_;
  detail_depth_ = -1;
  notify(used, changed);
  return true;
}

void FactSet::notify(bool added, const std::int16_t* changed) {
  iterator first(changed, -1);
  first.next();
  const iterator last(changed, kMaxRegistryFacts);
  // Each pass tells the first client that has not heard of this version, so
  // clients that attach or leave during a notification are handled soundly.
  for (;;) {
    const auto waiting = std::find_if(clients_.begin(), clients_.end(),
                                      [&](const Client& c) { return c.seen_version_ < version_; });
    if (waiting == clients_.end()) return;
    // Marked before the call: otherwise the search would pick this client again, and after the
    // callback it may have left the list.
    waiting->seen_version_ = version_;
    waiting->facts_changed(added, first, last);
  }
}

int FactSet::detail_depth() {
  if (detail_depth_ >= 0) return detail_depth_;
  int depth = -1;
  for (iterator it = begin(); it != end() && depth < kFullDetailDepth; ++it)
    depth = std::max(depth, registry_->detail_depth(*it));
  if (depth >= 0) detail_depth_ = depth;
  return depth;
}

void FactSet::attach_client(Client& client) {
  client.factset_ = this;
  clients_.push_back(client);
  // A client attached while a notification runs gets the full current set below, and this keeps
  // the running loop from telling it the same change twice.
  client.seen_version_ = version_;
  client.facts_changed(true, begin(), end());
}

void FactSet::Client::set_factset(PTDirectSmartPtr<FactSet> set) {
  if (!set) {
    // Unlinked first, because dropping the reference may destroy the set that owns the list.
    link_.unlink();
    factset_.reset();
    seen_version_ = 0;
  } else if (set != factset_) {
    set->attach_client(*this);
  }
}

}  // namespace KVOLAP
