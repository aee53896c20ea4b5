// TReader: reads binary form streams ("TPF0") into components.
//
// Values are read by their tags (filer.h); the typed readers accept every
// tag that holds their kind (ReadInteger: vaInt8/16/32; ReadString: the four
// string tags ...) and raise EReadError for any other. Components are read
// in two phases: a component the stream names is first constructed
// completely (owned by Owner(), with csLoading and csReading set), then its
// properties and children are read into it; after the whole tree, component
// references are resolved by name and Loaded is called on every component
// read, in reading order. A component reads its own properties and children
// through its ReadState (base: ReadData). Children are owned by the
// GetChildOwner of the component whose list holds them (the root when it
// names none) and get its GetChildParent as parent (SetParentComponent, when
// they HasParent); a child position (ffChildPos) goes to that parent's
// SetChildOrder once the child is read.
//
// The stream is untrusted: every length and count is checked against the
// bytes left before anything is allocated, nesting is bounded, and a short
// or malformed stream raises EReadError (EClassNotFound for a class that is
// not registered or is not of the kind the place needs).
//
// Inside global loading (global_loading.h), a root is read into the
// innermost bracket open when its reading starts, whichever bracket (if any)
// was open when the reader was made; a reader never touches a bracket that
// has ended.
//
// When destroyed, the reader moves the stream back to the first byte it has
// not consumed.
#pragma once

#include <memory>

#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/global_loading.h"

class TReader;
// Handled set true: the error is ignored and reading goes on.
using TReaderError = TClosure<void(TReader* reader, const AnsiString& message, bool& handled)>;

class TReader : public TFiler {
 public:
  TReader(TStream* stream, int buffer_size);
  ~TReader() override;

  void DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc& write,
                      bool has_data) override;
  void DefineBinaryProperty(const AnsiString& name, const TStreamProc& read, const TStreamProc& write,
                            bool has_data) override;
  // Gives the bytes read ahead back to the stream.
  void FlushBuffer() override;

  // ---- values ----
  TValueType ReadValue();
  // The next tag, not consumed.
  TValueType NextValue();
  // Consumes the next tag; EReadError unless it is value.
  void CheckValue(TValueType value);
  // Skips one whole value (lists, collections and sets included).
  void SkipValue();
  // Reads one whole value and writes it unchanged to writer.
  void CopyValue(TWriter* writer);
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  void ReadSignature();
  // The filer flags and, with ffChildPos, the child position (else -1).
  void ReadPrefix(TFilerFlags& flags, int& child_pos);
  // A short string (length byte, no tag).
  AnsiString ReadStr();
  // vaString, vaLString, vaWString or vaUTF8String, as UTF-8 bytes.
  AnsiString ReadString();
  AnsiString ReadWideString() { return ReadString(); }
  int ReadInteger();
  int64_t ReadInt64();
  bool ReadBoolean();
  char ReadChar();
  double ReadFloat();
  float ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  // vaIdent, or the words of vaFalse, vaTrue, vaNil and vaNull.
  AnsiString ReadIdent();
  Variant ReadVariant();
  // Reads a vaCollection value into collection: clears it, then adds an
  // item per list.
  void ReadCollection(TCollection* collection);
  // Raw bytes; EReadError when the stream ends first.
  void Read(void* buffer, int64_t count);
  int64_t Position() const;
  void SetPosition(int64_t position);

  // ---- components ----
  // Reads the signature and the root component into root, or into a new
  // instance of the stream's class (registered, a TComponent) when root is
  // null; references are resolved and Loaded called before it returns
  // (inside global loading, NotifyGlobalLoading does that).
  TComponent* ReadRootComponent(TComponent* root);
  // Reads one component (header, properties, children) into component, or
  // into a new one owned by Owner() (with ffInherited: the existing one of
  // that name).
  TComponent* ReadComponent(TComponent* component);
  // Called with the stream's class name before a component is created; it
  // raises to refuse the class, so that nothing of it is made.
  using TClassCheck = TClosure<void(const AnsiString& class_name)>;
  // The same; check (when set) vets the class of the component the call
  // would create (its children are read as usual).
  TComponent* ReadComponent(TComponent* component, const TClassCheck& check);
  // Reads instance's properties, then its children (what
  // TComponent::ReadState does by default).
  void ReadData(TComponent* instance);
  // Reads one "name value" pair into instance: a published property
  // (dotted names reach owned sub-objects) or a property the instance
  // defines; an unknown name is skipped and reported through Error.
  void ReadProperty(TPersistent* instance);
  // Reads the next value into prop of instance.
  void ReadPropValue(TPersistent* instance, const TPropInfo* prop);

  // References are collected between BeginReferences and EndReferences;
  // FixupReferences resolves those it can, but none whose object, holding
  // component or root went in between, whatever freed it (a collection read
  // again frees the items of its first reading); inside global loading the
  // bracket keeps those it cannot resolve yet.
  void BeginReferences();
  void FixupReferences();
  void EndReferences();

  // Offered every reading error; true means ignore it. Base: OnError.
  virtual bool Error(const AnsiString& message);
  TReaderError OnError;

  TComponent* Owner() const { return owner_; }
  void SetOwner(TComponent* owner) { owner_ = owner; }
  TComponent* Parent() const { return parent_; }
  void SetParent(TComponent* parent) { parent_ = parent; }
  void SetRoot(TComponent* root) override;
  // The name of the property being read; cleared when a defined property
  // takes the value.
  const AnsiString& PropName() const { return prop_name_; }
  void SetPropName(const AnsiString& name) { prop_name_ = name; }

 private:
  uint8_t read_byte();
  uint8_t peek_byte();
  void fill();
  // EReadError unless count more bytes can still be read.
  void check_available(int64_t count);
  void copy_bytes(TWriter* writer, int64_t count);
  void property_error(const AnsiString& name);
  // A new component of the registered class class_name, or EClassNotFound.
  TComponent* create_component(const AnsiString& class_name, TComponent* owner);
  void add_loaded(TComponent* component);
  TObject* find_sub_object(TPersistent*& instance, AnsiString& name);
  // Where the components read go: while a root is read, its bracket's list
  // or the reader's own; otherwise the innermost open bracket's list, or
  // the reader's own.
  TLoadList& loaded_list();
  // The component that holds the properties of instance: the one being read,
  // else the nearest component up instance's owner chain.
  TComponent* holder_of(TPersistent* instance) const;

  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
  AnsiString prop_name_;
  int depth_ = 0;
  TLoadList own_loaded_;
  // While a root is read: the bracket open when it started (null outside
  // global loading), and the list its components go to.
  std::shared_ptr<global_loading_detail::TGroup> group_;
  TLoadList* loaded_ = nullptr;
  TFixupList fixups_;
  bool references_ = false;
  TComponent* reading_ = nullptr;  // whose state is being read
};
