/*
 * Keeps a graph as in-degrees and linked edge lists in one shared array, and sorts it by taking
 * vertices whose prerequisites are all written.
 */
#include "support/pvarn/topological_sorter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pvarn {

void topological_sorter::add(int dependent, int prerequisite) {
  // After the swap a single negative number sits in dependent, so add(3, -1) and add(-1, 3) both
  // only make vertices 0 to 3 exist.
  if (prerequisite < 0) std::swap(dependent, prerequisite);
  if (prerequisite < 0) throw std::out_of_range("The node number is out of range");
  const std::size_t needed = static_cast<std::size_t>(std::max(dependent, prerequisite)) + 1;
  if (vertices_.size() < needed) vertices_.resize(needed, vertex{0, -1});
  if (dependent < 0) return;
  // A repeated edge is counted and stored again, so sort takes off exactly what was added.
  ++vertices_[dependent].in_degree;
  edges_.push_back(edge{dependent, vertices_[prerequisite].first_edge});
  vertices_[prerequisite].first_edge = static_cast<int>(edges_.size() - 1);
}

int* topological_sorter::sort(int* out) {
  // Works on a copy of the in-degrees, so the sorter may sort again.
  std::vector<int> in_degree(vertices_.size());
  std::vector<int> queue;
  queue.reserve(vertices_.size());
  for (std::size_t v = 0; v < vertices_.size(); ++v) {
    in_degree[v] = vertices_[v].in_degree;
    if (in_degree[v] == 0) queue.push_back(static_cast<int>(v));
  }
  // The queue grows while it is walked, hence the index; a vertex on a cycle never reaches 0 and
  // never enters.
  for (std::size_t front = 0; front < queue.size(); ++front) {
    const int v = queue[front];
    *out++ = v;
    for (int e = vertices_[v].first_edge; e >= 0; e = edges_[e].next) {
      if (--in_degree[edges_[e].target] == 0) queue.push_back(edges_[e].target);
    }
  }
  left_out_ = vertices_.size() - queue.size();
  return out;
}

}  // namespace pvarn
