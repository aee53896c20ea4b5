// The set of scalar descriptors: one per scalar type id 0 to 17.
//
// Built once, on first use, in static storage and never destroyed, so that
// every type and value that points at a descriptor can rely on it until the
// process ends, whatever order other objects are torn down in. Id 0 is the
// null type's descriptor.
#pragma once

#include <string>

#include "support/ovt/scalar_desc.h"

namespace ovt {

class SScalarDescSet {
 public:
  static const SScalarDescSet& instance();

  // The descriptor of an id 0 to 17; null for any other id.
  const SScalarDesc* desc(int id) const;

  // The name of ids 0 to 17 ("null" for 0), "illegal" for any other id.
  static std::string type_name(unsigned char id);

 private:
  SScalarDescSet();
  const SScalarDesc* table_[id_struct];
};

}  // namespace ovt
