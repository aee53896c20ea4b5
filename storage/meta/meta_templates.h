// The class tree of meta objects, bases first:
//
//   TMetaPersistent          Owner, WriteObjectProperties
//   MetaObjectT<T>           create_object, check_object for class T
//   TMetaComponent<T>        names and component parents
//   TMetaNodeComponent<T>    node parents and child nodes
//
// A concrete meta object derives from the one that fits its class and adds
// at least get_object_type and get_child_count.
#pragma once

#include <type_traits>

#include "components/foundation/node_component.h"
#include "components/foundation/zerva_raise.h"
#include "storage/meta/meta_object.h"
#include "storage/meta/meta_writer.h"

namespace Zervautils {

class TMetaPersistent : public TZervaMetaObject {
 public:
  // The object's owner when it is a component, else null.
  TComponent* Owner() override;
  // writer->WriteObjectProperties(object, get_stored_prop_names()).
  void WriteObjectProperties(TZervaMetaWriter* writer) override;
};

template <class T>
class MetaObjectT : public TMetaPersistent {
 public:
  // A new T made with owner (or with nothing, for a class whose constructor
  // takes none). A component is made through its class reference, as form
  // readers make them, so that its owner's insertions may pass it over.
  TObject* create_object(TComponent* owner) override {
    if constexpr (std::is_constructible_v<T, TComponent*>) {
      static_assert(std::is_same_v<typename T::TCreateArg, TComponent*>, "a component takes its owner");
      return T::StaticClass()->CreateInstance(owner);
    } else {
      static_assert(std::is_default_constructible_v<T>,
                    "a meta object needs a way to make its class");
      return new T();
    }
  }
  bool check_object(TObject* candidate) override {
    return candidate && candidate->InheritsFrom(T::StaticClass());
  }

 protected:
  // The bound object; EOLAPValueError 21 while unbound.
  T* typed_object() const {
    if (!object) RaiseNullArgument();
    return static_cast<T*>(object);
  }
};

template <class T>
class TMetaComponent : public MetaObjectT<T> {
 public:
  void set_object_name(const AnsiString& name) override {
    TZervaMetaObject::set_component_name(this->typed_object(), name);
  }
  // False for a parent whose object is not a component.
  bool set_parent_object(TZervaMetaObject* parent) override {
    TComponent* parent_component = nullptr;
    if (parent && parent->object) {
      parent_component = dynamic_cast<TComponent*>(parent->object);
      if (!parent_component) return false;
    }
    TZervaMetaObject::set_component_parent(this->typed_object(), parent_component);
    return true;
  }
  AnsiString get_object_name() const override { return this->typed_object()->Name(); }
};

template <class T>
class TMetaNodeComponent : public TMetaComponent<T> {
 public:
  // False for a parent whose object is not a node; a node parent is set
  // through the node's own parent test (EInvalidOperation for a wrong class).
  bool set_parent_object(TZervaMetaObject* parent) override {
    if (!parent || !parent->object) return true;
    auto* parent_node = dynamic_cast<TNodeComponent*>(parent->object);
    if (!parent_node) return false;
    this->typed_object()->set_parent_node(parent_node);
    return true;
  }
  int get_child_count() const override { return this->typed_object()->get_children()->Count(); }
  TObject* get_child(int index) const override {
    return this->typed_object()->get_child_node(index);
  }
};

}  // namespace Zervautils
