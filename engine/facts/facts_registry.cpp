/*
 * Creates, numbers, replaces and removes the facts of a cube while keeping their dependency graph
 * and cache lines in step. A creation call validates its input, picks a number with new_fact_id,
 * builds the descriptor and ends in register_fact, which assigns a line, fills the slot and enters
 * the fact in its sources' user lists. Graph changes also empty the lazily built dependency sets,
 * which has to happen before error flags spread along them. Removal swaps a live fact for a
 * placeholder, and substitution builds on removal. Both bracket the swap with ResetFactsets.
 */
#include "engine/facts/facts_registry.h"

#include <algorithm>
#include <stdexcept>

#include "engine/facts/calculated_fact.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/info_fact.h"
#include "engine/facts/modified_fact.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"
#include "support/pvarn/topological_sorter.h"
#include "support/verify.h"

namespace KVOLAP {

void throw_no_such_fact(int n) {
  throw olap_error<std::out_of_range>(0x40004, pvarn::strprintf("The fact '%d' does not exist", n));
}

// While open, the fact and every fact computed from it are withdrawn from
// every fact set that uses them directly; closing uses them again, in reverse
// order. Clients so see the facts go and come back, and rebuild what they
// hold for them.
class FactsRegistry::ResetFactsets {
 public:
  // No fact: nothing is withdrawn.
  ResetFactsets(FactsRegistry& registry, FactDescriptor* fact) {
    if (!fact) return;
    const int number = fact->number();
    const pvarn::bitarray users = fact->used_by();
    for (FactSet* set : registry.factsets_)
      for (int i = 0; i < registry.slot_count(); ++i)
        if ((i == number || users.test(static_cast<std::size_t>(i))) &&
            set->use_fact(static_cast<unsigned>(i), false))
          withdrawn_.push_back({set, i});
  }
  ResetFactsets(const ResetFactsets&) = delete;
  ResetFactsets& operator=(const ResetFactsets&) = delete;

  // Has to be called once the slots hold their final descriptors: the pairs keep fact numbers, not
  // pointers, so each set takes up whatever now stands in the slot. Clearing the list makes a
  // second call do nothing.
  void close() {
    for (auto it = withdrawn_.rbegin(); it != withdrawn_.rend(); ++it)
      it->first->use_fact(static_cast<unsigned>(it->second), true);
    withdrawn_.clear();
  }

