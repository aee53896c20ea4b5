// The facts of one cube.
//
// A FactsRegistry numbers its facts (0 to 254, lowest free number first),
// creates the descriptors of every kind, keeps the dependency graph between
// them, gives each fact a cache line (facts with equal keys share one), and
// removes or substitutes facts while fact sets keep working. It is counted:
// the cube component and every fact set over it hold it. Its slots own the
// descriptors; the fact sets register themselves and are not owned.
// Single-threaded.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/facts/basic_fact.h"
#include "engine/facts/cache_line_key.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "engine/grouping/hyper_cube.h"
#include "support/pvarn/bitarray.h"
#include "support/pvarn/hashtable.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class FactSet;

// Throws olap_error<std::out_of_range> 0x40004 "The fact '%d' does not exist".
[[noreturn]] void throw_no_such_fact(int n);

class FactsRegistry : public PTRefCountImp<PInterlockedCounter> {
 public:
  explicit FactsRegistry(PTDirectSmartPtr<HyperCube> cube);
  FactsRegistry(const FactsRegistry&) = delete;
  FactsRegistry& operator=(const FactsRegistry&) = delete;
  ~FactsRegistry() override;

  // Every creation returns the new descriptor, whose slot holds it. Each
  // throws limits_error 0x1000001 when 255 slots are occupied.

  // A cached basic fact over a fact column of the cube (0x40004 when the cube
  // has no such column).
  FactDescriptor* add_basic_fact(unsigned column, std::uint8_t aggregator_id,
                                 const dim_aggregator_t* per_dimension = nullptr);
  // Code 0 a reference, 1 a rank (descending with flag 0x002), 2 a count at the
  // flags' count level (the source is ignored), 3 to 12 a statistic. The source
  // must exist (0x40004); an unknown code throws 0x10002.
  FactDescriptor* add_modified_fact(unsigned source, std::uint8_t code, std::uint8_t flags);
  // Every source must exist (0x40004 for the first that does not).
  FactDescriptor* add_calculated_fact(PAlgorithm algorithm, const std::vector<int>& sources,
                                      std::uint32_t flags);
  // As add_calculated_fact without checking the sources; negative entries are
  // placeholders.
  FactDescriptor* new_calculated_fact(PAlgorithm algorithm, const std::vector<int>& sources,
                                      std::uint32_t flags);

  // Removes the fact (0x40004 when it does not exist). When other facts or a
  // fact set still need it, an error placeholder stays in its slot, the facts
  // computed from it become error facts, and the answer is false.
  bool remove_fact(unsigned n);
  // Moves the replacing fact's definition to the target's number, freeing the
  // replacing number. Throws 0x40004 for a replacing fact that does not exist
  // or a target past the slots, 0x2000F when the replacing fact is in use and
  // 0x2000E when it depends on the target.
  FactDescriptor* substitute_fact(unsigned target, unsigned replacing);

  // The fact's levels of detail, its sources' added (may end above 127).
  int detail_depth(int n) const;
  // Whether some fact set of the registry needs the fact.
  bool is_used_by_factset(int n) const;

  void add_factset(FactSet* set);
  void remove_factset(FactSet* set);
  // Called by a key this registry entered when its last holder lets it go.
  void release_cache_line(CacheLineKey* key);

  const PTDirectSmartPtr<HyperCube>& cube() const { return cube_; }
  int fact_count() const { return fact_count_; }
  int slot_count() const { return static_cast<int>(slots_.size()); }
  // The descriptor in the slot, or null when free. REQUIRES: n < slot_count().
  FactDescriptor* fact(int n) const { return slots_[n].get(); }
  bool exists(unsigned n) const { return n < slots_.size() && slots_[n]; }
  const std::vector<FactSet*>& factsets() const { return factsets_; }

 private:
  struct KeyHash {
    std::uint32_t operator()(const CacheLineKey* key) const { return key->hash(); }
  };
  struct KeyEq {
    bool operator()(const CacheLineKey* a, const CacheLineKey* b) const { return a->same_line(*b); }
  };
  class ResetFactsets;

  FactDescriptor* existing(unsigned n) const;
  int new_fact_id() const;
  FactDescriptor* register_fact(FactDescriptor* fact);
  void assign_cache_line(FactDescriptor& fact);
  void retire_fact(FactDescriptor& fact);
  void propagate_error(FactDescriptor& fact);
  void clear_error_flags();
  void reset_dependency_sets();

  PTDirectSmartPtr<HyperCube> cube_;
  int fact_count_ = 0;
  pvarn::hashtable<CacheLineKey*, int, KeyHash, KeyEq> lines_;
  pvarn::bitarray free_lines_;
  std::vector<PFactDescriptor> slots_;
  std::vector<FactSet*> factsets_;
};

}  // namespace KVOLAP
