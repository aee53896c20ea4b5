/*
 * Compares and hashes algorithms by their dynamic type alone, and keeps the state of an
 * evaluation, including a path of groups by level that is filled on demand.
 */
#include "engine/algorithm.h"

#include <typeinfo>

#include "engine/dimension.h"
#include "engine/dpoint.h"
#include "engine/permutation.h"
#include "support/pvarn/elf_hash.h"

namespace KVOLAP {

int Algorithm::hash() const {
  return static_cast<int>(pvarn::elf_hash(typeid(*this).name()));
}

bool Algorithm::equals(const Algorithm& other) const {
  return typeid(*this) == typeid(other);
}

void AlgorithmContext::init(const std::vector<int>& arguments, int fact_id) {
  point = nullptr;
  fact = fact_id;
  arguments_first = arguments.data();
  arguments_last = arguments.data() + arguments.size();
  path_first = path_last = nullptr;
}

// Fills the path up or down until it includes entry. Parents are derived from the group below,
// children as the first descendant of the group above, so path_first and path_last must already
// point to filled entries.
void AlgorithmContext::extend_path(Group* entry) {
  for (; entry < path_first; --path_first) {
    const Group& below = *path_first;
    path_first[-1] = Group{below.permutation, below.level - 1,
                           DPoint(below).group_at_level(below.level - 1)};
  }
  for (; entry > path_last; ++path_last) {
    const Group& above = *path_last;
    const Dimension* level = &above.permutation->levels()[static_cast<std::size_t>(above.level + 1)];
    path_last[1] =
        Group{above.permutation, above.level + 1, Dimension::first_descendant(level, above.group, 0)};
  }
}

}  // namespace KVOLAP