 private:
  std::vector<std::pair<FactSet*, int>> withdrawn_;
};

FactsRegistry::FactsRegistry(PTDirectSmartPtr<HyperCube> cube)
    : cube_(std::move(cube)), free_lines_(kMaxRegistryFacts, true) {}

FactsRegistry::~FactsRegistry() {
  // Keys may outlive the registry in descriptors held elsewhere: they forget it.
  for (auto& entry : lines_) entry.first->registry = nullptr;
  // The entered keys no longer point back here, so those that die with the slots below do not call
  // release_cache_line on a registry being torn down.
  lines_.reset();
  factsets_.clear();
  slots_.clear();
}

FactDescriptor* FactsRegistry::existing(unsigned n) const {
  if (!exists(n)) throw_no_such_fact(static_cast<int>(n));
  return slots_[n].get();
}

// Only looks a number up; the slot is taken in register_fact, so a constructor that throws in
// between leaves nothing to undo. With slots 0, 1 and 3 occupied the answer is 2.
int FactsRegistry::new_fact_id() const {
  if (fact_count_ >= kMaxRegistryFacts)
    throw limits_error(
        0x1000001, pvarn::strprintf("The OLAP engine doesn't support more than %d facts per cube",
                                    kMaxRegistryFacts));
  for (int i = 0; i < slot_count(); ++i)
    if (!slots_[i]) return i;
  return slot_count();
}

FactDescriptor* FactsRegistry::register_fact(FactDescriptor* created) {
  PFactDescriptor fact(created);
  const int n = fact->number();
  assign_cache_line(*fact);
  if (n == slot_count())
    slots_.push_back(fact);
  else
    slots_[n] = fact;
  ++fact_count_;
  reset_dependency_sets();
  for (int s : fact->sources()) {
    FactDescriptor* source = slots_[s].get();
    source->users_.push_back(n);
    fact->flags_ |= source->flags_ & kFactError;
  }
  return created;
}

void FactsRegistry::assign_cache_line(FactDescriptor& fact) {
  PCacheLineKey key = fact.cache_key();
  // The live facts hold fewer distinct keys than there are slots, the new one included.
  const std::size_t slots = static_cast<std::size_t>(std::max(slot_count(), fact.number() + 1));
  const std::size_t line = free_lines_.find_first(0, slots);
  verify(line < slots);
  // The line found is only a candidate: when an equal key is already entered, that key's line is
  // used, the candidate's bit stays set and the fact holds the entered key in place of its own.
  const auto [entry, inserted] = lines_.insert(key.get(), static_cast<int>(line));
  if (inserted) {
    key->registry = this;
    free_lines_.set(line, false);
  }
  fact.cache_line_ = entry->second;
  fact.key_ = entry->first;
}

void FactsRegistry::release_cache_line(CacheLineKey* key) {
  if (lines_.size() == 0) return;
  const auto entry = lines_.find(key);
  // The lookup goes by equality, so a key equal to the entered one would find its entry too; the
  // pointer test keeps such a duplicate from freeing a line still in use.
  if (entry == lines_.end() || entry->first != key) return;
  const int line = entry->second;
  lines_.erase(key);
  free_lines_.set(static_cast<std::size_t>(line), true);
}

FactDescriptor* FactsRegistry::add_basic_fact(unsigned column, std::uint8_t aggregator_id,
                                              const dim_aggregator_t* per_dimension) {
  if (column >= cube_->fact_count()) throw_bad_fact_number(static_cast<int>(column));
  const int id = new_fact_id();
  return register_fact(
      new BasicFact(this, id, static_cast<int>(column), aggregator_id, per_dimension, true));
}

FactDescriptor* FactsRegistry::add_modified_fact(unsigned source, std::uint8_t code,
                                                 std::uint8_t flags) {
  FactDescriptor* src = code == kModCount ? nullptr : existing(source);
  const int id = new_fact_id();
  switch (code) {
    case kModCount:
      return register_fact(new CountFact(this, id, flags & kFactCountLevel));
    case kModNone:
      return register_fact(new RefFact(*src, id));
    case kModRank:
      return register_fact(
          new RankFact(this, id, static_cast<int>(source), (flags & kFactDescending) != 0));
    default:
      return register_fact(new ModifiedFact(id, *src, code, flags));
  }
}

FactDescriptor* FactsRegistry::add_calculated_fact(PAlgorithm algorithm,
                                                   const std::vector<int>& sources,
                                                   std::uint32_t flags) {
  // The cast turns a negative entry into a number past the slots, so placeholders are refused
  // here, unlike in new_calculated_fact.
  for (int s : sources)
    if (!exists(static_cast<unsigned>(s))) throw_no_such_fact(s);
  return new_calculated_fact(std::move(algorithm), sources, flags);
}

FactDescriptor* FactsRegistry::new_calculated_fact(PAlgorithm algorithm,
                                                   const std::vector<int>& sources,
                                                   std::uint32_t flags) {
  // Placeholders stand for no fact; a real source must still exist.
  for (int s : sources)
    if (s >= 0 && !exists(static_cast<unsigned>(s))) throw_no_such_fact(s);
  const int id = new_fact_id();
  return register_fact(new CalculatedFact(this, id, std::move(algorithm), sources, flags));
}

void FactsRegistry::retire_fact(FactDescriptor& fact) {
  const PFactDescriptor held(&fact);
  const int n = fact.number();
  ResetFactsets scope(*this, &fact);
  // When this fact was the key's last holder, the key calls release_cache_line and the line
  // becomes free; a line shared with an equal fact stays taken.
  fact.key_.reset();
  fact.cache_line_ = -1;
  for (int s : fact.sources()) {
    std::vector<int>& users = slots_[s]->users_;
    const auto it = std::find(users.begin(), users.end(), n);
    verify(it != users.end());
    users.erase(it);
  }
  slots_[n] = new DummyFact(fact);
  reset_dependency_sets();
  propagate_error(*slots_[n]);
  scope.close();
}

// Retires a live fact first, then frees the slot only if nothing refers to the number. If fact 5
// reads fact 2, removing 2 leaves a placeholder and answers false; once 5 is gone, and with no
// fact set using 2, a second call skips retiring and frees the slot.
bool FactsRegistry::remove_fact(unsigned n) {
  if (existing(n)->cache_line() >= 0) retire_fact(*slots_[n]);
  if (!slots_[n]->users().empty() || is_used_by_factset(static_cast<int>(n))) return false;
  slots_[n].reset();
  --fact_count_;
  reset_dependency_sets();
  return true;
}

FactDescriptor* FactsRegistry::substitute_fact(unsigned target, unsigned replacing) {
  FactDescriptor* fact = existing(replacing);
  if (target == replacing) return fact;
  if (target >= slots_.size()) throw_no_such_fact(static_cast<int>(target));
  const int t = static_cast<int>(target);
  const int s = static_cast<int>(replacing);
  if (is_used_by_factset(s) || !fact->users().empty())
    throw olap_error<std::domain_error>(
        0x2000F,
        pvarn::strprintf("Attempt to substitute fact '%d' with already used fact '%d'.", t, s));
  // Under the target's number the fact would become its own source: if fact 4 reads fact 2,
  // directly or through others, 4 cannot replace 2.
  if (fact->depends_on().test(target))
    throw olap_error<std::domain_error>(
        0x2000E,
        pvarn::strprintf("Attempt to create cyclic dependency substituting fact '%d' with '%d'.", t,
                         s));

  const PFactDescriptor held(fact);
  if (slots_[t] && !remove_fact(target)) {
    // The placeholder's users become the replacing fact's.
    fact->users_ = slots_[t]->users_;
    fact->used_by_ = slots_[t]->used_by();
  }
  for (int source : fact->sources()) {
    std::vector<int>& users = slots_[source]->users_;
    const auto it = std::find(users.begin(), users.end(), s);
    verify(it != users.end());
    *it = t;
  }
  fact->number_ = t;

  ResetFactsets scope(*this, slots_[t].get());
  // A placeholder still in the target slot means two occupied slots become one. Otherwise the
  // target was free, or remove_fact has already counted it out, and the move leaves the count
  // unchanged.
  if (slots_[t]) --fact_count_;
  slots_[t] = fact;
  slots_[s].reset();
  reset_dependency_sets();
  // Retiring the target flagged the facts computed from it. A replacement without error lets them
  // recover, as far as their other sources allow; one in error has to flag them itself.
  if (fact->has_error())
    propagate_error(*fact);
  else
    clear_error_flags();
  scope.close();
  return fact;
}

void FactsRegistry::propagate_error(FactDescriptor& fact) {
  const pvarn::bitarray& users = fact.used_by();
  for (int i = slot_count() - 1; i >= 0; --i)
    if (users.test(static_cast<std::size_t>(i))) slots_[i]->flags_ |= kFactError;
}

// Clears the error flag of every fact that has a cache line and no source in
// error, sources before users; facts on a cycle are left as they are.
void FactsRegistry::clear_error_flags() {
  pvarn::topological_sorter sorter;
  for (int u = 0; u < slot_count(); ++u) {
    if (!slots_[u]) continue;
    sorter.add(u, -1);
    for (int s : slots_[u]->sources()) sorter.add(u, s);
  }
  std::vector<int> order(sorter.vertex_count());
  int* const end = sorter.sort(order.data());
  // Sources come first, so one pass clears a whole chain: if 2 reads 1 and 3 reads 2, clearing 1
  // lets 2 pass the test, and then 3.
  for (const int* p = order.data(); p != end; ++p) {
    FactDescriptor* fact = slots_[*p].get();
    if (!fact || !fact->has_error() || fact->cache_line() < 0) continue;
    const auto sources = fact->sources();
    if (std::none_of(sources.begin(), sources.end(), [&](int s) { return slots_[s]->has_error(); }))
      fact->flags_ &= ~kFactError;
  }
}

void FactsRegistry::reset_dependency_sets() {
  // Sets are rebuilt lazily by their next reader.
  for (const PFactDescriptor& fact : slots_) {
    if (!fact) continue;
    fact->depends_on_ = pvarn::bitarray();
    fact->used_by_ = pvarn::bitarray();
  }
}

// A source reached by two paths counts twice. A fact of depth 1 over sources of depth 0 and 2
// gives 3. The limit is tested before each source is added, so the last one can carry the sum past
// it.
int FactsRegistry::detail_depth(int n) const {
  const FactDescriptor* fact = existing(static_cast<unsigned>(n));
  int d = fact->detail_depth();
  for (int s : fact->sources()) {
    if (d >= kFullDetailDepth) break;
    d += detail_depth(s);
  }
  return d;
}

bool FactsRegistry::is_used_by_factset(int n) const {
  return std::any_of(factsets_.begin(), factsets_.end(),
                     [n](const FactSet* set) { return set->use_count(n) != 0; });
}

// The pointer is not counted, so a set has to be removed before it is destroyed.
void FactsRegistry::add_factset(FactSet* set) {
  factsets_.push_back(set);
}

void FactsRegistry::remove_factset(FactSet* set) {
  const auto it = std::find(factsets_.begin(), factsets_.end(), set);
  if (it != factsets_.end()) factsets_.erase(it);
}

}  // namespace KVOLAP
