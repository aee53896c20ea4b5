/*
 * Maps a class name, or a live object, to a newly made meta object for the core's components. One
 * creator function is registered under all the built-in names and picks the class by comparing
 * strings. A view's client is looked at first and may replace the name or end the search; null
 * means that this creator has no answer.
 */
#include "storage/meta/builtin_meta_objects.h"

#include "storage/meta/meta_components.h"
#include "storage/meta/meta_grid.h"
#include "storage/meta/meta_styles.h"
#include "storage/meta/meta_views.h"

namespace Zervautils {

namespace {

const char* const builtin_names[] = {
    "TZervaMicroCube", "TZervaCube",      "TZervaSlice",        "TExternalView",        "TZervaViewGridClient",
    "TZervaGrid",      "TZervaStyleHolder", "TZervaStylesheet", "TTrueCondition",       "TFalseCondition",
    "TRankCondition",  "TCellTypeCondition", "TComparatorCondition", "TRangeCondition", "TFormulaCondition"};

bool ends_with_condition(const AnsiString& name) {
  static const AnsiString suffix = "Condition";
  // The length test comes first so that the start position cannot fall below zero.
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TZervaMetaObject* CreateBuiltinMetaObject(int, const AnsiString& class_name, TObject* object) {
  AnsiString name = class_name;
  // A view shown by the core's grid (exactly that class) is stored as a grid
  // client; a view shown by any other client is left to its package.
  if (auto* view = dynamic_cast<TZervaView*>(object)) {
    if (TComponent* client = view->get_client()) {
      // An exact class comparison: a client of a class derived from TZervaGrid also gets null
      // here.
      if (client->ClassType() != TZervaGrid::StaticClass()) return nullptr;
      name = "TZervaViewGridClient";
    }
  }
  // Tested after the view step, so a view in a TZervaGrid is served even with an empty class name.
  if (name.empty()) return nullptr;
  if (name == "TZervaMicroCube") return new TMetaMicroCube;
  if (name == "TZervaCube") return new TMetaZervaCube;
  if (name == "TZervaSlice") return new TMetaZervaSlice;
  if (name == "TExternalView") return new TMetaExternalView;
  if (name == "TZervaViewGridClient") return new TMetaViewGridClient;
  if (name == "TZervaGrid") return new TMetaZervaGrid;
  if (name == "TZervaStyleHolder") return new TMetaStyleHolder;
  if (name == "TZervaStylesheet") return new TMetaStylesheet;
  if (ends_with_condition(name)) {
    // Without an object, the name alone selects the condition class. With one, its actual class
    // counts and the name merely had to end in "Condition"; an object that is no condition falls
    // through to null.
    if (!object) return TMetaCondition::FromClassName(name);
    if (object->InheritsFrom(TZervaCondition::StaticClass())) return new TMetaCondition(object->ClassType());
  }
  return nullptr;
}

void RegisterBuiltinMetaObjects() {
  for (const char* name : builtin_names) TZervaMetaObject::RegisterMetaObject(name, CreateBuiltinMetaObject);
}

}  // namespace Zervautils
