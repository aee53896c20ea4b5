// The creator of the meta objects of the core's own components, and the
// names it is registered under when the registry is made.
//
// Names: "TZervaMicroCube", "TZervaCube", "TZervaSlice", "TExternalView",
// "TZervaViewGridClient" (a view shown by a TZervaGrid), "TZervaGrid",
// "TZervaStyleHolder", "TZervaStylesheet" and the seven condition classes;
// the creator also answers for any other name ending in "Condition" that
// the class registry knows as a condition class. A view shown by a client
// other than the core's grid gets no meta object here (its package
// registers its own), nor does a plain view without client.
#pragma once

#include "storage/meta/meta_object.h"

namespace Zervautils {

// The core's MetaObjectCreator; the version is not used.
TZervaMetaObject* CreateBuiltinMetaObject(int version, const AnsiString& class_name, TObject* object);
// Enters CreateBuiltinMetaObject under the built-in names.
void RegisterBuiltinMetaObjects();

}  // namespace Zervautils
