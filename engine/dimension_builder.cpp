// The building constructor of a derived permutation's key level.
#include <vector>

#include "engine/dimension.h"
#include "engine/hyper_cube.h"
#include "engine/key_sorter.h"
#include "engine/permutation.h"

namespace KVOLAP {

Dimension::Dimension(const Permutation& source, const simple_vector<int>& dims, int prefix)
    : cube(source.cube()), level(-1) {
  const Dimension& key = source.key_level();
  groups = new GroupData(*key.groups, true);
  facts = new FactData(key.group_count());
  // Inside a group of level prefix - 1 the first `prefix` codes are equal,
  // so sorting by the rest of the chain orders by the whole chain.
  const std::vector<int> key_dims(dims.begin() + prefix, dims.end());
  KeySorter sorter(*cube, key_dims);
  GroupHeader* e = groups->selected.begin();
  if (prefix == 0) {
    sorter.sort(e, e + group_count());
    return;
  }
  const Dimension& parent = source.levels()[static_cast<std::size_t>(prefix)];
  for (int g = 0; g < parent.group_count(); ++g)
    sorter.sort(e + parent.entry(g).first, e + parent.entry(g + 1).first);
}

}  // namespace KVOLAP
