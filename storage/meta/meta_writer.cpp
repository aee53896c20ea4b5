/*
 * Builds a binary component stream in memory and turns it into text at the end. WriteObject finds
 * the meta object of a component, makes it current and writes its header; the meta object then
 * calls back to have its properties written, and its children come back through WriteObject. The
 * internal writer puts out the values and asks the current meta object which defined properties to
 * keep. The constructor leaves the root's child list open, and WriteOut closes it, so objects must
 * be written between the two.
 */
#include "storage/meta/meta_writer.h"

#include "components/foundation/nested_streaming.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/writer_emulator.h"
#include "components/foundation/zerva_component.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/object_text.h"
#include "platform/classes/writer.h"
#include "storage/meta/meta_object.h"

namespace Zervautils {

namespace {

constexpr const char* kWrittenRootClass = "TMetaDataObject";

// The writing state may sit in the component's own state or in the separate object state of a
// TZervaComponent, so both are checked.
bool is_writing(TComponent* component) {
  if (component->ComponentState().Contains(csWriting)) return true;
  auto* own = dynamic_cast<TZervaComponent*>(component);
  return own && own->object_state().Contains(csWriting);
}

// Restores a string when it goes.
class PathGuard {
 public:
  explicit PathGuard(AnsiString& path) : path_(path), saved_(path) {}
  ~PathGuard() { path_ = saved_; }
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;
  const AnsiString& saved() const { return saved_; }

 private:
  AnsiString& path_;
  AnsiString saved_;
};

}  // namespace

// The writer of the binary stream. It writes properties by kind (the
// metadata stream's own rules for enumerations, references, nested objects
// and collections; the object model's for everything else) and filters the
// defined properties of the object being written through the meta object.
class TInternalWriter : public TWriter, public TPersistentPropertyWriter {
 public:
  TInternalWriter(TZervaMetaWriter* meta_writer, TStream* stream)
      : TWriter(stream, 4096), meta_writer_(meta_writer) {}

  void DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc& write,
                      bool has_data) override {
    // The filter works only inside WriteDefinedProperties. Nested objects reached from the stored
    // properties are written at depth 0, so their defined properties pass unfiltered.
    if (defined_depth > 0) {
      if (!has_data) return;
      if (!meta_writer_->StoreProperty(property_path + name)) return;
    }
    PathGuard guard(property_path);
    // Whatever the write procedure defines in turn gets this prefix: "Items" defined inside "Data"
    // is asked for as "Data.Items".
    property_path += name + ".";
    TWriter::DefineProperty(name, read, write, has_data);
  }

  void WritePersistentProperties(TPersistent* object) override { write_all(object); }

  // Every stored property by kind, then the defined properties.
  void write_all(TPersistent* object) {
    write_stored(object);
    TStorageHelper::DefineProperties(object, this);
  }

  void write_stored(TPersistent* object) {
    for (const TPropInfo* prop : GetPropList(object->ClassType()))
      if (IsStoredProp(object, prop)) write_property(object, prop);
  }

  void write_property(TPersistent* instance, const TPropInfo* prop) {
    const TTypeInfo* type = prop->PropType;
    switch (type->Kind) {
      case tkMethod:
        return;
      case tkEnumeration: {
        if (!prop->Writable()) return;
        const int64_t value = GetOrdProp(instance, prop);
        // Checked before anything of this property is written, since an ordinal outside the type's
        // range has no enumeration name to stand for it.
        if (value < type->MinValue || value > type->MaxValue) {
          const TVarRec args[] = {static_cast<int>(value), property_path + prop->Name};
          throw EOLAPCubeWrite(ERR_METADATA_ENUM_RANGE, args, 1);
        }
        WriteProperty(instance, prop);
        return;
      }
      case tkClass: {
        TObject* value = GetObjectProp(instance, prop);
        if (!value) return;
        auto* component = dynamic_cast<TComponent*>(value);
        // A component that is not a subcomponent belongs elsewhere, so only its name is written,
        // and only if the property can be set again on reading. Subcomponents and other
        // persistents are written in place, even under a read-only property.
        if (component && !component->ComponentStyle().Contains(csSubComponent)) {
          if (!prop->Writable()) return;
          WriteStr(PropPath() + prop->Name);
          WriteIdent(TZervaMetaObject::GetObjectName(component));
          return;
        }
        if (auto* persistent = dynamic_cast<TPersistent*>(value))
          write_nested(prop->Name, persistent);
        else
          WriteProperty(instance, prop);
        return;
      }
      default:
        WriteProperty(instance, prop);
    }
  }

