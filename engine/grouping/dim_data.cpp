/*
 * Keeps a table of the numbers 0 .. count-1, so that value can return a pointer to the code
 * itself; a refill may invalidate pointers handed out earlier.
 */
#include "engine/grouping/dim_data.h"

namespace KVOLAP {

const void* PseudoDimData::value(unsigned code) const {
  const unsigned n = count();
  if (codes_.size() != n) {
    codes_.resize(n);
    fill_sequence({codes_.data(), codes_.size()}, 0);
  }
  return &codes_[code];
}

}  // namespace KVOLAP
