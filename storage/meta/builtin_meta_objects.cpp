#include "storage/meta/builtin_meta_objects.h"

#include "storage/meta/meta_components.h"
#include "storage/meta/meta_views.h"

namespace Zervautils {

namespace {

const char* const builtin_names[] = {"TZervaMicroCube", "TZervaCube", "TZervaSlice", "TExternalView"};

}  // namespace

TZervaMetaObject* CreateBuiltinMetaObject(int, const AnsiString& class_name, TObject* object) {
  AnsiString name = class_name;
  if (auto* view = dynamic_cast<TZervaView*>(object); view && view->get_client()) return nullptr;
  if (name.empty()) return nullptr;
  if (name == "TZervaMicroCube") return new TMetaMicroCube;
  if (name == "TZervaCube") return new TMetaZervaCube;
  if (name == "TZervaSlice") return new TMetaZervaSlice;
  if (name == "TExternalView") return new TMetaExternalView;
  return nullptr;
}

void RegisterBuiltinMetaObjects() {
  for (const char* name : builtin_names) TZervaMetaObject::RegisterMetaObject(name, CreateBuiltinMetaObject);
}

}  // namespace Zervautils
