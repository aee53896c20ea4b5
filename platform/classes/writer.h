// TWriter: writes components and values as binary form streams ("TPF0").
//
// Values take the smallest tag that holds them (WriteInteger: vaInt8, vaInt16,
// vaInt32, then vaInt64; WriteString: vaString up to 255 bytes, else
// vaLString). A component writes itself through its WriteState (base:
// WriteData): its header, its stored published properties and defined
// properties, then its children (GetChildren). With an ancestor
// (WriteDescendent), only values that differ from the ancestor's are written,
// components the ancestor has carry ffInherited, and a child whose place
// differs from the one a reader would give it carries ffChildPos; without
// one, values equal to the declared default are left out.
//
// Output is buffered; the destructor flushes it (FlushBuffer flushes on
// demand).
#pragma once

#include "platform/classes/collection.h"
#include "platform/classes/filer.h"

class TWriter : public TFiler {
 public:
  TWriter(TStream* stream, int buffer_size);
  ~TWriter() override;

  void DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc& write,
                      bool has_data) override;
  void DefineBinaryProperty(const AnsiString& name, const TStreamProc& read, const TStreamProc& write,
                            bool has_data) override;
  void FlushBuffer() override;

  // ---- values ----
  void Write(const void* buffer, int64_t count);
  void WriteValue(TValueType value);
  void WriteSignature();
  void WritePrefix(TFilerFlags flags, int child_pos);
  // A short string (length byte, no tag); EWriteError beyond 255 bytes.
  void WriteStr(const AnsiString& value);
  void WriteString(const AnsiString& value);
  // vaWString: the UTF-8 text as UTF-16.
  void WriteWideString(const AnsiString& value);
  void WriteUTF8String(const AnsiString& value);
  void WriteInteger(int64_t value);
  void WriteBoolean(bool value);
  void WriteChar(char value);
  // vaExtended.
  void WriteFloat(double value);
  void WriteSingle(float value);
  void WriteCurrency(Currency value);
  void WriteDate(TDateTime value);
  // vaIdent, or vaFalse/vaTrue/vaNil/vaNull for "False", "True", "nil", "Null".
  void WriteIdent(const AnsiString& ident);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  // EWriteError for a variant type that has no stream form.
  void WriteVariant(const Variant& value);
  void WriteCollection(TCollection* collection);
  int64_t Position() const;

  // ---- components ----
  void WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }
  // The signature, then root (with Root and LookupRoot set to it).
  void WriteDescendent(TComponent* root, TComponent* ancestor);
  // One component, within the current root.
  void WriteComponent(TComponent* component);
  // Writes one component's header, properties and children.
  virtual void WriteData(TComponent* instance);
  // The stored published properties, then the defined ones.
  void WriteProperties(TPersistent* instance);
  void WriteProperty(TPersistent* instance, const TPropInfo* prop);

  // Prefix of the property names written ("Font." inside a sub-object).
  // The root, also the one references are named against.
  void SetRoot(TComponent* root) override;
  const AnsiString& PropPath() const { return prop_path_; }
  void SetPropPath(const AnsiString& path) { prop_path_ = path; }

 private:
  void write_byte(uint8_t b) { Write(&b, 1); }
  void write_prop_name(const AnsiString& name);
  void write_sub_object(TPersistent* value, TPersistent* ancestor_value, const AnsiString& name);
  // What a reference is written as, relative to the lookup root.
  AnsiString reference_name(TComponent* component, TComponent* lookup_root) const;
  bool same_value(TPersistent* instance, TPersistent* ancestor, const TPropInfo* prop, const TPropInfo* ancestor_prop);

  AnsiString prop_path_;
  TComponent* root_ancestor_ = nullptr;
  // Children of the current component's ancestor not yet matched, in order,
  // to find each child's ancestor and whether it needs a position.
  std::vector<TComponent*> ancestor_children_;
  // Index of the next child among its parent's children.
  int child_index_ = 0;
  // Position the next WriteData writes in the prefix (-1: none).
  int child_pos_ = -1;
};

// Whether two collections are written as the same bytes, the component
// references of each taken relative to its owner (a null collection equals
// nothing).
bool CollectionsEqual(TCollection* a, TCollection* b, TComponent* owner_a, TComponent* owner_b);
