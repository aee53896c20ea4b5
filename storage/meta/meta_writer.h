// TZervaMetaWriter: writes a tree of components as a metadata stream, walking
// it only through meta objects (meta_object.h).
//
// The stream is a component stream: the signature, a root object
// "TMetaDataObject" (no name) whose one property "Version" holds the current
// resource version as text, then one child object per WriteObject. Each
// object is its meta object's type and object name, its stored properties
// (those of the meta object's stored-property list, in list order, or every
// stored published property when it has none), its defined properties (only
// those the meta object's StoreProperty accepts), then the children the meta
// object enumerates. Nested persistents are written under dotted names,
// collections as collection values, references to other components by name.
// WriteOut ends the stream and converts it to the text form.
//
// Use on the stack: construct, WriteObject per top-level component, WriteOut
// once. Meta objects are looked up and freed by WriteObject. Main thread only.
#pragma once

#include <memory>

#include "platform/classes/memory_stream.h"
#include "platform/classes/persistent.h"

namespace Zervautils {

class TZervaMetaObject;
class TInternalWriter;

class TZervaMetaWriter {
 public:
  // Writes the stream's head: signature, root header and "Version".
  TZervaMetaWriter();
  ~TZervaMetaWriter();
  TZervaMetaWriter(const TZervaMetaWriter&) = delete;
  TZervaMetaWriter& operator=(const TZervaMetaWriter&) = delete;

  // The current resource version (0x02000003).
  static int get_res_version();

  // Writes object and its subtree as the next child of the object being
  // written (of the root at top level); an object without meta object is
  // left out. EOLAPValueError 21 for null. An enumeration property holding a
  // value outside its type raises EOLAPCubeWrite 173.
  void WriteObject(TObject* object);
  // Ends the root's children and writes the whole stream in text form to
  // output. EOLAPValueError 21 for null. Call once, after the last
  // WriteObject.
  void WriteOut(TStream* output);

  // ---- called back by meta objects ----
  // Writes the stored properties of object named in names (null: every
  // stored property, then its defined properties unfiltered), then, with a
  // list, the defined properties that StoreProperty accepts.
  void WriteObjectProperties(TPersistent* object, const AnsiString* names);
  // Whether the current meta object stores the defined property at path.
  bool StoreProperty(const AnsiString& path);

 private:
  void WriteMetaObject();
  void WriteObjectProperties();
  void WriteDefinedProperties(TPersistent* object);

  std::unique_ptr<TMemoryStream> memory_;
  std::unique_ptr<TInternalWriter> writer_;
  TZervaMetaObject* current_ = nullptr;
};

}  // namespace Zervautils
