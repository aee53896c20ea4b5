// The facts one slice serves.
//
// A FactSet counts, for every fact of its registry, how many directly used
// facts need it (the fact itself when used directly, and every fact its value
// is computed from), and for every cache line how many needed facts live in
// it. Its clients (the slice and its permutations) hear, in attach order and
// once per change, which facts became needed or stopped being needed. It is
// counted: clients hold it; it holds its registry and lists itself there.
// Single-threaded; notifications run inside use_fact and set_factset.
#pragma once

#include <cstdint>

#include "engine/facts/facts_registry.h"
#include "support/pvarn/dlist.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

// Throws olap_error<std::out_of_range> 0x40004 "There is no fact number '%d' in the factset".
[[noreturn]] void throw_fact_not_in_factset(int n);

class FactSet : public PTRefCountImp<PInterlockedCounter> {
 public:
  // Walks the fact numbers whose entry in a table of kMaxRegistryFacts counters is not 0.
  class iterator {
   public:
    iterator(const std::int16_t* table, int index) : table_(table), index_(index) {}
    int operator*() const { return index_; }
    iterator& operator++() {
      next();
      return *this;
    }
    // Moves to the next non-zero entry, or to kMaxRegistryFacts.
    void next();
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.table_ == b.table_ && a.index_ == b.index_;
    }

   private:
    const std::int16_t* table_;
    int index_;
  };

  // A listener to one fact set.
  class Client {
   public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    virtual ~Client() = default;

    // The facts in [first, last) became needed (added) or stopped being needed.
    virtual void facts_changed(bool added, iterator first, iterator last) = 0;

    // Attaches to `set` (and hears every fact it needs now, as added); null
    // detaches; the current set changes nothing.
    void set_factset(PTDirectSmartPtr<FactSet> set);
    const PTDirectSmartPtr<FactSet>& factset() const { return factset_; }

   private:
    friend class FactSet;
    incdlist_node link_;
    PTDirectSmartPtr<FactSet> factset_;
    int seen_version_ = 0;
  };

  // Throws std::runtime_error for a null registry.
  explicit FactSet(PTDirectSmartPtr<FactsRegistry> registry);
  FactSet(const FactSet&) = delete;
  FactSet& operator=(const FactSet&) = delete;
  ~FactSet() override;

  // Selects or deselects the fact directly; false when it already was (or
  // was not) directly used. Throws 0x40004 for a fact the registry does not have.
  bool use_fact(unsigned n, bool used);
  // The deepest detail depth of the needed facts (capped once it reaches 127);
  // -1 with none.
  int detail_depth();

  bool contains(unsigned n) const { return n < kMaxRegistryFacts && counters_[n] != 0; }
  // Positive: used directly; negative: needed only as a source; magnitude:
  // the number of directly used facts that need it.
  int use_count(int n) const { return n >= 0 && n < kMaxRegistryFacts ? counters_[n] : 0; }
  int needed_count() const { return needed_; }
  int line_count(int line) const { return lines_[line]; }
  int version() const { return version_; }
  const PTDirectSmartPtr<FactsRegistry>& registry() const { return registry_; }
  iterator begin() const;
  iterator end() const { return {counters_, kMaxRegistryFacts}; }

  // Makes this the client's fact set, appends the client to the list and
  // tells it every fact needed now. REQUIRES: the client is not attached here.
  void attach_client(Client& client);

 private:
  void notify(bool added, const std::int16_t* changed);

  PTDirectSmartPtr<FactsRegistry> registry_;
  incdlist<Client, &Client::link_> clients_;
  std::int16_t counters_[kMaxRegistryFacts] = {};
  int needed_ = 0;
  std::uint8_t lines_[256] = {};
  int detail_depth_ = -1;
  int version_ = 0;
};

using FactSetClient = FactSet::Client;

}  // namespace KVOLAP
