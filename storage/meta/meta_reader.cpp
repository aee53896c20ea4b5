/*
 * Rebuilds a component tree from a binary or text stream; text is converted to binary first, so
 * one reader serves both. The constructor consumes the root's header and version, then ReadObject
 * recurses through ReadMetaObject, which takes each object's header, properties and children in
 * stream order. Component collections lead back into ReadMetaObject through ReadNestedComponent.
 * The recursion shares current_parent_ and owner_, which are put back on the way out, while
 * created_ keeps the meta objects alive until references are fixed up and Loaded has run.
 */
#include "storage/meta/meta_reader.h"

#include "components/foundation/nested_streaming.h"
#include "components/foundation/property_path.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/filer_const.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/classes/read_depth_guard.h"
#include "platform/classes/reader.h"
#include "platform/rtl/format.h"
#include "storage/meta/stream_provider.h"

namespace Zervautils {

namespace {

constexpr const char* kMetaRootClass = "TMetaDataObject";
constexpr const char* kUnknownProperty = "Property '%s' does not exist in '%s'.";

// Deeper than any real component tree; bounds the recursion on hostile
// input (objects, nested components and collections count alike).
constexpr int kMaxDepth = 100;

bool is_string_kind(TTypeKind k) { return k == tkString || k == tkLString || k == tkWString; }

[[noreturn]] void read_error(int id, const AnsiString& first, const AnsiString& second = {}) {
  const TVarRec args[] = {first, second};
  // The last argument is the highest index used in args: 0 passes first alone, 1 passes both.
  throw EOLAPCubeRead(id, args, second.empty() ? 0 : 1);
}

}  // namespace

// The reader of the binary stream: ignores unknown properties when asked,
// and reads the components of component collections through the metadata
// reader.
class TInternalReader : public TReader, public TNestedComponentReader {
 public:
  TInternalReader(TZervaMetaReader* meta_reader, TStream* source)
      : TReader(source, 4096), meta_reader_(meta_reader) {}

  bool Error(const AnsiString& message) override {
    const AnsiString lower = LowerCase(message);
    // "Property 'Foo' does not exist in 'TBar'." is accepted: lowered, it starts with the 8
    // letters of "property", and the second search begins after them. Returning true lets
    // read_property carry on with the next property.
    if (meta_reader_->ignore_unknown_properties && lower.starts_with("property") &&
        lower.find("does not exist", 8) != AnsiString::npos)
      return true;
    return TReader::Error(message);
  }

  TComponent* ReadNestedComponent(TComponent*, const TReader::TClassCheck& check) override {
    // Declared before restore, so current_parent_ is put back before this temporary meta object is
    // destroyed, also when the read throws.
    TMetaObjectPtr looked_up;
    if (Parent()) looked_up = TZervaMetaObject::GetMetaObject(meta_reader_->res_version_, Parent());
    TZervaMetaObject* parent = looked_up ? looked_up.get() : current_meta;
    struct Restore {
      TZervaMetaReader* reader;
      TInternalReader* self;
      TZervaMetaObject* parent;
      TComponent* owner;
      TZervaMetaObject* meta;
      ~Restore() {
        reader->current_parent_ = parent;
        reader->owner_ = owner;
        self->current_meta = meta;
      }
    } restore{meta_reader_, this, meta_reader_->current_parent_, meta_reader_->owner_, current_meta};
    meta_reader_->current_parent_ = parent;
    if (Owner()) meta_reader_->owner_ = Owner();
    // With no meta object passed in, ReadMetaObject asks current_parent_ for one first, so the
    // parent has to be set before this call.
    TZervaMetaObject* read = meta_reader_->ReadMetaObject(nullptr, check);
    return read ? dynamic_cast<TComponent*>(read->object) : nullptr;
  }

  // The meta object whose properties are being read.
  TZervaMetaObject* current_meta = nullptr;

