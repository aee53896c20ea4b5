/*
 * Pairs the nodes of two trees and copies each source into its destination through the meta
 * objects. Bind chooses how far to go: backward over ancestors and later siblings, then the node,
 * then forward through its children. All paths end in bind, which records each destination in
 * bound_; that list prevents a second copy and later tells ActivateBoundViews what to activate.
 */
#include "storage/meta/node_bind.h"

#include <algorithm>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/views/zerva_view.h"
#include "storage/meta/meta_object.h"

namespace Zervautils {

bool TZervaNodeBind::Bind(TNodeComponent* dest, TNodeComponent* source, TZervaBindType type) {
  bound_.clear();
  if (type == bt_Tree) bind_backward(dest, source);
  if (bind(dest, source) && type != bt_Node) bind_forward(dest, source);
  return !bound_.empty();
}

void TZervaNodeBind::do_bound(TNodeComponent* dest, TNodeComponent* source) {
  if (on_bound_) on_bound_(dest, source);
}

bool TZervaNodeBind::bind(TNodeComponent* dest, TNodeComponent* source) {
  // Counts as success, so bind_forward can start at a node that bind has just handled and still go
  // on to its children.
  if (std::find(bound_.begin(), bound_.end(), dest) != bound_.end()) return true;
  if (dynamic_cast<TZervaView*>(dest) && dynamic_cast<TZervaView*>(source)) return bind_view(dest, source);
  if (!assign(dest, source)) return false;
  bound_.push_back(dest);
  do_bound(dest, source);
  return true;
}

bool TZervaNodeBind::bind_view(TNodeComponent* dest, TNodeComponent* source) {
  TComponent* dest_client = static_cast<TZervaView*>(dest)->get_client();
  TComponent* source_client = static_cast<TZervaView*>(source)->get_client();
  // If the clients cannot be bound to each other, the views themselves are tried. In both cases
  // the view, not its client, is recorded and reported.
  bool done = dest_client && source_client && assign(dest_client, source_client);
  if (!done) done = assign(dest, source);
  if (!done) return false;
  bound_.push_back(dest);
  do_bound(dest, source);
  return true;
}

bool TZervaNodeBind::bind_forward(TNodeComponent* dest, TNodeComponent* source) {
  if (!bind(dest, source)) return false;
  const int count = std::min(dest->get_children()->Count(), source->get_children()->Count());
  for (int i = 0; i < count; ++i) bind_forward(dest->get_child_node(i), source->get_child_node(i));
  return true;
}

void TZervaNodeBind::bind_backward(TNodeComponent* dest, TNodeComponent* source) {
  TNodeComponent* dest_parent = dest->parent_node();
  TNodeComponent* source_parent = source->parent_node();
  if (!dest_parent || !source_parent) return;
  // Recursing first makes the topmost ancestors bind first. A parent that is not bound skips its
  // own later children, but the levels below still get their turn.
  bind_backward(dest_parent, source_parent);
  if (!bind(dest_parent, source_parent)) return;
  const int dest_at = dest_parent->IndexOfChild(dest);
  const int source_at = source_parent->IndexOfChild(source);
  if (dest_at < 0 || source_at < 0) return;
  const int dest_count = dest_parent->get_children()->Count();
  const int source_count = source_parent->get_children()->Count();
  // Siblings pair by distance from the path, not by index. With dest at 1 of 4 and source at 0 of
  // 3, the pairs are 2 with 1 and 3 with 2.
  for (int distance = 1; dest_at + distance < dest_count && source_at + distance < source_count; ++distance)
    bind_forward(dest_parent->get_child_node(dest_at + distance), source_parent->get_child_node(source_at + distance));
}

// A node without meta object (167) or of the wrong kind (183) is not bound;
// another metadata error of one property does not stop the binding.
bool TZervaNodeBind::assign(TObject* dest, TObject* source) {
  try {
    TZervaMetaObject::Assign(dest, source);
  } catch (const EOLAPMetadata& e) {
    if (e.ErrorCode == ERR_METADATA_UNKNOWN_OBJ || e.ErrorCode == ERR_METAOBJ_BADOBJECT) return false;
  }
  // Reached after other metadata errors too, so such a node counts as bound. Exceptions of other
  // types pass through to the caller.
  return true;
}

bool TZervaNodeBind::ActivateBoundViews() {
  // The list holds plain pointers, so the bound nodes must still exist when this is called.
  bool any = false;
  for (auto at = bound_.rbegin(); at != bound_.rend(); ++at) {
    if (auto* view = dynamic_cast<TZervaView*>(*at)) {
      view->set_active(true);
      any = true;
    }
  }
  return any;
}

}  // namespace Zervautils
