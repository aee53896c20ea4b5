// The fact value caches of one grouping level (Dimension::FactData).
//
// One cache entry per fact cache line, either in a vector that every copy of
// the level's fact data shares (values that do not depend on the level's
// dimension, or the cube's own fact column) or in a vector of this fact data
// alone. The index vector mirrors the entries' state for fast reads and owns
// nothing. A cell that holds the not-computed value is computed on first read
// by the fact's owner. Used by one thread at a time; the fact data itself is
// counted and shared between permutations until one of them detaches it.
#pragma once

#include <cstddef>
#include <vector>

#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class LevelFactData : public PTRefCountImp<PInterlockedCounter> {
 public:
  // Entry flags.
  enum : unsigned {
    kSetUp = 1,
    kLazy = 2,    // the values column is made on first access
    kShared = 4,  // the entry lives in the shared vector
    kOwnsValues = 8,
    kOwnsRanks = 16,
  };

  // One cache entry. Moving hands over the columns, so a column is never
  // owned twice; the source keeps its flags.
  struct factcache_t {
    factcache_t() = default;
    factcache_t(factcache_t&& other) noexcept { take(other); }
    factcache_t& operator=(factcache_t&& other) noexcept {
      if (this != &other) {
        reset();
        take(other);
      }
      return *this;
    }
    ~factcache_t() { reset(); }

    // Frees the owned columns and forgets the pointers; the flags stay.
    void reset();

    double* values = nullptr;
    double* fill = nullptr;  // first cell still not computed, kept by the formula engine
    int* ranks = nullptr;
    unsigned flags = 0;

   private:
    void take(factcache_t& other);
  };
  using cache_vector = std::vector<factcache_t>;

  explicit LevelFactData(int groups);
  // Shares the shared vector; local entries and the index start empty.
  LevelFactData(const LevelFactData& other);
  LevelFactData& operator=(const LevelFactData&) = delete;
  ~LevelFactData() override;

  // Sets up cache line k; an entry already set up the same way keeps its
  // cells. Answers the index length.
  std::size_t setup_cache(unsigned k, double* external, bool shared, bool lazy);
  // The values column of line k, made (every cell not computed) when missing.
  // REQUIRES: line k set up.
  double* values(unsigned k) {
    double* column = entry(k).values;
    return column ? column : make_values(k);
  }
  // The ranks column of line k, made when missing: 0 for a single group,
  // else -1 (not ranked yet). REQUIRES: line k set up.
  int* ranks(unsigned k);
  // Blanks line k here and, for a shared entry, for every copy.
  void clear_cache(unsigned k);
  void clear_all();

  bool is_set_up(unsigned k) const { return k < index.size() && (index[k].flags & kSetUp); }
  // The entry of line k itself (the index only mirrors it). REQUIRES: line k set up.
  factcache_t& entry(unsigned k) { return (index[k].flags & kShared) ? (*shared)[k] : local[k]; }

  int group_count;
  PTIndirectSmartPtr<cache_vector> shared;
  cache_vector local;
  cache_vector index;
  bool single_records = false;  // every group is one cube record

 private:
  // values() for a line without its column yet.
  double* make_values(unsigned k);
};

}  // namespace KVOLAP
