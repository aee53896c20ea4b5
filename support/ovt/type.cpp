/*
 * Turns layouts, ids and names into counted handles on struct types. The engine does the
 * registering and the lookups, and the void type answers a failed lookup, so callers test for
 * type_id() 0 rather than null. Lookup by id turns that answer into an error, while lookup by name
 * passes it on.
 */
#include "support/ovt/type.h"

#include "support/ovt/ovt_error.h"
#include "support/ovt/singleton.h"
#include "support/ovt/type_engine.h"
#include "support/pvarn/format.h"

namespace ovt {
namespace {

// Ids 1 to 17 name the built-in one-field types, registered first in the
// default typespace.
constexpr int kBuiltinBase = 0x40000;

}  // namespace

SType::SType() : rep_(&PTSingleton<STypeRepVoid>::instance()) {}

SType::SType(STypeRep* rep) : rep_(rep ? rep : &PTSingleton<STypeRepVoid>::instance()) {}

SType::SType(const std::string& name, const SLayout& layout) {
  qualified_name parsed;
  if (!name.empty()) {
    parsed.parse(name);
    if (parsed.empty()) throw registration_error(0x102, "Invalid type name: " + name);
  }
  // The construction's own reference frees a type that the engine did not keep.
  PTDirectSmartPtr<STypeRepInt> built(new STypeRepInt(name.empty() ? nullptr : &parsed, layout));
  // The engine's id table holds plain pointers, so rep_ must take its reference before built drops
  // the last one of an anonymous type.
  rep_ = STypeEngine::instance().register_type(built.get()).get();
}

SType::SType(int id) {
  if (id == 0) {
    rep_ = &PTSingleton<STypeRepVoid>::instance();
    return;
  }
  // Scalar id 3, for example, is looked up as 0x40003.
  const int key = id >= id_char && id <= id_string_ptr ? kBuiltinBase + id : id;
  rep_ = STypeEngine::instance().find_by_id(key).ptr();
  if (rep_->type_id() == 0) throw ovt_error(0x003, pvarn::strprintf("Illegal type id: %d", key));
}

SType::SType(const qualified_name& name) : rep_(STypeEngine::instance().find_by_name(name).ptr()) {}

SType resolve_type_name(const qualified_name& scope, const qualified_name& name, bool strict) {
  if (name.empty()) throw ovt_error(0x102);
  // An absolute name skips the scope, as does a scoped name under strict rules; others fall back
  // to the bare name when the joined one is unknown.
  if (!name.is_absolute() && (!name.is_scoped() || !strict)) {
    qualified_name joined = scope;
    joined.join(name);
    if (!joined.empty()) {
      SType found(joined);
      if (found->type_id() != 0) return found;
    }
  }
  if (name.is_scoped() && strict && name.prefix(true, -1) != scope.prefix(true, -1))
    throw ovt_error(0x004, pvarn::strprintf("Invalid namespace qualifier <%s> in name <%s>",
                                            name.prefix(false, -1).c_str(), name.text().c_str()));
  return SType(name);
}

}  // namespace ovt
