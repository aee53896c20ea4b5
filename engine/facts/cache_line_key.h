// The key under which a fact's computed values are cached.
//
// Facts whose keys are equal share one cache line (one column of values per
// level) and one key object. A key is counted: the facts of its line hold it.
// A key entered into a registry's table records that registry, and when its
// last holder lets go it hands its line back (FactsRegistry::release_cache_line);
// a key that records no registry is simply freed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/facts/algorithm.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class FactsRegistry;

class CacheLineKey : public PTRefCountImp<PInterlockedCounter> {
 public:
  CacheLineKey(int source, int flags, std::int8_t kind, PAlgorithm algorithm = nullptr,
               std::string text = std::string())
      : source(source),
        flags(flags),
        algorithm(std::move(algorithm)),
        kind(kind),
        text(std::move(text)) {}
  CacheLineKey(const CacheLineKey&) = delete;
  CacheLineKey& operator=(const CacheLineKey&) = delete;
  ~CacheLineKey() override;

  // Hash and equality by which a registry shares lines.
  std::uint32_t hash() const;
  bool same_line(const CacheLineKey& other) const;

  FactsRegistry* registry = nullptr;  // not counted; set once entered in its table
  int source;                         // source fact or cube fact column, or -1
  int flags;
  PAlgorithm algorithm;  // of a calculated fact, else null
  std::int8_t kind;
  std::string text;  // may hold zero characters
};

using PCacheLineKey = PTDirectSmartPtr<CacheLineKey>;

}  // namespace KVOLAP
