// TStorageHelper: skipping stored values, collections and component
// collections.
#include "components/foundation/message_catalogue.h"
#include "components/foundation/nested_streaming.h"
#include "components/foundation/storage_helper.h"
#include "components/foundation/writer_emulator.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"
#include "components/foundation/zerva_utf8.h"
#include "platform/classes/class_registry.h"
#include "platform/rtl/sys_const.h"

namespace {

// Opens each stored item; read_collection refuses an item that does not start with it.
constexpr const char* kItemData = "__ItemData__";
constexpr const char* kItemEnd = "__ItemEnd__";

// Deeper nesting than any stored component; bounds the recursion on hostile
// input.
constexpr int kMaxSkipDepth = 200;

// Declared ahead because the skippers below call it for their elements, and it calls skip_list and
// skip_collection back.
void skip_value(TReader* reader, int depth);

void skip_list(TReader* reader, int depth) {
  while (!reader->EndOfList()) skip_value(reader, depth);
  reader->ReadListEnd();
}

// Reads name and value pairs up to the end marker and consumes that marker too, so a caller must
// not read it again.
void skip_properties(TReader* reader, int depth) {
  while (!reader->EndOfList()) {
    reader->ReadStr();
    skip_value(reader, depth);
  }
  reader->ReadListEnd();
}

void skip_collection(TReader* reader, int depth) {
  while (!reader->EndOfList()) {
    // An item may carry an integer ahead of its list; testing for the three integer types first
    // lets items without one pass.
    const TValueType next = reader->NextValue();
    if (next == vaInt8 || next == vaInt16 || next == vaInt32)
      reader->ReadInteger();  // the item's order index
    reader->ReadListBegin();
    skip_properties(reader, depth);
  }
  reader->ReadListEnd();
}

void skip_value(TReader* reader, int depth) {
  // depth is a copy, so siblings do not add up, only nesting does. Starting from 0, a value on
  // level 200 is still skipped and one on level 201 raises EReadError.
  if (++depth > kMaxSkipDepth) throw EReadError(SInvalidPropertyValue);
  switch (reader->NextValue()) {
    case vaList:
      reader->ReadValue();
      skip_list(reader, depth);
      break;
    case vaCollection:
      reader->ReadValue();
      skip_collection(reader, depth);
      break;
    case vaWString:
    case vaUTF8String:
      ReadStringValue(reader);
      break;
    default:
      reader->SkipValue();
  }
}

// Restores a reader's owner and parent when it goes.
class OwnerParentGuard {
 public:
  OwnerParentGuard(TReader* reader, TComponent* owner, TComponent* parent)
      : reader_(reader), owner_(reader->Owner()), parent_(reader->Parent()) {
    reader->SetOwner(owner);
    reader->SetParent(parent);
  }
  // Runs on exceptions as well, so a failed item does not leave the reader with the collection's
  // owner and parent.
  ~OwnerParentGuard() {
    reader_->SetOwner(owner_);
    reader_->SetParent(parent_);
  }
  OwnerParentGuard(const OwnerParentGuard&) = delete;
  OwnerParentGuard& operator=(const OwnerParentGuard&) = delete;

 private:
  TReader* reader_;
  TComponent* owner_;
  TComponent* parent_;
};

[[noreturn]] void wrong_item_class(TMetaClass* expected, const AnsiString& found) {
  const TVarRec args[] = {expected->ClassName(), found};
  throw EReadError(Zervacube::FormatTextMessage(ERR_METADATA_BAG_COMPCHILD, args, 1));
}

// Shared by both public readers: with item_class null no class is refused here, and with callback
// empty the components are read without telling the caller of them.
void read_collection(TReader* reader, TComponent* owner, TComponent* parent, TMetaClass* item_class,
                     const TStorageHelper::TComponentProc& callback) {
  reader->CheckValue(vaCollection);
  OwnerParentGuard guard(reader, owner, parent);
  // A class outside the item class is refused before anything of it is made.
  TReader::TClassCheck check;
  if (item_class) {
    check = [item_class](const AnsiString& class_name) {
      TMetaClass* cls = GetClass(class_name);
      // GetClass gives null for an unregistered name; such a name passes this check and is left to
      // ReadNestedComponent.
      if (cls && !cls->InheritsFrom(item_class)) wrong_item_class(item_class, class_name);
    };
  }
  while (!reader->EndOfList()) {
    reader->ReadListBegin();
    if (reader->ReadStr() != kItemData) throw EOLAPCubeRead(0);
    // This is the class name that item_body writes as a string; it is dropped, as the component's
    // header repeats it.
    TStorageHelper::ReadStringValue(reader);
    // No ReadListEnd follows for the item, so this call has to take the item's end with it;
    // otherwise the loop would read that end as the end of the collection.
    TComponent* component = ReadNestedComponent(reader, nullptr, check);
    // A component found rather than created (by an inline flag) is checked
    // here.
    if (component && item_class && !component->InheritsFrom(item_class))
      wrong_item_class(item_class, component->ClassName());
    if (component && callback) callback(component);
  }
  reader->ReadListEnd();
}

}  // namespace