  void write_nested(const AnsiString& name, TPersistent* value) {
    PathGuard internal(property_path);
    // Two paths are kept in step here: property_path is what the meta object is asked about, and
    // PropPath is the prefix the platform writer puts before names. Both go back to their old
    // values on return or exception.
    AnsiString platform_path = PropPath();
    struct PlatformPath {
      TWriter* writer;
      AnsiString saved;
      ~PlatformPath() { writer->SetPropPath(saved); }
    } restore{this, platform_path};
    property_path += name + ".";
    SetPropPath(platform_path + name + ".");
    auto* component = dynamic_cast<TComponent*>(value);
    // A component not yet in the writing state goes through the emulator, which gets write_all as
    // its callback. One already being written is written directly below.
    if (component && !is_writing(component)) {
      TWriterEmulator emulator([this](TPersistent* object, TWriter*) { write_all(object); }, this);
      emulator.WriteComponent(component);
      return;
    }
    write_all(value);
    auto* collection = dynamic_cast<TCollection*>(value);
    if (!collection) return;
    // The collection's own properties are already out under dotted names. Its items follow as a
    // value named by the collection itself, so the prefix goes back to the outer path first. It is
    // then cleared, because names inside an item are relative to that item.
    SetPropPath(platform_path);
    WriteStr(platform_path + name);
    SetPropPath("");
    // All items share one path without an index, so a property "Data" of any item in "Columns" is
    // "Columns.Items[].Data".
    property_path += "Items[].";
    WriteValue(vaCollection);
    for (int i = 0; i < collection->Count(); ++i) {
      WriteListBegin();
      write_all(collection->Items(i));
      WriteListEnd();
    }
    // Ends the collection; the end inside the loop closes just one item.
    WriteListEnd();
  }

  // Greater than 0 while the current object's own defined properties are
  // written: only then does the meta object filter them.
  int defined_depth = 0;
  // The dotted path of the property being written, relative to the current
  // object.
  AnsiString property_path;

 private:
  TZervaMetaWriter* meta_writer_;
};

TZervaMetaWriter::TZervaMetaWriter()
    : memory_(std::make_unique<TMemoryStream>()),
      writer_(std::make_unique<TInternalWriter>(this, memory_.get())) {
  // The order is that of a component stream: signature, class name, object name, then properties.
  // The list end closes the root's properties only, so what follows is read as its children.
  writer_->WriteSignature();
  writer_->WriteStr(kWrittenRootClass);
  writer_->WriteStr("");
  writer_->WriteStr("Version");
  writer_->WriteString(TStorageHelper::convert(TStorageHelper::GetCurrentResourceVersion()));
  writer_->WriteListEnd();
}

TZervaMetaWriter::~TZervaMetaWriter() {
  // The writer holds a pointer to the memory stream, so it must go first.
  writer_.reset();
  memory_.reset();
}

int TZervaMetaWriter::get_res_version() {
  return static_cast<int>(TStorageHelper::GetCurrentResourceVersion());
}

void TZervaMetaWriter::WriteObject(TObject* object) {
  if (!object) RaiseNullArgument();
  TMetaObjectPtr meta = TZervaMetaObject::GetMetaObject(get_res_version(), object);
  if (!meta) return;
  // WriteObject calls itself for children, so the parent's meta object and root must come back
  // afterwards, also on an exception. Being declared after meta, this resets current_ before the
  // child's meta object is released.
  struct Restore {
    TZervaMetaWriter* self;
    TZervaMetaObject* current;
    TComponent* root;
    ~Restore() {
      self->current_ = current;
      self->writer_->SetRoot(root);
    }
  } restore{this, current_, writer_->Root()};
  current_ = meta.get();
  writer_->SetRoot(meta->Owner());
  WriteMetaObject();
}

void TZervaMetaWriter::WriteMetaObject() {
  writer_->WriteStr(current_->get_object_type());
  writer_->WriteStr(current_->get_obj_name());
  WriteObjectProperties();
  // The first list end closes the properties and the last one closes the children. Both are needed
  // even for an object without children.
  writer_->WriteListEnd();
  current_->enum_children([this](TObject* child) { WriteObject(child); });
  writer_->WriteListEnd();
}

void TZervaMetaWriter::WriteObjectProperties() {
  TZervaMetaObject* meta = current_;
  // The old state is put back as a whole, so an object that was already in the writing state stays
  // in it.
  const TComponentState before = meta->get_object_state();
  meta->set_object_state(before + TComponentState{csWriting});
  try {
    meta->WriteObjectProperties(this);
  } catch (...) {
    meta->set_object_state(before);
    throw;
  }
  meta->set_object_state(before);
}

void TZervaMetaWriter::WriteObjectProperties(TPersistent* object, const AnsiString* names) {
  if (!object) RaiseNullArgument();
  if (!names) {
    writer_->write_all(object);
    return;
  }
  // The list ends at the first empty name. Names the class does not have are skipped, and an empty
  // list leaves just the defined properties.
  for (; !names->empty(); ++names) {
    const TPropInfo* prop = GetPropInfo(object, *names);
    if (prop && IsStoredProp(object, prop)) writer_->write_property(object, prop);
  }
  WriteDefinedProperties(object);
}

void TZervaMetaWriter::WriteDefinedProperties(TPersistent* object) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(writer_->defined_depth);
  TStorageHelper::DefineProperties(object, writer_.get());
}

bool TZervaMetaWriter::StoreProperty(const AnsiString& path) {
  return !current_ || current_->StoreProperty(path);
}

void TZervaMetaWriter::WriteOut(TStream* output) {
  if (!output) RaiseNullArgument();
  // Closes the child list left open by the constructor. The flush must come before the rewind, so
  // that the conversion finds every byte in memory.
  writer_->WriteListEnd();
  writer_->FlushBuffer();
  memory_->SetPosition(0);
  ObjectBinaryToText(memory_.get(), output);
}

}  // namespace Zervautils
