// The building constructor of a derived permutation's key level.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/grouping/dimension.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/grouping/key_sorter.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

Dimension::Dimension(const Permutation& source, const simple_vector<int>& dims, int prefix,
                     work_vector<int>& differences, work_vector<int>& origin, work_array<int>& runs)
    : cube(source.cube()), level(-1) {
  const Dimension& key = source.key_level();
  groups = new GroupData(*key.groups, true);
  facts = new FactData(key.group_count());
  // Inside a group of level prefix - 1 the first `prefix` codes are equal,
  // so sorting by the rest of the chain orders by the whole chain.
  const std::vector<int> key_dims(dims.begin() + prefix, dims.end());
  KeySorter sorter(*cube, key_dims);
  GroupHeader* e = groups->selected.begin();
  const int keys = group_count();
  // The sorts move whole entries and read only their records: each entry
  // carries its source index in its link until the sorts are done.
  for (int g = 0; g < keys; ++g) e[g].link = g;
  // A source key group's run ends where the next entry's (or the end
  // entry's) starts: the count needs no read of the record level.
  auto restore_links = [&] {
    origin.resize(static_cast<std::size_t>(keys));
    runs = work_array<int>(static_cast<std::size_t>(keys));
    for (int g = 0; g < keys; ++g) {
      const int o = e[g].link;
      origin[static_cast<std::size_t>(g)] = o;
      e[g].link = key.entry(o).link;
      runs[static_cast<std::size_t>(g)] = e[g].link - key.entry(o + 1).link;
    }
  };
  differences.clear();
  if (sorter.packed()) differences.resize(static_cast<std::size_t>(std::max(keys - 1, 0)));
  // Sorts the key groups [from, to) and, on the packed path, sets the
  // differences inside the range from the sorted keys.
  auto sort = [&](int from, int to) {
    sorter.sort(e + from, e + to);
    const std::uint32_t* sorted = sorter.sorted_keys();
    if (!sorted) return;
    for (int g = from; g + 1 < to; ++g)
      differences[static_cast<std::size_t>(g)] =
          prefix + sorter.first_difference(sorted[g - from], sorted[g + 1 - from]);
  };
  if (prefix == 0) {
    sort(0, keys);
    restore_links();
    return;
  }
  const Dimension& parent = source.levels()[static_cast<std::size_t>(prefix)];
  std::vector<const int*> columns;
  for (int i = 0; i < prefix; ++i) columns.push_back(cube->codes(static_cast<unsigned>(dims[i])));
  for (int g = 0; g < parent.group_count(); ++g) {
    const int from = parent.entry(g).first, to = parent.entry(g + 1).first;
    sort(from, to);
    // Adjacent groups of level prefix - 1 differ within the first `prefix` codes.
    if (!sorter.packed() || from == 0) continue;
    const int a = e[from - 1].first, b = e[from].first;
    int j = 0;
    while (j < prefix &&
           columns[static_cast<std::size_t>(j)][a] == columns[static_cast<std::size_t>(j)][b])
      ++j;
    differences[static_cast<std::size_t>(from - 1)] = j;
  }
  restore_links();
}

}  // namespace KVOLAP
