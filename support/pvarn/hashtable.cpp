#include "support/pvarn/hashtable.h"

#include <algorithm>
#include <array>

namespace pvarn {
namespace {

constexpr std::array<std::size_t, 31> kPrimes = {
    7u,        17u,        29u,        53u,        97u,        193u,       389u,       769u,
    1543u,     3079u,      6151u,      12289u,     24593u,     49157u,     98317u,     196613u,
    393241u,   786433u,    1572869u,   3145739u,   6291469u,   12582917u,  25165843u,  50331653u,
    100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};

}  // namespace

std::size_t hashtable_bucket_count(std::size_t hint) {
  // Only the first 30 primes are searched: every hint from the 30th on gets the last.
  const auto searched = kPrimes.end() - 1;
  const auto it = std::upper_bound(kPrimes.begin(), searched, hint);
  return it == searched ? kPrimes.back() : *it;
}

}  // namespace pvarn
