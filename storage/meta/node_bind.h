// TZervaNodeBind: copies a tree of node components onto another tree,
// pair by pair, through their meta objects (the stored properties of each
// source node into its destination).
//
// Bind types: bt_Node binds the node alone; bt_SubTree the node and, when it
// was bound, its subtree (children paired by index up to the smaller count);
// bt_Tree first the node's ancestors from the top, each followed by the
// subtrees of the siblings after the path down to the node, then the node
// and its subtree. A destination is bound at most once per Bind. Views are
// bound through their clients when both have one (a grid copies its view
// too). A node without meta object, or of the wrong kind, is not bound; any
// other metadata error of one property is ignored so that the binding goes
// on. Use on the stack, for one Bind at a time.
#pragma once

#include <vector>

#include "components/foundation/node_component.h"
#include "platform/rtl/closure.h"

namespace Zervautils {

enum TZervaBindType { bt_Node, bt_SubTree, bt_Tree };

class TZervaNodeBind {
 public:
  // Called for each bound pair (destination, source).
  using TOnBound = TClosure<void(TNodeComponent* dest, TNodeComponent* source)>;

  TZervaNodeBind() = default;
  explicit TZervaNodeBind(TOnBound on_bound) : on_bound_(std::move(on_bound)) {}
  virtual ~TZervaNodeBind() = default;
  TZervaNodeBind(const TZervaNodeBind&) = delete;
  TZervaNodeBind& operator=(const TZervaNodeBind&) = delete;

  // Whether source (a node of that kind) was bound to dest.
  bool Bind(TNodeComponent* dest, TNodeComponent* source, TZervaBindType type);
  // Activates every bound view, last bound first; whether there was one.
  bool ActivateBoundViews();
  // The destinations bound by the last Bind, in order of binding.
  const std::vector<TNodeComponent*>& bound() const { return bound_; }

 protected:
  virtual void do_bound(TNodeComponent* dest, TNodeComponent* source);

 private:
  bool bind(TNodeComponent* dest, TNodeComponent* source);
  bool bind_view(TNodeComponent* dest, TNodeComponent* source);
  bool bind_forward(TNodeComponent* dest, TNodeComponent* source);
  void bind_backward(TNodeComponent* dest, TNodeComponent* source);
  static bool assign(TObject* dest, TObject* source);

  std::vector<TNodeComponent*> bound_;
  TOnBound on_bound_;
};

}  // namespace Zervautils
