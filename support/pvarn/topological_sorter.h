// Orders vertices so that every prerequisite comes before its dependents.
//
// Vertices are numbered from 0; the vertex set grows to the largest number
// added. Vertices on a cycle, and every vertex behind one, are left out of the
// order. Used to activate calculated facts after the facts they read.
#pragma once

#include <cstddef>
#include <vector>

namespace pvarn {

class topological_sorter {
 public:
  // Adds an edge so that `prerequisite` sorts before `dependent`. A negative
  // number adds no edge and only makes the other vertex exist.
  // Throws std::out_of_range when both are negative.
  void add(int dependent, int prerequisite);

  std::size_t vertex_count() const { return vertices_.size(); }

  // Writes the sorted vertices to `out`, which must have room for
  // vertex_count() numbers, and returns the end of what it wrote. Vertices of
  // in-degree 0 start in increasing order; the edges of a vertex are followed
  // most recently added first.
  int* sort(int* out);

  // The number of vertices the last sort left out.
  std::size_t left_out() const { return left_out_; }

 private:
  struct vertex {
    int in_degree;
    int first_edge;  // -1 when none
  };
  struct edge {
    int target;
    int next;  // next edge of the same source, -1 when none
  };

  std::vector<vertex> vertices_;
  std::vector<edge> edges_;
  std::size_t left_out_ = 0;
};

}  // namespace pvarn
