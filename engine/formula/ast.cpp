/*
 * Builds and tears down the hash tree that a parse fills. The constructor makes the root hash and
 * the name tables and hangs five of the tables on the root, while the object keeps a reference of
 * its own to each. The destructor empties the tree through a work list before it gives those
 * references up, so the final releases find no deep structure left to follow.
 */
#include "engine/formula/ast.h"

#include <vector>

namespace KVOLAP {

namespace {

void delete_location(void* location) {
  delete static_cast<calccomp_location_t*>(location);
}

// Empties every node of the tree, so that no release has to walk a deep
// tree; a work list, not recursion, visits the nodes. Each listed node holds
// a reference of its own until it is emptied.
void clear_tree(DOH* root) {
  std::vector<DOH*> pending;
  doh_incref(root);
  pending.push_back(root);
  while (!pending.empty()) {
    DOH* node = pending.back();
    pending.pop_back();
    if (doh_is_mapping(node)) {
      if (DOH* subnodes = doh_getattr(node, "subnodes")) {
        for (int i = 0, n = doh_len(subnodes); i < n; ++i) {
          DOH* child = doh_list_get(subnodes, i);
          // Taken before doh_clear(subnodes) below drops the list's reference, which may be the
          // child's last.
          doh_incref(child);
          pending.push_back(child);
        }
        doh_clear(subnodes);
      }
      if (DOH* expression = doh_getattr(node, "expression")) {
        doh_incref(expression);
        pending.push_back(expression);
      }
      doh_clear(node);
    }
    doh_delete(node);
  }
}

}  // namespace

DOH* new_location_object(const calccomp_location_t& location) {
  return doh_new_void(new calccomp_location_t(location), delete_location);
}

AST::AST() {
  doh_init();
  root_ = doh_new_hash();
  name_ = doh_none();
  doh_incref(name_);
  identifiers_ = doh_new_hash();
  locals_ = doh_new_hash();
  globals_ = doh_new_hash();
  calls_ = doh_new_hash();
  constants_ = doh_new_hash();
  qualifiers_ = doh_new_hash();
  doh_setattr(root_, "type", "root");
  DOH* location = new_location_object(calccomp_location_t{});
  doh_setattr(root_, "location", location);
  doh_delete(location);
  doh_setattr(root_, "identifiers", identifiers_);
  doh_setattr(root_, "locals", locals_);
  doh_setattr(root_, "globals", globals_);
  doh_setattr(root_, "calls", calls_);
  doh_setattr(root_, "constants", constants_);
}

AST::~AST() {
  clear_tree(root_);
  for (DOH* table : {identifiers_, locals_, globals_, calls_, constants_, qualifiers_}) {
    doh_clear(table);
    doh_delete(table);
  }
  doh_delete(root_);
  doh_delete(name_);
}

void AST::set_name(DOH* name) {
  // The new name is counted before the old one is released, so passing the name already held does
  // not free it in between.
  doh_incref(name);
  doh_delete(name_);
  name_ = name;
}

const calccomp_location_t* AST::node_location(DOH* node) {
  DOH* location = doh_getattr(node, "location");
  if (!location) location = doh_getmeta(node, "location");
  // The pointer is borrowed from the location object and is valid only while that object lives.
  return location ? static_cast<const calccomp_location_t*>(doh_data(location)) : nullptr;
}

}  // namespace KVOLAP