void TStorageHelper::SkipPropertyValue(TReader* reader) {
  skip_value(reader, 0);
}
// The opening marker must already be read, here and for SkipCollection, whereas SkipPropertyValue
// reads it itself.
void TStorageHelper::SkipList(TReader* reader) {
  skip_list(reader, 0);
}
void TStorageHelper::SkipCollection(TReader* reader) {
  skip_collection(reader, 0);
}
void TStorageHelper::SkipProperties(TReader* reader) {
  skip_properties(reader, 0);
}

// Writes vaCollection, then one list per item without an order index, then the closing end; an
// empty collection gives just the marker and the end.
void TStorageHelper::WriteCollection(TCollection* collection, TWriter* writer) {
  if (!collection) RaiseNullArgument();
  TPersistent* const saved_ancestor = writer->Ancestor();
  const AnsiString saved_path = writer->PropPath();
  // An outer path would otherwise be put before the items' own property names.
  writer->SetPropPath("");
  try {
    writer->WriteValue(vaCollection);
    for (int i = 0; i < collection->Count(); ++i) {
      writer->WriteListBegin();
      write_object_data(collection->Items(i), writer);
      writer->WriteListEnd();
    }
    writer->WriteListEnd();
  } catch (...) {
    // Both are put back before rethrowing, so that a caller that catches the error finds the
    // writer's path and ancestor as they were.
    writer->SetPropPath(saved_path);
    writer->SetAncestor(saved_ancestor);
    throw;
  }
  writer->SetPropPath(saved_path);
  writer->SetAncestor(saved_ancestor);
}

void TStorageHelper::ReadComponentCollection(TReader* reader, TComponent* owner, TComponent* parent,
                                             TMetaClass* item_class) {
  read_collection(reader, owner, parent, item_class, nullptr);
}

// Does no class check of its own; callback runs for a component as soon as it is read, before the
// next item.
void TStorageHelper::ReadComponentCollection(TReader* reader, TComponent* owner, TComponent* parent,
                                             const TComponentProc& callback) {
  read_collection(reader, owner, parent, nullptr, callback);
}

// Calls next until it returns null, so next has to move on by itself at each call.
void TStorageHelper::WriteComponentCollection(TWriter* writer, const TNextComponent& next) {
  const AnsiString saved_path = writer->PropPath();
  writer->SetPropPath("");
  // The item body: its frame around the component's header and properties.
  // The reader reads it back as one component whose child list closes the
  // item.
  const TWriterEmulator::THandler item_body = [](TPersistent* object, TWriter* target) {
    const AnsiString class_name = object->ClassName();
    target->WriteStr(kItemData);
    target->WriteString(class_name);
    target->WriteStr(class_name);
    target->WriteStr("");
    write_object_data(object, target);
    target->WriteStr(kItemEnd);
    target->WriteValue(vaInt8);
    target->WriteListEnd();
  };
  try {
    writer->WriteValue(vaCollection);
    TWriterEmulator emulator(item_body, writer);
    for (TComponent* component = next(); component; component = next()) {
      writer->WriteListBegin();
      emulator.WriteComponent(component);
      writer->WriteListEnd();
    }
    writer->WriteListEnd();
  } catch (...) {
    writer->SetPropPath(saved_path);
    throw;
  }
  writer->SetPropPath(saved_path);
}
