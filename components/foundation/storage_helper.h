// TStorageHelper: what the library's components use inside DefineProperties
// to stream what published-property streaming does not cover.
//
// - Versions: every component writes "CVer" (its component version, a text)
//   and "RVer" (its resource version, a text kept packed as
//   major << 24 | minor << 16 | release << 8 | build). A stream without them
//   reads as version "1.3.0.00".
// - Defined properties bound to a plain variable; the result tells what the
//   filer did: TStreamState::ssNone (the property was not in play), ssRead,
//   ssWritten.
// - Properties older versions stored under another name or on another object
//   (renamed properties, also paths such as "View.SourceFactName"), and
//   properties no longer used (skipped).
// - Nested objects written as "<prefix>.<name>" properties.
// - Collections of components, each item framed by the properties
//   "__ItemData__" (its class name) and "__ItemEnd__" (the bare 8-bit
//   integer tag); item classes define "__ItemEnd__" as a read-only property
//   whose reader only checks that tag.
// - Skipping of stored values that understands every string tag.
//
// A helper object lives on the stack of one DefineProperties call; the filer
// calls back into it while the property is defined, so it must outlive no
// such call. Static members need no object. Main thread only.
#pragma once

#include <cstdint>

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/ansi_string.h"

class TStrings;

// One rename: the property stored as old_name is read into new_name, a
// property path ("View.XAxisSource"); an empty or null new_name drops it. A
// map ends with an entry whose old_name is null.
struct TRenamePropMap {
  const char* old_name;
  const char* new_name;
};

// What the filer did with a property defined through the helper.
// Scoped: the platform controls have their own ssNone.
enum class TStreamState : uint8_t { ssNone = 0, ssRead = 1, ssWritten = 2 };

class TStorageHelper {
 public:
  // ---- versions ----
  static constexpr const char* ComponentVersion = "2.0.2.11";
  static constexpr const char* ResourceVersion = "2.0.0.03";
  static constexpr const char* NoVersion = "1.3.0.00";

  // The packed current resource version (0x02000003).
  static unsigned GetCurrentResourceVersion();
  // The versions of a new component.
  static void InitVersions(AnsiString& comp_version, unsigned& res_version);
  static void ResetCompVersion(AnsiString& comp_version);
  static void ResetResVersion(unsigned& res_version);
  // Packs "a.b.c.d": missing numbers count 0, each number is cut to its low
  // 8 bits, anything after the numbers is ignored.
  static unsigned convert(const AnsiString& text);
  // "a.b.c.dd": the top three bytes in decimal, the last with two digits.
  static AnsiString convert(unsigned packed);

  // ---- streaming without a helper object ----
  // The property being read (reader) or the property path prefix (writer);
  // empty for other filers.
  static AnsiString GetPropName(TFiler* filer);
  // Replaces that text; other filers ignore it.
  static void SetPropName(TFiler* filer, const AnsiString& name);
  // A value of any string tag (EReadError otherwise).
  static AnsiString ReadStringValue(TReader* reader);
  // An identifier of an integer type as its value: the type's registered
  // converter, then (for colours) the extra colour names; EReadError
  // "Invalid property value" when neither knows it.
  static int ReadIdentValue(const TTypeInfo* type, TReader* reader);
  // EReadError "Invalid property value".
  [[noreturn]] static void PropertyValueError();
  // Skip one stored value, list, collection or property list. Nesting is
  // bounded: a hostile stream raises EReadError instead of recursing on.
  static void SkipPropertyValue(TReader* reader);
  static void SkipList(TReader* reader);
  static void SkipCollection(TReader* reader);
  static void SkipProperties(TReader* reader);
  // Runs object's defined properties on filer; a string list read by a
  // reader takes its "Strings" through ReadStringValue.
  static void DefineProperties(TPersistent* object, TFiler* filer);
  // A collection value: each item's properties in a list, no order index.
  // REQUIRES: collection is not null (EOLAPValueError 21 otherwise).
  static void WriteCollection(TCollection* collection, TWriter* writer);

