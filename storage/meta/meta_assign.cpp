// Copying published properties between objects of one kind.
#include <algorithm>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/collection.h"
#include "platform/classes/strings.h"
#include "storage/meta/meta_object.h"

namespace Zervautils {

namespace {

// Copies by mutual recursion: copy_object walks the source's property list and hands each pair to
// copy_property, which goes back to copy_object for nested objects. active_ holds the destinations
// on the current path.
class PropertyCopier {
 public:
  // Every property of source stored on either side, then collections and
  // string lists as a whole.
  void copy_object(TObject* dest, TObject* source) {
    // A nested object already being copied further up is a cycle: copying
    // it again would never end.
    if (std::find(active_.begin(), active_.end(), dest) != active_.end()) return;
    active_.push_back(dest);
    for (const TPropInfo* from : GetPropList(source->ClassType())) {
      const TPropInfo* to = GetPropInfo(dest, from->Name);
      // Both sides are tested because the destination may store a property that the source leaves
      // at its default: if the destination holds 5 and the source the default 0, the 0 must still
      // be written, or the 5 would survive the copy.
      if (!to || (!IsStoredProp(dest, to) && !IsStoredProp(source, from))) continue;
      copy_property(dest, to, source, from);
    }
    active_.pop_back();
    auto* dest_collection = dynamic_cast<TCollection*>(dest);
    auto* source_collection = dynamic_cast<TCollection*>(source);
    auto* dest_strings = dynamic_cast<TStrings*>(dest);
    auto* source_strings = dynamic_cast<TStrings*>(source);
    if (dest_collection && source_collection)
      dest_collection->Assign(source_collection);
    else if (dest_strings && source_strings)
      dest_strings->Assign(source_strings);
  }

  void copy_property(TObject* dest, const TPropInfo* to, TObject* source, const TPropInfo* from) {
    if (!to->Writable()) return;
    const TTypeInfo* type = to->PropType;
    const TTypeInfo* source_type = from->PropType;
    // Types must agree in name as well as kind, so two different enumerations are refused although
    // both are ordinals. A class destination skips this test; a source of another kind is then
    // passed over below without an error.
    if (type->Kind != tkClass &&
        (type->Kind != source_type->Kind || type->Name != source_type->Name)) {
      const TVarRec args[] = {to->Name};
      throw EOLAPMetadata(ERR_METADATA_ASSIGN, args, 0);
    }
    switch (type->Kind) {
      case tkInteger:
      case tkChar:
      case tkEnumeration:
      case tkSet:
      case tkWChar:
        SetOrdProp(dest, to, GetOrdProp(source, from));
        break;
      case tkFloat:
        SetFloatProp(dest, to, GetFloatProp(source, from));
        break;
      case tkString:
      case tkLString:
      case tkWString:
        SetStrProp(dest, to, GetStrProp(source, from));
        break;
      case tkClass: {
        // References to components are not copied; a persistent is copied
        // into the object the destination already holds.
        TMetaClass* declared = source_type->ClassType;
        // The class the source property is declared with decides here, not the class of the object
        // it holds at the moment.
        if (source_type->Kind != tkClass || !declared ||
            declared->InheritsFrom(TComponent::StaticClass()))
          break;
        TObject* from_value = GetObjectProp(source, from);
        TObject* to_value = GetObjectProp(dest, to);
        // With either side null nothing happens: no object is created for the destination, and one
        // it already holds is not cleared.
        if (from_value && to_value) copy_object(to_value, from_value);
        break;
      }
      case tkVariant:
        SetVariantProp(dest, to, GetVariantProp(source, from));
        break;
      case tkInt64:
        SetInt64Prop(dest, to, GetInt64Prop(source, from));
        break;
      default:
        break;
    }
  }

 private:
  std::vector<TObject*> active_;
};

}  // namespace

void TZervaMetaObject::Assign(TObject* source) {
  if (!source) RaiseNullArgument();
  // invalid_object does not return, so an assign override called from here gets a source that
  // check_object accepted and can static_cast it, as TMetaZervaGrid::assign does.
  if (!check_object(source)) invalid_object(source);
  assign(source);
}

void TZervaMetaObject::AssignSimpleProps(TObject* source, TStoredPropNames names) {
  if (!source || !object) RaiseNullArgument();
  PropertyCopier copier;
  if (!names) {
    copier.copy_object(object, source);
    return;
  }
  // The empty string at the end of the list stops the loop. A name unknown on either side is
  // skipped, and no stored test is made, unlike in copy_object.
  for (; !names->empty(); ++names) {
    const TPropInfo* from = GetPropInfo(source, *names);
    const TPropInfo* to = GetPropInfo(object, *names);
    if (from && to) copier.copy_property(object, to, source, from);
  }
}

}  // namespace Zervautils
