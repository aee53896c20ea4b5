// Handles of struct types and the lookups of types by name and by id.
//
// An SType holds one counted reference to a struct type representation and is
// never empty: the void type stands for the absence of a type. Building an
// SType from a layout registers the new type with the process-wide type
// engine; named types then stay registered for the life of the engine,
// unnamed ones while handles hold them.
#pragma once

#include <string>

#include "support/ovt/layout.h"
#include "support/ovt/qualified_name.h"
#include "support/ovt/type_rep.h"
#include "support/pvarn/smart_ptr.h"

namespace ovt {

class SType {
 public:
  // The void type.
  SType();
  // Builds, checks and registers a struct type. An empty name makes an
  // anonymous type; a name that does not parse raises registration_error 0x102.
  SType(const std::string& name, const SLayout& layout);
  // The type of an id: 0 the void type, 1 to 17 the built-in one-field type of
  // that scalar, others a registered type. An id not registered raises 0x003.
  explicit SType(int id);
  // The registered type of a name, or the void type; an empty name raises 0x102.
  explicit SType(const qualified_name& name);
  // Holds a representation; null reads as the void type.
  explicit SType(STypeRep* rep);

  STypeRep* get() const { return rep_.get(); }
  STypeRep* operator->() const { return rep_.get(); }
  STypeRep& operator*() const { return *rep_; }
  const PTDirectSmartPtr<STypeRep>& ptr() const { return rep_; }

 private:
  PTDirectSmartPtr<STypeRep> rep_;
};

// The void type's handle (PTSingleton<STypeVoid>::instance()).
class STypeVoid : public SType {};

// The type that a name means inside the scope of another name; strict
// resolution requires the name's scope, if it has one, to be that scope
// (else ovt_error 0x004). Unknown names give the void type.
SType resolve_type_name(const qualified_name& scope, const qualified_name& name, bool strict);

}  // namespace ovt
