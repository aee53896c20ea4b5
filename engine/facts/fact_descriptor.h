// A fact of a cube's registry: what it is computed from, how deep below a
// point it reads, how it aggregates along each dimension, and the key under
// which its values are cached.
//
// Descriptors are counted and created only by their FactsRegistry, whose slot
// holds one reference; the registry numbers them, links them to their sources
// and keeps their dependency sets, cache lines and error flags right. The
// dependency sets are caches: empty until first read, emptied by the registry
// whenever the graph may have changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/facts/cache_line_key.h"
#include "engine/data/simple_vector.h"
#include "support/pvarn/bitarray.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class DPoint;
class FactsRegistry;

// Fact flag bits.
enum fact_flags : std::uint32_t {
  kFactCached = 0x001,           // values kept in the cache line, computed once per cell
  kFactDescending = 0x002,       // a rank fact ranks from the largest value
  kFactCountLevel = 0x00C,       // field: 0 leaves, 4 children, 8 key groups, 12 cube records
  kFactGroupBound = 0x100,       // cached at the group's own index, never a cube record
  kFactArrangementFree = 0x200,  // does not depend on the arrangement of the axes
  kFactError = 0x400,            // cannot be evaluated: a fact it depends on was removed
};

enum count_level : std::uint32_t {
  kCountLeaves = 0,
  kCountChildren = 4,
  kCountKeyGroups = 8,
  kCountRecords = 12,
};

constexpr int kMaxRegistryFacts = 255;
// Detail depth of a fact that reads down to the bottom of any permutation.
constexpr int kFullDetailDepth = 127;

class FactDescriptor : public PTRefCountImp<PInterlockedCounter> {
 public:
  FactDescriptor(const FactDescriptor&) = delete;
  FactDescriptor& operator=(const FactDescriptor&) = delete;

  // The fact numbers this fact is computed from (default: its source).
  virtual simple_slice<const int> sources() const;
  // How many levels below a point the fact reads (default 0).
  virtual int detail_depth() const;
  // The aggregator id used along the dimension (default: the aggregator id field).
  virtual std::uint8_t aggregator(int dimension) const;
  // A new key of this fact's cache line (default {source, flags, kind}).
  virtual PCacheLineKey cache_key() const;

  // The value at the point, through the level's cache when the fact is cached
  // (computed on first read of a cell); the not-available error value for a
  // fact with the error flag. The point's permutation must have the fact's
  // cache line set up.
  double value(const DPoint& point);
  // The value at the point, computed without the point's own cache cell.
  virtual double compute(const DPoint& point) = 0;
  // The number of levels between the point and the groups its count level
  // reaches (negative below them).
  int count_depth(const DPoint& point) const;

  // This fact and every fact it is computed from, directly or not.
  const pvarn::bitarray& depends_on();
  // Every fact computed from this one, directly or not (not the fact itself).
  const pvarn::bitarray& used_by();

  std::uint32_t flags() const { return flags_; }
  int cache_line() const { return cache_line_; }  // -1: none
  FactsRegistry* registry() const { return registry_; }
  const PCacheLineKey& key() const { return key_; }
  int number() const { return number_; }
  int source() const { return source_; }
  // Facts listing this one among their sources, once per listing, in registration order.
  const std::vector<int>& users() const { return users_; }
  const PAlgorithm& algorithm() const { return algorithm_; }
  std::uint8_t aggregator_id() const { return aggregator_id_; }
  std::uint8_t kind_code() const { return kind_code_; }
  bool has_error() const { return (flags_ & kFactError) != 0; }

 protected:
  FactDescriptor(FactsRegistry* registry, int number, int source, std::uint32_t flags,
                 std::uint8_t kind_code);

  std::uint32_t flags_;
  int cache_line_ = -1;
  FactsRegistry* registry_;  // not counted
  PCacheLineKey key_;
  int number_;
  int source_;
  std::vector<int> users_;
  pvarn::bitarray depends_on_;  // size 0: not computed
  pvarn::bitarray used_by_;     // size 0: not computed
  PAlgorithm algorithm_;
  std::uint8_t aggregator_id_ = 0;
  std::uint8_t kind_code_;

 private:
  friend class FactsRegistry;
  void compute_dependencies();
  void compute_users();
};

using PFactDescriptor = PTDirectSmartPtr<FactDescriptor>;

}  // namespace KVOLAP