 private:
  TZervaMetaReader* meta_reader_;
};

TZervaMetaReader::TZervaMetaReader(TStream* source, TComponent* owner) : owner_(owner) {
  if (!source) BadArgument("src");
  switch (TestStreamFormat(source)) {
    case sofBinary:
      source_ = std::make_unique<TStreamProvider>(source, false);
      break;
    case sofText: {
      auto converted = std::make_unique<TMemoryStream>();
      try {
        ObjectTextToBinary(source, converted.get());
      } catch (const Exception& e) {
        // The text parser's reason names the line.
        const TVarRec args[] = {e.Message};
        throw EOLAPCubeRead(ERR_METADATA_TEXT_FMT, args, 0);
      }
      // The conversion leaves the position behind the last byte written; reading has to start at
      // the first.
      converted->SetPosition(0);
      source_ = std::make_unique<TStreamProvider>(std::move(converted));
      break;
    }
    default:
      throw EOLAPCubeRead(ERR_METADATA_STREAM_FMT);
  }
  reader_ = std::make_unique<TInternalReader>(this, source_.get());
  read_head();
}

TZervaMetaReader::~TZervaMetaReader() {
  release_created();
  // The reader works on a plain pointer to source_, so it goes first.
  reader_.reset();
  source_.reset();
}

void TZervaMetaReader::read_head() {
  reader_->ReadSignature();
  TFilerFlags flags;
  int child_pos = -1;
  reader_->ReadPrefix(flags, child_pos);
  const AnsiString class_name = reader_->ReadStr();
  reader_->ReadStr();
  if (class_name != kMetaRootClass) read_error(ERR_METAOBJ_BADOBJECT, class_name, kMetaRootClass);
  while (!reader_->EndOfList()) {
    if (SameText(reader_->ReadStr(), "Version"))
      res_version_ = static_cast<int>(TStorageHelper::convert(TStorageHelper::ReadStringValue(reader_.get())));
    else
      TStorageHelper::SkipPropertyValue(reader_.get());
  }
  // Ends the root's property list only. The list of its children stays open, and ReadObject reads
  // the next entry of it.
  reader_->ReadListEnd();
}

TComponent* TZervaMetaReader::ReadObject(TObject* object) {
  reader_->BeginReferences();
  try {
    TMetaObjectPtr meta = object ? TZervaMetaObject::GetMetaObject(res_version_, object) : nullptr;
    TZervaMetaObject* read = ReadMetaObject(std::move(meta));
    // References are resolved before the Loaded calls, so that a Loaded can follow them to objects
    // that stood later in the stream. Entries whose object was freed during the read are passed
    // over.
    reader_->FixupReferences();
    for (const TMetaObjectPtr& each : created_)
      if (each->object) each->Loaded();
    reader_->EndReferences();
    // The component is taken out before release_created destroys the meta object that read points
    // to.
    TComponent* result = read ? dynamic_cast<TComponent*>(read->object) : nullptr;
    release_created();
    return result;
  } catch (...) {
    finish_failed();
    throw;
  }
}

// What a failed read leaves: the components made so far stay with their
// owner, no longer marked as loading or reading.
void TZervaMetaReader::finish_failed() {
  reader_->EndReferences();
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    TZervaMetaObject* meta = it->get();
    // Caught per object, so that one failure does not leave the flags set on the others.
    try {
      if (meta->object) meta->set_object_state(meta->get_object_state() - TComponentState{csLoading, csReading});
    } catch (...) {
      // An object without a component state has nothing to clear.
    }
  }
  release_created();
}

void TZervaMetaReader::bind(TZervaMetaObject* meta) {
  if (const auto* object = dynamic_cast<const TPersistent*>(meta->object)) {
    watch_.Watch(object);
    bound_.emplace(object, meta);
  }
}

void TZervaMetaReader::unbind(const TPersistent* object) {
  // One object can have several meta objects here, so the whole range is unbound. The null object
  // is what ReadMetaObject, ReadObject and finish_failed test for.
  const auto [first, last] = bound_.equal_range(object);
  for (auto it = first; it != last; ++it) it->second->object = nullptr;
  bound_.erase(first, last);
}

void TZervaMetaReader::release_created() {
  // The map holds plain pointers to the meta objects in created_, and the watch calls back into
  // unbind, so both are emptied before the meta objects go.
  bound_.clear();
  watch_.UnwatchAll();
  while (!created_.empty()) created_.pop_back();
}

