/*
 * Supplies the default behaviour of meta objects. State, initialisation and loading are passed to
 * the bound object if a dynamic_cast finds it to be a fitting component. Copying, storing and
 * naming go through virtual calls, so an overridden property list or object name takes effect in
 * them without further changes. Naming can alter the component: asking for the name of an unnamed
 * one gives it a name.
 */
#include "storage/meta/meta_object.h"

#include <cstdint>
#include <string>

#include "components/foundation/node_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/rtl/ansi_string.h"

namespace Zervautils {

namespace {

[[noreturn]] void state_error(const TZervaMetaObject& meta) {
  const TVarRec args[] = {meta.get_object_type()};
  throw EOLAPMetadata(ERR_METAOBJ_COMP_STATE, args, 0);
}

// Accepts "CVer" and "RVer" in any letter case, so "rver" passes as well.
bool is_version_name(const AnsiString& path) {
  if (path.size() != 4) return false;
  const char first = path[0];
  return (first == 'C' || first == 'c' || first == 'R' || first == 'r') &&
         SameText(path.substr(1), "Ver");
}

}  // namespace

TComponentState TZervaMetaObject::get_object_state() const {
  auto* component = dynamic_cast<TZervaComponent*>(object);
  if (!component) state_error(*this);
  // set_object_state replaces only the first of the two sets, so a flag held in ComponentState()
  // still shows here after the extra state is cleared.
  return component->object_state() + component->ComponentState();
}

void TZervaMetaObject::set_object_state(TComponentState state) {
  auto* component = dynamic_cast<TZervaComponent*>(object);
  if (!component) state_error(*this);
  component->set_object_state(state);
}

void TZervaMetaObject::InitBeforeReading() {
  if (auto* component = dynamic_cast<TZervaComponent*>(object)) component->InitBeforeReading();
}

void TZervaMetaObject::Loaded() {
  if (auto* component = dynamic_cast<TComponent*>(object)) component->Loaded();
}

void TZervaMetaObject::assign(TObject* source) {
  AssignSimpleProps(source, get_stored_prop_names());
}

// Dotted paths come from nested objects' defined properties; the version
// stamps are always stored; otherwise the stored-property list decides.
bool TZervaMetaObject::StoreProperty(const AnsiString& path) {
  // Must come first: a nested path such as "Header.Color" is decided by the flag alone and is
  // never looked up in the list, which would not contain it.
  if (path.find('.') != AnsiString::npos) return store_nested_paths;
  if (is_version_name(path)) return true;
  TStoredPropNames names = get_stored_prop_names();
  if (!names) return true;
  for (; !names->empty(); ++names)
    if (AnsiCompareText(path, *names) == 0) return true;
  return false;
}

TStoredPropNames TZervaMetaObject::get_stored_prop_names() {
  return nullptr;
}

TMetaObjectPtr TZervaMetaObject::GetMetaObject(const AnsiString&) {
  return nullptr;
}

int TZervaMetaObject::enum_children(const TEnumChildProc& callback) {
  const int count = get_child_count();
  for (int i = 0; i < count; ++i) {
    TObject* child = get_child(i);
    auto* node = dynamic_cast<TNodeComponent*>(child);
    // A skipped node still counts: with three children of which one is kept out, callback runs
    // twice and the result is 3. Children that are not nodes are always handed over.
    if (node && !node->microcube_persistable()) continue;
    if (callback) callback(child);
  }
  return count;
}

AnsiString TZervaMetaObject::get_object_name() const {
  return {};
}

TObject* TZervaMetaObject::get_child(int index) const {
  throw ERangeError("List index %d is out of range.", {index});
}

// ---- naming ----

AnsiString TZervaMetaObject::get_obj_name() const {
  AnsiString name = get_object_name();
  return name.empty() ? GetObjectName(object) : name;
}

AnsiString TZervaMetaObject::GetObjectName(TObject* object) {
  auto* component = dynamic_cast<TComponent*>(object);
  if (!component) return {};
  if (!component->Name().empty()) return component->Name();
  const AnsiString made =
      component->ClassName().substr(1) + std::to_string(reinterpret_cast<uintptr_t>(component));
  return set_component_name(component, made);
}

AnsiString TZervaMetaObject::set_component_name(TComponent* component, AnsiString name) {
  if (TComponent* owner = component->Owner()) {
    // Each round lengthens the name until the owner no longer finds it. Without an owner there is
    // nothing to compare with, and the name is set as given.
    for (int next = 2; owner->FindComponent(name); ++next) name += IntToStr(next);
  }
  component->SetName(name);
  return name;
}

void TZervaMetaObject::set_component_parent(TComponent* component, TComponent* parent) {
  if (parent) component->SetParentComponent(parent);
}

// ---- errors ----

void TZervaMetaObject::invalid_object(TObject* failed) const {
  // The name path is preferred, the class name stands in when that is empty, and a null object
  // leaves the path empty.
  AnsiString path;
  if (auto* persistent = dynamic_cast<TPersistent*>(failed)) path = persistent->GetNamePath();
  if (path.empty() && failed) path = failed->ClassName();
  const TVarRec args[] = {path, get_object_type()};
  throw EOLAPMetadata(ERR_METAOBJ_BADOBJECT, args, 1);
}

void TZervaMetaObject::invalid_parent(TZervaMetaObject* parent) const {
  // A null parent is reported with an empty type name.
  const TVarRec args[] = {parent ? parent->get_object_type() : AnsiString(), get_object_type()};
  throw EOLAPMetadata(ERR_METAOBJ_BADPARENT, args, 1);
}

}  // namespace Zervautils
