// TZervaMetaObject: a small heap object that stands beside one component or
// persistent object and tells the storage code how to treat it: its stored
// type and object name, which of its properties are stored, its children, how
// an object of its kind is made, named and given a parent, how its component
// state is read and changed, and how its properties are copied from another
// object of the same kind.
//
// Meta objects are made on demand by creator functions kept in a
// process-wide registry under class names. A meta object lives for one
// write, read or copy: whoever obtains it owns it (the lookups hand out a
// TMetaObjectPtr). It never owns the object it describes.
//
// The registry is ordered by byte-wise (case-sensitive) comparison of the
// names; one creator may stand under many names. It is made on first use,
// together with the built-in names (builtin_meta_objects.h), and freed by
// FinalizeMetaObjects at library shut-down. Main thread only: it has no
// lock, registrations happen when packages start and end.
#pragma once

#include <memory>

#include "components/foundation/zerva_component.h"

namespace Zervautils {

class TZervaMetaObject;
class TZervaMetaWriter;

using TMetaObjectPtr = std::unique_ptr<TZervaMetaObject>;

// Makes a meta object for class_name or object (null when asked by name
// alone); null when it does not handle them. The result may be unbound (its
// object null): the registry binds it. The caller owns the result.
using MetaObjectCreator = TZervaMetaObject* (*)(int version, const AnsiString& class_name,
                                                TObject* object);

// A stored-property list: names ended by an empty string. Null means "no
// list": every stored published property is stored.
using TStoredPropNames = const AnsiString*;

class TZervaMetaObject {
 public:
  using TEnumChildProc = TClosure<void(TObject* child)>;

  TZervaMetaObject() = default;
  TZervaMetaObject(const TZervaMetaObject&) = delete;
  TZervaMetaObject& operator=(const TZervaMetaObject&) = delete;
  // Frees the meta object only, never the object.
  virtual ~TZervaMetaObject() = default;

  // The effective component state of a TZervaComponent (its extra state
  // united with the object model's); EOLAPMetadata 182 for other objects.
  virtual TComponentState get_object_state() const;
  // Replaces a TZervaComponent's extra state; EOLAPMetadata 182 otherwise.
  virtual void set_object_state(TComponentState state);
  // A TZervaComponent's InitBeforeReading; nothing for other objects.
  virtual void InitBeforeReading();
  // A component's Loaded; nothing for other objects.
  virtual void Loaded();
  // The component against which references are written and resolved.
  virtual TComponent* Owner() = 0;
  // Base: AssignSimpleProps(source, get_stored_prop_names()).
  virtual void assign(TObject* source);
  // Whether a defined property of this path is stored (see the .cpp).
  virtual bool StoreProperty(const AnsiString& path);
  // Base: null (no list).
  virtual TStoredPropNames get_stored_prop_names();
  virtual void WriteObjectProperties(TZervaMetaWriter* writer) = 0;
  // A meta object for a child of that stored type, made by this one; base:
  // null.
  virtual TMetaObjectPtr GetMetaObject(const AnsiString& type_name);
  // A new object of the described kind under owner; the caller binds it.
  virtual TObject* create_object(TComponent* owner) = 0;
  // Whether object is of the described kind.
  virtual bool check_object(TObject* object) = 0;
  virtual void set_object_name(const AnsiString& name) = 0;
  // False when parent is not acceptable.
  virtual bool set_parent_object(TZervaMetaObject* parent) = 0;
  // Hands every child to callback, except nodes kept out of micro cubes;
  // returns the child count.
  virtual int enum_children(const TEnumChildProc& callback);
  virtual AnsiString get_object_type() const = 0;
  // Base: empty.
  virtual AnsiString get_object_name() const;
  virtual int get_child_count() const = 0;
  // Base: ERangeError "List index %d is out of range.".
  virtual TObject* get_child(int index) const;

  // ---- the registry ----
  // Enters creator under name: a null creator or the same creator again is
  // ignored; another creator under a taken name raises EOLAPMetadata 181 and
  // leaves the entry as it was.
  static void RegisterMetaObject(const AnsiString& name, MetaObjectCreator creator);
  // Removes the entry of name, whatever its creator; unknown names are
  // ignored.
  static void UnRegisterMetaObject(const AnsiString& name);
  // The meta object of object, bound to it, from the first creator in name
  // order that answers; null for a null object or when none answers. A
  // creator's unbound answer that rejects the object raises EOLAPMetadata
  // 183.
  static TMetaObjectPtr GetMetaObject(int version, TObject* object);
  // An unbound meta object from the creator registered under exactly
  // class_name; null when there is none.
  static TMetaObjectPtr GetMetaObject(int version, const AnsiString& class_name);
  // Frees the registry (library shut-down); a later use makes it anew.
  static void FinalizeMetaObjects();

  // ---- copying and naming ----
  // Copies source's stored properties into dest through dest's meta object;
  // EOLAPMetadata 167 when dest has none. REQUIRES: dest and source not null
  // (EOLAPValueError 21).
  static void Assign(TObject* dest, TObject* source);
  // The name under which object is stored or referred to: a component's
  // name, made for it when it has none (its class name without the first
  // letter, then a number); empty for other objects.
  static AnsiString GetObjectName(TObject* object);
  // Names component uniquely within its owner: name, else name followed by
  // 2, then 3 ... appended one after another (Cube, Cube2, Cube23 ...); the
  // component's own name counts as taken. Returns the name given; errors of
  // SetName pass through.
  static AnsiString set_component_name(TComponent* component, AnsiString name);
  // Gives component its parent component; nothing for a null parent.
  static void set_component_parent(TComponent* component, TComponent* parent);

  // Checks source (EOLAPMetadata 183 when check_object refuses it), then
  // assign(source). REQUIRES: bound; source not null (EOLAPValueError 21).
  void Assign(TObject* source);
  // Copies published properties of source into the bound object: those of
  // names (also when not stored), or with null names every property stored
  // on either side, nested persistents into the existing objects, and
  // collections and string lists as a whole. Component references are not
  // copied. EOLAPMetadata 172 for a property of another type. REQUIRES:
  // bound; source not null (EOLAPValueError 21).
  void AssignSimpleProps(TObject* source, TStoredPropNames names);
  // The object name written to metadata: get_object_name(), else
  // GetObjectName(object).
  AnsiString get_obj_name() const;
  // EOLAPMetadata 183 naming object and this meta object's type.
  [[noreturn]] void invalid_object(TObject* object) const;
  // EOLAPMetadata 184 naming parent's type and this meta object's type.
  [[noreturn]] void invalid_parent(TZervaMetaObject* parent) const;

  // The object described; null until bound.
  TObject* object = nullptr;
  // The packed resource version under which the object is written, read or
  // copied; set by every registry lookup.
  int version = 0;
  // StoreProperty's answer for a path that contains a dot. On by default, so
  // that nested data is never dropped unasked.
  bool store_nested_paths = true;
};

}  // namespace Zervautils