  using TComponentProc = TClosure<void(TComponent* component)>;
  using TNextComponent = TClosure<TComponent*()>;
  // Reads a component collection; its components are created under owner
  // and parent. With item_class, a class that is not item_class or derived
  // from it is refused before anything of it is made: EReadError 174 naming
  // both classes. An item not opened by "__ItemData__": EOLAPCubeRead 0. The
  // reader's owner and parent are restored, also on failure.
  static void ReadComponentCollection(TReader* reader, TComponent* owner, TComponent* parent,
                                      TMetaClass* item_class);
  // The same, handing each component read to callback (may be empty).
  static void ReadComponentCollection(TReader* reader, TComponent* owner, TComponent* parent,
                                      const TComponentProc& callback);
  // Writes the components next returns, until it returns null.
  static void WriteComponentCollection(TWriter* writer, const TNextComponent& next);
  static bool CollectionsEqual(TCollection* a, TComponent* owner_a, TCollection* b,
                               TComponent* owner_b);

  // ---- on a helper object, inside one DefineProperties call ----
  // "CVer" / "RVer", always written. After writing or reading, the variable
  // holds the version written or read.
  void DefineComponentVersion(TFiler* filer, AnsiString& comp_version);
  void DefineResourceVersion(TFiler* filer, unsigned& res_version);
  // A property bound to v, written when has_data is set.
  TStreamState DefineProperty(TFiler* filer, const char* name, int& v, bool has_data);
  TStreamState DefineProperty(TFiler* filer, const char* name, AnsiString& v, bool has_data);
  TStreamState DefineProperty(TFiler* filer, const char* name, bool& v, bool has_data);
  // A read-only integer property whose stored value may also be an
  // identifier of type (EReadError for one the type does not know).
  bool ReadProperty(TFiler* filer, const char* name, int& v, const TTypeInfo* type);
  // A read-only property whose stored value is skipped; always true.
  bool IgnoreProperty(TFiler* filer, const char* name);
  // Reads the property being read under its new name, by the first entry of
  // map whose old name it matches (see below); no match does nothing.
  void ReadRenamedProperty(TFiler* filer, TPersistent* object, const TRenamePropMap* map);
  // One rename; true when the property was read (or dropped). A stored name
  // matches old_name when it equals it, ignoring case, or continues it with
  // "." and more: "Old.X" is then read as new_name + ".X". The new path is
  // followed from object through its published object properties; what
  // remains is read by the last object's published or defined property.
  // Exception "Error renaming property '%s' to '%s'." when the path crosses
  // an empty object property or nothing consumes the value. Readers only.
  bool ReadRenamedProperty(TFiler* filer, TPersistent* object, const char* old_name,
                           const char* new_name);
  // Reads a property written by WriteObject: "<prefix>.<name>" into
  // object's name (a path is followed as above). A property named exactly
  // prefix is skipped; "<prefix>x" does not match.
  bool ReadObject(TFiler* filer, TPersistent* object, const AnsiString& prefix);
  // Writes object's properties as "<prefix>.<name>"; a component not yet
  // being written sees its writing state meanwhile. Writers only.
  void WriteObject(TFiler* filer, TPersistent* object, const AnsiString& prefix);

  // What the last property defined through this helper did.
  TStreamState state() const { return state_; }

 private:
  // Binds one value to a defined property through its reader and writer calls.
  template <class Read, class Write>
  TStreamState define_bound(TFiler* filer, const char* name, Read read, Write write, bool has_data);
  bool read_renamed(TFiler* filer, TPersistent* object, const char* old_name, const char* new_name);
  static void write_object_data(TPersistent* object, TWriter* writer);

  TPersistent* instance_ = nullptr;
  const TPropInfo* prop_info_ = nullptr;
  TStreamState state_ = TStreamState::ssNone;
};
