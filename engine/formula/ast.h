// KVOLAP::AST: the syntax tree of one parsed formula or fact macro.
//
// The tree is made of DOH hashes: a root, one node per operation, and six name
// tables (identifiers, locals, globals, calls, constants, qualifiers) whose
// entries are the parse's interned name strings. The parser fills it; the code
// generator reads it and attaches meta attributes to its names. The AST is a
// counted object and owns one reference to its root, its name and each table.
#pragma once

#include "engine/formula/calc_last_error.h"
#include "support/doh/doh.h"
#include "support/pvarn/ref_counted.h"

namespace KVOLAP {

class AST : public PRefCounted {
 public:
  AST();
  ~AST() override;
  AST(const AST&) = delete;
  AST& operator=(const AST&) = delete;

  DOH* root() const { return root_; }
  // The defined function's name, or None for a plain formula.
  DOH* name() const { return name_; }
  void set_name(DOH* name);

  DOH* identifiers() const { return identifiers_; }
  DOH* locals() const { return locals_; }
  DOH* globals() const { return globals_; }
  DOH* calls() const { return calls_; }
  DOH* constants() const { return constants_; }
  DOH* qualifiers() const { return qualifiers_; }

  // A node's "location" attribute, else its "location" meta attribute, else null.
  static const calccomp_location_t* node_location(DOH* node);

 private:
  DOH* root_;
  DOH* name_;
  DOH* identifiers_;
  DOH* locals_;
  DOH* globals_;
  DOH* calls_;
  DOH* constants_;
  DOH* qualifiers_;
};

// A new DOH Void owning a copy of the location.
DOH* new_location_object(const calccomp_location_t& location);

}  // namespace KVOLAP