TZervaMetaObject* TZervaMetaReader::ReadMetaObject(TMetaObjectPtr meta,
                                                    const TClosure<void(const AnsiString&)>& check) {
  TReadDepthGuard guard(depth_, kMaxDepth);
  TFilerFlags flags;
  int child_pos = -1;
  reader_->ReadPrefix(flags, child_pos);
  const AnsiString class_name = reader_->ReadStr();
  const AnsiString object_name = reader_->ReadStr();
  // An object the caller chose keeps its own name; one that a looked-up meta object already holds
  // takes the stored name.
  const bool passed_in = meta != nullptr;
  if (!meta && current_parent_) meta = current_parent_->GetMetaObject(class_name);
  if (!meta) meta = TZervaMetaObject::GetMetaObject(res_version_, class_name);
  // A place that vets classes (a component collection) takes only classes
  // the class registry knows, so that the vetting sees every class.
  if (meta && !meta->object && check && !GetClass(class_name)) meta.reset();
  if (!meta) {
    if (!skip_unknown_objects) read_error(ERR_METADATA_UNKNOWN_OBJ, class_name);
    SkipObjectData();
    return nullptr;
  }
  // This pointer survives the move: created_ owns the meta object, and when nested reads make the
  // vector grow, only the owning pointers move.
  TZervaMetaObject* read = meta.get();
  created_.push_back(std::move(meta));
  if (!read->object) {
    // A class that the place does not accept is refused before anything of
    // it is made.
    if (check) check(class_name);
    read->object = read->create_object(owner_);
    if (!read->object) read_error(ERR_METADATA_UNKNOWN_OBJ, class_name);
    bind(read);
    read->set_object_name(object_name);
  } else {
    bind(read);
    if (!passed_in) read->set_object_name(object_name);
  }
  // The flag is still set when this method returns, because Loaded runs only after the whole tree
  // has been read; finish_failed removes it after an error.
  read->set_object_state(read->get_object_state() + TComponentState{csLoading});
  ReadObjectProperties(read);
  ReadObjectChildren(read);
  if (!read->object) return nullptr;  // freed by what was read into it
  // Objects are attached from the inside out: where A holds B, B is attached to A while A's
  // children are read, and A to its own parent only here.
  if (!read->set_parent_object(current_parent_)) read->invalid_parent(current_parent_);
  return read;
}

void TZervaMetaReader::ReadObjectProperties(TZervaMetaObject* meta) {
  // The property list still has to be consumed, because the children follow it in the stream.
  if (!dynamic_cast<TPersistent*>(meta->object)) {
    TStorageHelper::SkipProperties(reader_.get());
    return;
  }
  TComponent* const saved_root = reader_->Root();
  const TComponentState before = meta->get_object_state();
  struct Restore {
    TInternalReader* reader;
    TComponent* root;
    ~Restore() { reader->SetRoot(root); }
  } restore{reader_.get(), saved_root};
  // The object's owner is the root only while the properties are read; restore brings back the
  // former root even when one of them throws.
  reader_->SetRoot(meta->Owner());
  meta->set_object_state(before + TComponentState{csReading});
  meta->InitBeforeReading();
  while (!reader_->EndOfList()) ReadObjectProperty(meta);
  reader_->ReadListEnd();
  // Subtracts from the current state, not from before, so that other flags changed during the read
  // keep their new value.
  meta->set_object_state(meta->get_object_state() - TComponentState{csReading});
}

void TZervaMetaReader::ReadObjectProperty(TZervaMetaObject* meta) {
  // Nested components come back into this method with their own meta objects, so the outer one is
  // put back afterwards.
  TZervaMetaObject* const saved = reader_->current_meta;
  reader_->current_meta = meta;
  try {
    read_property(dynamic_cast<TPersistent*>(meta->object));
  } catch (...) {
    reader_->current_meta = saved;
    throw;
  }
  reader_->current_meta = saved;
}

