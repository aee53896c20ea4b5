// TZervaMetaReader: reads a metadata stream (meta_writer.h) back into
// components, creating them through the meta-object registry.
//
// The stream may be in text or binary form; the constructor reads its head
// (the root "TMetaDataObject" and its "Version"), ReadObject the one object
// that follows with its whole subtree. Objects are read through their meta
// objects: made (create_object, owned by the reader's owner), named, marked
// loading, their properties and children read, then attached to their
// parent (set_parent_object). After the tree, component references are
// resolved by name and every meta object's Loaded runs in reading order.
//
// The stream is untrusted: a bad head raises EOLAPCubeRead (162 neither
// form, 169 bad text, 183 another root class), an object of an unknown type
// is skipped (or raises 167 when skipping is off), an unknown property
// raises EReadError "Property '%s' does not exist in '%s'." unless unknown
// properties are ignored, nesting is bounded, and malformed values raise the
// object model's read errors. Components created before an error stay with
// the owner. Use on the stack, by one caller; main thread only.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/classes/collection.h"
#include "platform/classes/stream.h"
#include "storage/meta/meta_object.h"

namespace Zervautils {

class TInternalReader;
class TStreamProvider;

class TZervaMetaReader {
 public:
  // Opens source (at its position) and reads the stream's head; owner
  // receives the components created. REQUIRES: source outlives the reader
  // (BadArgument "src" for null).
  TZervaMetaReader(TStream* source, TComponent* owner);
  ~TZervaMetaReader();
  TZervaMetaReader(const TZervaMetaReader&) = delete;
  TZervaMetaReader& operator=(const TZervaMetaReader&) = delete;

  // The resource version of the stream's "Version"; 0 without one.
  int get_res_version() const { return res_version_; }

  // Reads the object after the head into object (its stored class name is
  // not compared) or, for null, into a new object of the stored type. The
  // object read as a component; null when it was skipped.
  TComponent* ReadObject(TObject* object);

  // Objects of types the registry does not know are skipped (default) or
  // refused (EOLAPCubeRead 167).
  bool skip_unknown_objects = true;
  // Properties the classes do not have are skipped instead of raising.
  bool ignore_unknown_properties = false;

  // ---- the steps of reading, used by the internal reader ----
  // Reads one object into meta, or into a meta object found for its stored
  // type; null when it was skipped. The reader keeps the meta object until
  // ReadObject ends.
  TZervaMetaObject* ReadMetaObject(TMetaObjectPtr meta, const TClosure<void(const AnsiString&)>& check = nullptr);
  void ReadObjectProperties(TZervaMetaObject* meta);
  void ReadObjectProperty(TZervaMetaObject* meta);
  void ReadObjectChildren(TZervaMetaObject* meta);
  // Skips the properties and children of an object whose header was read.
  void SkipObjectData();

  TComponent* owner() const { return owner_; }
  void set_owner(TComponent* owner) { owner_ = owner; }
  TZervaMetaObject* current_parent() const { return current_parent_; }
  void set_current_parent(TZervaMetaObject* parent) { current_parent_ = parent; }

 private:
  void read_head();
  void read_property(TPersistent* instance);
  void read_property_value(TPersistent* instance, const TPropInfo* prop);
  void read_collection(TCollection* collection);
  void finish_failed();
  // Watches the object meta describes, for unbind.
  void bind(TZervaMetaObject* meta);
  void unbind(const TPersistent* object);
  // Empties created_, last first.
  void release_created();

  std::unique_ptr<TStreamProvider> source_;
  std::unique_ptr<TInternalReader> reader_;
  TComponent* owner_;
  TZervaMetaObject* current_parent_ = nullptr;
  std::vector<TMetaObjectPtr> created_;
  int res_version_ = 0;
  int depth_ = 0;
  // The meta objects of created_ by the objects they describe. An object
  // that goes while the stream is read (a collection read again frees the
  // items of its first reading, and what they held) leaves its meta objects
  // unbound: it is not loaded.
  std::unordered_multimap<const TPersistent*, TZervaMetaObject*> bound_;
  TFreeWatch watch_{[this](const TPersistent* object) { unbind(object); }};

  friend class TInternalReader;
};

}  // namespace Zervautils
