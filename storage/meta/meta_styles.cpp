/*
 * Selects what is stored for style holders and stylesheets, and handles conditions through the
 * class reference in class_. For a condition, FromClassName turns a stored name into a meta
 * object, create_object makes the instance, and naming and parenting then work on the bound
 * object.
 */
#include "storage/meta/meta_styles.h"

#include "components/foundation/zerva_raise.h"
#include "components/views/builtin_styles.h"
#include "platform/classes/class_registry.h"

namespace Zervautils {

namespace {

const AnsiString holder_props[] = {"Styles", ""};
const AnsiString stylesheet_props[] = {"BaseStylesheet", "Rules", "StatusTexts", "StyleHolder", "Conditions", ""};

// A stylesheet a view fact made for itself travels inside the fact.
bool fact_owned(TZervaStylesheet* sheet) {
  return sheet->ComponentStyle().Contains(csSubComponent);
}

}  // namespace

TStoredPropNames TMetaStyleHolder::get_stored_prop_names() {
  return holder_props;
}

TStoredPropNames TMetaStylesheet::get_stored_prop_names() {
  return stylesheet_props;
}

// Returns the number of all children, including those not passed to callback: with three children,
// one of them a subcomponent, callback runs twice and the result is 3.
int TMetaStylesheet::enum_children(const TEnumChildProc& callback) {
  const int count = get_child_count();
  for (int i = 0; i < count; ++i) {
    auto* child = dynamic_cast<TZervaStylesheet*>(get_child(i));
    if (child && !fact_owned(child) && callback) callback(child);
  }
  return count;
}

TMetaCondition* TMetaCondition::FromClassName(const AnsiString& class_name) {
  TZervaBuiltinStyles::Self();  // enters the condition classes in the class registry
  TMetaClass* cls = GetClass(class_name);
  // A class that cannot be instantiated is refused here, before a meta object exists for it.
  if (!cls || !cls->InheritsFrom(TZervaCondition::StaticClass()) || !cls->CanCreate()) return nullptr;
  return new TMetaCondition(cls);
}

TObject* TMetaCondition::create_object(TComponent* owner) {
  TObject* made = class_->CreateInstance(owner);
  // The instance is checked as well as the class; a wrong one is freed, and the null result makes
  // the reader raise its unknown-object error.
  if (made && !made->InheritsFrom(TZervaCondition::StaticClass())) {
    made->Free();
    return nullptr;
  }
  return made;
}

// Accepts class_ and its descendants, but not other condition classes.
bool TMetaCondition::check_object(TObject* candidate) {
  return candidate && candidate->InheritsFrom(class_);
}

void TMetaCondition::set_object_name(const AnsiString& name) {
  if (!object) RaiseNullArgument();
  static_cast<TZervaCondition*>(object)->SetName(name);
}

bool TMetaCondition::set_parent_object(TZervaMetaObject* parent) {
  if (!object) RaiseNullArgument();
  TZervaStylesheet* sheet = nullptr;
  // Without a parent object, sheet stays null and the condition is given a null parent, which
  // counts as success. A parent of another kind returns false and leaves the condition as it was.
  if (parent && parent->object) {
    sheet = dynamic_cast<TZervaStylesheet*>(parent->object);
    if (!sheet) return false;
  }
  static_cast<TZervaCondition*>(object)->SetParentComponent(sheet);
  return true;
}

AnsiString TMetaCondition::get_object_name() const {
  // Unlike the setters, reading the name of an unbound meta object does not raise.
  return object ? static_cast<TZervaCondition*>(object)->Name() : AnsiString();
}

bool TMetaCondition::StoreProperty(const AnsiString& path) {
  if (SameText(path, "Rule")) return TZervaMetaObject::StoreProperty(path);
  return true;
}

}  // namespace Zervautils
