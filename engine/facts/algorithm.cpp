/*
 * Gives algorithms an identity based on their dynamic type, and lets a context grow its path of
 * groups on demand. The path is filled outward from a positioned entry, one level at a time,
 * because each group is derived from its neighbour.
 */
#include "engine/facts/algorithm.h"

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "engine/views/dpoint.h"
#include "engine/views/permutation.h"
#include "support/olap_exception.h"
#include "support/pvarn/elf_hash.h"
#include "support/pvarn/format.h"
#include "support/verify.h"

namespace KVOLAP {

int Algorithm::hash() const {
  return static_cast<int>(pvarn::elf_hash(typeid(*this).name()));
}

bool Algorithm::equals(const Algorithm& other) const {
  // Equal types have equal names, so this agrees with hash; a subclass with state that affects its
  // result must override both.
  return typeid(*this) == typeid(other);
}

void throw_argument_out_of_range(unsigned n) {
  throw olap_error<std::out_of_range>(
      0x40008, pvarn::strprintf("The algorithm argument number '%u' is out of range", n));
}

void AlgorithmContext::init(const std::vector<int>& arguments, int fact_id) {
  point = nullptr;
  fact = fact_id;
  arguments_first = arguments.data();
  arguments_last = arguments.data() + arguments.size();
  // The null range marks the context as not positioned, which extend_path checks before it touches
  // the path.
  path_first = path_last = nullptr;
}

Group* AlgorithmContext::extend_path(Group* target) {
  verify(path_first && target >= path && target < path + kPathSize);
  while (target < path_first) {
    const Group& from = *path_first;
    const int parent = DPoint(from).ancestor_group(0);
    path_first[-1] = Group{from.permutation, from.level - 1, parent};
    --path_first;
  }
  while (target > path_last) {
    const Group& from = *path_last;
    const Dimension& level = from.permutation->levels()[static_cast<std::size_t>(from.level + 1)];
    // The link is one-based and its sign is ignored here: 5 and -5 both give first child 4.
    path_last[1] =
        Group{from.permutation, from.level + 1, std::abs(level.entry(from.group).link) - 1};
    ++path_last;
  }
  return target;
}

}  // namespace KVOLAP