void TZervaMetaReader::read_property(TPersistent* instance) {
  const AnsiString full = reader_->ReadStr();
  TPersistent* target = instance;
  AnsiString name = full;
  const TPropInfo* prop = nullptr;
  try {
    // For a dotted path such as "Font.Color", target becomes the object holding the last part, so
    // the value is written there and not to instance.
    prop = ResolvePropertyPath(target, name);
  } catch (const EPropertyError&) {
    // A part that is no object property: the rest of the path, from that
    // part on, is an unknown name of the object reached.
    prop = nullptr;
  }
  reader_->SetPropName(name);
  try {
    if (prop) {
      read_property_value(target, prop);
    } else {
      // A name still set afterwards means that nothing took the property. Its value is skipped
      // before the throw, so that the stream stands at the next property if Error accepts the
      // message.
      TStorageHelper::DefineProperties(target, reader_.get());
      if (!reader_->PropName().empty()) {
        TStorageHelper::SkipPropertyValue(reader_.get());
        throw EReadError(Format(kUnknownProperty, {name, target->ClassName()}));
      }
    }
  } catch (const EReadError& e) {
    if (!reader_->Error(e.Message)) throw;
  }
}

void TZervaMetaReader::read_property_value(TPersistent* instance, const TPropInfo* prop) {
  const TTypeKind kind = prop->PropType->Kind;
  // Only looks at the tag; the branch chosen below consumes the value.
  const TValueType next = reader_->NextValue();
  try {
    // An integer may be stored as an identifier, as a colour is with clRed.
    if (kind == tkInteger && next == vaIdent) {
      SetOrdProp(instance, prop, TStorageHelper::ReadIdentValue(prop->PropType, reader_.get()));
    } else if (is_string_kind(kind) && (next == vaWString || next == vaUTF8String)) {
      SetStrProp(instance, prop, TStorageHelper::ReadStringValue(reader_.get()));
    } else if (kind == tkClass && next == vaCollection) {
      auto* collection = dynamic_cast<TCollection*>(GetObjectProp(instance, prop));
      if (!collection) {
        TStorageHelper::SkipPropertyValue(reader_.get());
        throw EReadError(Format(SNotACollection, {prop->Name}));
      }
      // Consumes the collection tag, since read_collection expects to stand at the first item.
      reader_->ReadValue();
      read_collection(collection);
    } else {
      reader_->ReadPropValue(instance, prop);
    }
  } catch (const EPropertyError& e) {
    // Converted because read_property catches EReadError and offers it to Error.
    throw EReadError(e.Message);
  }
}

void TZervaMetaReader::read_collection(TCollection* collection) {
  // Uses the same depth_ as ReadMetaObject and SkipObjectData, so mixed nesting counts towards one
  // limit.
  TReadDepthGuard guard(depth_, kMaxDepth);
  collection->BeginUpdate();
  try {
    collection->Clear();
    while (!reader_->EndOfList()) {
      // The index is optional and its value is dropped: items keep the order of the stream.
      if (IsIntValueTag(reader_->NextValue())) reader_->ReadInteger();  // the item's index
      TCollectionItem* item = collection->Add();
      // An item is a property list of its own. Reading it with read_property gives it the same
      // treatment of paths, unknown names and inner collections as a component.
      reader_->ReadListBegin();
      while (!reader_->EndOfList()) read_property(item);
      reader_->ReadListEnd();
    }
    reader_->ReadListEnd();
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

void TZervaMetaReader::ReadObjectChildren(TZervaMetaObject* meta) {
  // The children find their parent in current_parent_. The former value must be back before the
  // caller attaches this object with set_parent_object.
  TZervaMetaObject* const saved = current_parent_;
  current_parent_ = meta;
  try {
    while (!reader_->EndOfList()) ReadMetaObject(nullptr);
    reader_->ReadListEnd();
  } catch (...) {
    current_parent_ = saved;
    throw;
  }
  current_parent_ = saved;
}

// The loop reads each child's prefix, class and name itself, because the recursive call expects to
// start at the properties.
void TZervaMetaReader::SkipObjectData() {
  TReadDepthGuard guard(depth_, kMaxDepth);
  TStorageHelper::SkipProperties(reader_.get());
  while (!reader_->EndOfList()) {
    TFilerFlags flags;
    int child_pos = -1;
    reader_->ReadPrefix(flags, child_pos);
    reader_->ReadStr();
    reader_->ReadStr();
    SkipObjectData();
  }
  reader_->ReadListEnd();
}

}  // namespace Zervautils
