// The registry of meta-object creators.
#include <map>
#include <utility>

#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "storage/meta/builtin_meta_objects.h"
#include "storage/meta/meta_object.h"

namespace Zervautils {

namespace {

// Byte-wise ordered: std::less on the bytes of the names.
using Registry = std::map<AnsiString, MetaObjectCreator, std::less<std::string>>;

// Made on first use, with the built-in names; FinalizeMetaObjects frees it
// (a later use makes it again). Never destroyed by a static destructor, so
// that lookups from other static destructors still work.
Registry* entries = nullptr;

Registry& registry() {
  if (!entries) {
    entries = new Registry;
    RegisterBuiltinMetaObjects();
  }
  return *entries;
}

}  // namespace

void TZervaMetaObject::RegisterMetaObject(const AnsiString& name, MetaObjectCreator creator) {
  if (!creator) return;
  const auto [at, inserted] = registry().try_emplace(name, creator);
  if (!inserted && at->second != creator) {
    const TVarRec args[] = {name};
    throw EOLAPMetadata(ERR_METAOBJ_CREATOR, args, 0);
  }
}

void TZervaMetaObject::UnRegisterMetaObject(const AnsiString& name) {
  registry().erase(name);
}

void TZervaMetaObject::FinalizeMetaObjects() {
  delete std::exchange(entries, nullptr);
}

TMetaObjectPtr TZervaMetaObject::GetMetaObject(int version, TObject* object) {
  if (!object) return nullptr;
  const AnsiString class_name = object->ClassName();
  TMetaObjectPtr meta;
  // The class name passed is always the object's own; the first creator in
  // name order that answers wins.
  for (const auto& [name, creator] : registry()) {
    meta.reset(creator(version, class_name, object));
    if (meta) break;
  }
  if (!meta) return nullptr;
  if (!meta->object) {
    if (!meta->check_object(object)) meta->invalid_object(object);
    meta->object = object;
  }
  meta->version = version;
  return meta;
}

TMetaObjectPtr TZervaMetaObject::GetMetaObject(int version, const AnsiString& class_name) {
  if (class_name.empty()) return nullptr;
  const auto at = registry().find(class_name);
  if (at == registry().end()) return nullptr;
  TMetaObjectPtr meta(at->second(version, class_name, nullptr));
  if (meta) meta->version = version;
  return meta;
}

void TZervaMetaObject::Assign(TObject* dest, TObject* source) {
  if (!dest || !source) RaiseNullArgument();
  TMetaObjectPtr meta =
      GetMetaObject(static_cast<int>(TStorageHelper::GetCurrentResourceVersion()), dest);
  if (!meta) {
    const TVarRec args[] = {dest->ClassName()};
    throw EOLAPMetadata(ERR_METADATA_UNKNOWN_OBJ, args, 0);
  }
  meta->Assign(source);
}

}  // namespace Zervautils
