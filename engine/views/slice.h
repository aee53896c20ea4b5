// A slice: the dimensions of a cube arranged on two axes for one fact set.
//
// The order lists the vertical dimensions first, then the H horizontal ones.
// The slice owns the permutations its views read from: one per axis, a depth
// sequence of permutations along a main axis, and a cell matrix that names,
// for every pair of drill levels (horizontal level + 1, vertical level + 1),
// the permutation in which the cell values of that pair are computed. The
// depth sequence's inner entries and the matrix are built on the first
// cell_permutation() after a change.
//
// A slice is counted (its component and its views hold it) and used on one
// thread. It is a client of its fact set, which it holds. Its clients (views)
// are not owned; they link themselves at the head of the list and unlink when
// destroyed. Clients hear code kRearranged (new permutations), kFilterChanged
// (a filter changed the data) or kLevelsReset (same arrangement, level
// permutations reset).
#pragma once

#include <iosfwd>
#include <vector>

#include "engine/facts/fact_set.h"
#include "engine/views/permutation.h"
#include "engine/views/rectangular.h"
#include "engine/data/simple_matrix.h"
#include "engine/data/simple_vector.h"
#include "support/pvarn/bitarray.h"
#include "support/pvarn/dlist.h"
#include "support/pvarn/smart_ptr.h"
#include "support/pvarn/timer.h"

namespace KVOLAP {

class HyperCube;

class Slice : public Rectangular, public FactSetClient {
 public:
  enum axis_t : unsigned char { HOR = 0, VER = 1, ANY = 255 };
  enum : int { kRearranged = 0, kFilterChanged = 1, kLevelsReset = 2 };

  using PermutationPtr = PTDirectSmartPtr<Permutation>;

  // A listener to one slice (a view).
  class Client {
   public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    virtual void slice_changed(Slice& slice, int code) = 0;
    // Unlinks from the slice's client list.
    virtual ~Client() = default;

   private:
    friend class Slice;
    incdlist_node link_;
  };

  // Attaches to the fact set and arranges `order` with its last `horizontal`
  // dimensions on the horizontal axis. `all_dimensions` are the dimensions
  // that distinguish records (empty: the order). Throws as set_permutation
  // and as the permutation constructors.
  Slice(PTDirectSmartPtr<FactSet> facts, const simple_vector<int>& order, unsigned horizontal,
        const simple_vector<int>& all_dimensions, axis_t root);
  Slice(const Slice&) = delete;
  Slice& operator=(const Slice&) = delete;
  // Unlinks every client.
  ~Slice() override;

  // A new arrangement; root ANY keeps the root axis. False when nothing
  // changed. Throws 0x10005 for an empty order, 0x40009 for more horizontal
  // dimensions than the order has; on any error the slice is unchanged.
  bool set_permutation(const simple_vector<int>& order, unsigned horizontal, axis_t root);
  // Applies a value filter of one dimension to every permutation of the depth
  // sequence; true (and clients hear kFilterChanged) when the last entry's
  // groups changed.
  bool set_filter(int dimension, const pvarn::bitarray& values);
  // The permutation of matrix cell (row = horizontal level + 1, column =
  // vertical level + 1); builds the depth sequence and the matrix when empty.
  // REQUIRES: row <= H, column <= V.
  Permutation& cell_permutation(int row, int column);
  // The entry of the depth sequence whose chain shares the longest leading
  // part with `list` (the first wins a tie); null when the sequence is empty.
  Permutation* closest_permutation(const std::vector<int>& list) const;

  void facts_changed(bool added, FactSet::iterator first, FactSet::iterator last) override;

  // Links the client at the head of the list, so the newest hears first.
  void add_client(Client& client) { clients_.push_front(client); }

  HyperCube* cube() const { return cube_; }
  const std::vector<int>& order() const { return order_; }
  int horizontal_count() const { return horizontal_; }
  int vertical_count() const { return static_cast<int>(order_.size()) - horizontal_; }
  const PermutationPtr& vertical_permutation() const { return vertical_; }
  const PermutationPtr& horizontal_permutation() const { return horizontal_perm_; }
  axis_t root_axis() const { return root_; }
  bool main_is_vertical() const { return main_vertical_; }
  const std::vector<PermutationPtr>& depth_sequence() const { return depth_; }
  int change_counter() const { return changes_; }
  double rearrange_time() const { return rearrange_time_; }
  double build_time() const { return build_time_; }

 private:
  struct Chain {
    simple_vector<int> dimensions;
    int depth;
  };

  // The first dimensions of `list` that a cell at `count` levels needs, with
  // the fact set's detail depth, followed by the other dimensions along which
  // a fact in use takes the last value.
  Chain select_chain(const std::vector<int>& list, int count);
  PermutationPtr make_axis_permutation(const std::vector<int>& list, const Permutation* base);
  void rearrange(const std::vector<int>& order, int horizontal, axis_t root);
  void drop_levels();
  void reset_levels();
  void build_levels();
  void decide_main_axis();
  // Entry k of a built depth sequence's inner list, before chain selection.
  std::vector<int> inner_list(int k) const;
  void notify(int code);

  PCPUTimer timer_;
  double rearrange_time_ = 0;
  double build_time_ = 0;
  HyperCube* cube_;
  std::vector<int> all_dimensions_;
  std::vector<int> order_;
  int horizontal_ = 0;
  axis_t root_ = HOR;
  bool main_vertical_ = false;
  PermutationPtr vertical_;
  PermutationPtr horizontal_perm_;
  simple_matrix<PermutationPtr> matrix_;
  std::vector<PermutationPtr> depth_;
  incdlist<Client, &Client::link_> clients_;
  int changes_ = 0;
  int dependent_facts_ = 0;
};

// "VDims=" V " HDims=" H, key group counts, times, then the vertical
// permutation's dump.
std::ostream& operator<<(std::ostream& out, const Slice& slice);
// "HOR", "VER", "ANY", or "BAD".
std::ostream& operator<<(std::ostream& out, Slice::axis_t axis);

}  // namespace KVOLAP
