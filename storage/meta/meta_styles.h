// The meta objects of style holders, stylesheets and conditions.
//
// - TMetaStyleHolder ("TZervaStyleHolder"): stores Styles; no children, any
//   parent.
// - TMetaStylesheet ("TZervaStylesheet"): stores BaseStylesheet, Rules,
//   StatusTexts, StyleHolder and Conditions; its children are the
//   stylesheets based on it, except the private ones of view facts; any
//   parent (the base travels as BaseStylesheet).
// - TMetaCondition (stored under its class name): made from a condition, or
//   from a class name that the class registry knows as a condition class
//   (any other name gets no meta object, so the reader treats it as an
//   unknown object and creates nothing). Its parent must be a stylesheet;
//   every property is stored, "Rule" as the base rule says.
#pragma once

#include "components/views/style_holder.h"
#include "components/views/zerva_condition.h"
#include "components/views/zerva_stylesheet.h"
#include "storage/meta/meta_templates.h"

namespace Zervautils {

class TMetaStyleHolder : public TMetaComponent<TZervaStyleHolder> {
 public:
  TStoredPropNames get_stored_prop_names() override;
  bool set_parent_object(TZervaMetaObject*) override { return true; }
  AnsiString get_object_type() const override { return "TZervaStyleHolder"; }
  int get_child_count() const override { return 0; }
};

class TMetaStylesheet : public TMetaNodeComponent<TZervaStylesheet> {
 public:
  TStoredPropNames get_stored_prop_names() override;
  bool set_parent_object(TZervaMetaObject*) override { return true; }
  int enum_children(const TEnumChildProc& callback) override;
  AnsiString get_object_type() const override { return "TZervaStylesheet"; }
};

class TMetaCondition : public TMetaPersistent {
 public:
  // REQUIRES: condition_class is TZervaCondition or derives from it.
  explicit TMetaCondition(TMetaClass* condition_class) : class_(condition_class) {}
  // The meta object of a condition class name; null for a name the class
  // registry does not know as a condition class.
  static TMetaCondition* FromClassName(const AnsiString& class_name);

  TObject* create_object(TComponent* owner) override;
  bool check_object(TObject* object) override;
  void set_object_name(const AnsiString& name) override;
  // False for a parent object that is not a stylesheet.
  bool set_parent_object(TZervaMetaObject* parent) override;
  AnsiString get_object_type() const override { return class_->ClassName(); }
  AnsiString get_object_name() const override;
  int get_child_count() const override { return 0; }
  bool StoreProperty(const AnsiString& path) override;

 private:
  TMetaClass* class_;
};

}  // namespace Zervautils
