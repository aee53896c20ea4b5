/*
 * Hashes and compares cache keys so that facts with equal keys can find one line, and returns the
 * line to its registry when the key dies. Fields added to same_line may be left out of hash, but
 * not the reverse.
 */
#include "engine/facts/cache_line_key.h"

#include "engine/facts/facts_registry.h"
#include "support/pvarn/elf_hash.h"

namespace KVOLAP {

CacheLineKey::~CacheLineKey() {
  if (registry) registry->release_cache_line(this);
}

std::uint32_t CacheLineKey::hash() const {
  std::uint32_t h = 0x345678;
  std::uint32_t k = 0;
  const auto mix = [&](std::uint32_t part) {
    h = (h * 1000003u) ^ part;
    ++k;
  };
  mix(static_cast<std::uint32_t>(source));
  mix(static_cast<std::uint32_t>(flags));
  if (algorithm) mix(static_cast<std::uint32_t>(algorithm->hash()));
  mix(static_cast<std::uint32_t>(static_cast<std::int32_t>(kind)));
  // Texts differing after a zero character hash alike; same_line compares them whole and keeps
  // them apart.
  mix(pvarn::elf_hash(text.c_str()));  // up to the first zero character
  return h ^ k;
}

bool CacheLineKey::same_line(const CacheLineKey& other) const {
  if (this == &other) return true;
  if (source != other.source || flags != other.flags || kind != other.kind || text != other.text)
    return false;
  // Covers both a shared algorithm object and two keys without one.
  if (algorithm.get() == other.algorithm.get()) return true;
  return algorithm && other.algorithm && algorithm->equals(*other.algorithm);
}

}  // namespace KVOLAP
