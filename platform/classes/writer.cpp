/*
 * Turns a tree of components into tagged bytes, leaving out what an ancestor or a declared default
 * already supplies. WriteDescendent emits the signature and enters WriteComponent, which picks the
 * ancestor counterpart and lets the component write itself; WriteData then emits header,
 * properties and children, coming back to WriteComponent for each child. The value writers all end
 * in Write, which buffers in front of the stream. The current ancestor, the property path and the
 * child bookkeeping are shared state that describes the place in the tree, so code that descends
 * saves them and puts them back, also when an exception passes. The root must be set before
 * properties are written, because references and handlers are named against it.
 */
#include "platform/classes/writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/classes/filer_const.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/method_table.h"
#include "platform/rtl/wide_string.h"
#include "platform/rtl/sys_const.h"

namespace {

// Copies the value's bits into an unsigned integer of the same width and emits them low byte
// first, whatever the host's byte order: int16_t -2 is 0xFFFE and goes out as FE FF.
template <class T>
void write_le(TWriter& w, T value) {
  uint8_t bytes[sizeof(T)];
  uint64_t v = 0;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&v, &value, 8);
  } else {
    using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
    U narrow;
    std::memcpy(&narrow, &value, sizeof(T));
    v = narrow;
  }
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  w.Write(bytes, sizeof(T));
}

// Lengths are stored as signed 32-bit counts, so a larger size is an error instead of wrapping to
// a negative one.
int32_t checked_length(size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) throw EWriteError(SWriteError);
  return static_cast<int32_t>(size);
}

}  // namespace

TWriter::TWriter(TStream* stream, int buffer_size) : TFiler(stream, buffer_size) {}

TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
    // Destructors must not throw: callers that need to see a failed write
    // call FlushBuffer themselves first.
  }
}

// The position is reset before the stream is written: if that write throws, the bytes are dropped,
// and a later flush, such as the destructor's, does not send them again.
void TWriter::FlushBuffer() {
  const size_t n = buf_pos_;
  buf_pos_ = 0;
  if (n > 0) stream_->WriteBuffer(buffer_.data(), static_cast<int64_t>(n));
}

// Keeps the bytes in order: what is buffered goes out before a block that does not fit. With a
// 1024-byte buffer holding 1000 bytes, a 100-byte block causes a flush and is then buffered, while
// a 5000-byte block goes straight to the stream after the flush. A count of zero or less writes
// nothing.
void TWriter::Write(const void* buffer, int64_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (count <= 0) return;
  if (static_cast<uint64_t>(count) > buffer_.size() - buf_pos_) FlushBuffer();
  if (static_cast<uint64_t>(count) >= buffer_.size()) {
    stream_->WriteBuffer(in, count);
    return;
  }
  std::memcpy(buffer_.data() + buf_pos_, in, static_cast<size_t>(count));
  buf_pos_ += static_cast<size_t>(count);
}

// Counts the bytes still in the buffer, so the result does not depend on when a flush happens.
int64_t TWriter::Position() const { return stream_->Position() + static_cast<int64_t>(buf_pos_); }

void TWriter::WriteValue(TValueType value) { write_byte(value); }

void TWriter::WriteSignature() { Write(FilerSignature, 4); }

// The high four bits mark the byte as a prefix and the low ones hold the flags. Without flags
// nothing is written, and the component's class name comes first.
void TWriter::WritePrefix(TFilerFlags flags, int child_pos) {
  if (flags.Empty()) return;
  write_byte(static_cast<uint8_t>(0xF0 | flags.Bits()));
  if (flags.Contains(ffChildPos)) WriteInteger(child_pos);
}

// The size is tested before anything is written, so a string that is too long leaves no partial
// output. The error quotes its first 32 bytes.
void TWriter::WriteStr(const AnsiString& value) {
  if (value.size() > 255) throw EWriteError(SShortStringTooLong, {value.substr(0, 32)});
  write_byte(static_cast<uint8_t>(value.size()));
  Write(value.data(), static_cast<int64_t>(value.size()));
}

void TWriter::WriteString(const AnsiString& value) {
  if (value.size() <= 255) {
    WriteValue(vaString);
    write_byte(static_cast<uint8_t>(value.size()));
  } else {
    WriteValue(vaLString);
    write_le<int32_t>(*this, checked_length(value.size()));
  }
  Write(value.data(), static_cast<int64_t>(value.size()));
}

void TWriter::WriteWideString(const AnsiString& value) {
  const std::u16string units = UTF8Decode(value);
  WriteValue(vaWString);
  // The length counts UTF-16 units, not bytes or characters: a character outside the 16-bit range
  // counts as two.
  write_le<int32_t>(*this, checked_length(units.size()));
  for (char16_t u : units) write_le<char16_t>(*this, u);
}

void TWriter::WriteUTF8String(const AnsiString& value) {
  WriteValue(vaUTF8String);
  write_le<int32_t>(*this, checked_length(value.size()));
  Write(value.data(), static_cast<int64_t>(value.size()));
}

// Tries the ranges from narrow to wide: 200 exceeds INT8_MAX, so it is written as vaInt16 with the
// bytes C8 00.
void TWriter::WriteInteger(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValue(vaInt8);
    write_le<int8_t>(*this, static_cast<int8_t>(value));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValue(vaInt16);
    write_le<int16_t>(*this, static_cast<int16_t>(value));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(vaInt32);
    write_le<int32_t>(*this, static_cast<int32_t>(value));
  } else {
    WriteValue(vaInt64);
    write_le<int64_t>(*this, value);
  }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteChar(char value) { WriteString(AnsiString(1, value)); }

void TWriter::WriteFloat(double value) {
  uint8_t bytes[10];
  DoubleToExtended(value, bytes);
  WriteValue(vaExtended);
  Write(bytes, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(vaSingle);
  write_le<float>(*this, value);
}

void TWriter::WriteCurrency(Currency value) {
  WriteValue(vaCurrency);
  write_le<int64_t>(*this, value.Val);
}

void TWriter::WriteDate(TDateTime value) {
  WriteValue(vaDate);
  write_le<double>(*this, value.Val);
}

void TWriter::WriteIdent(const AnsiString& ident) {
  if (SameText(ident, "False"))
    WriteValue(vaFalse);
  else if (SameText(ident, "True"))
    WriteValue(vaTrue);
  else if (SameText(ident, "nil"))
    WriteValue(vaNil);
  else if (SameText(ident, "Null"))
    WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

void TWriter::WriteVariant(const Variant& value) {
  switch (value.VType()) {
    case varEmpty:
      WriteValue(vaNil);
      break;
    case varNull:
      WriteValue(vaNull);
      break;
    case varString:
      WriteString(value.AsString());
      break;
    case varShortInt:
    case varSmallint:
    case varInteger:
    case varByte:
    case varWord:
      WriteInteger(value.AsInt64());
      break;
    // These two types keep the full eight bytes even for a small value, unlike the integer types
    // above, which WriteInteger shrinks.
    case varLongWord:
    case varInt64:
      WriteValue(vaInt64);
      write_le<int64_t>(*this, value.AsInt64());
      break;
    case varSingle:
      WriteSingle(static_cast<float>(value.AsDouble()));
      break;
    case varDouble:
      WriteFloat(value.AsDouble());
      break;
    case varCurrency:
      WriteCurrency(value.AsCurrency());
      break;
    case varDate:
      WriteDate(value.AsDateTime());
      break;
    case varBoolean:
      WriteBoolean(value.AsBoolean());
      break;
    default:
      throw EWriteError(SInvalidPropertyValue);
  }
}

// Each item is a list of its properties, and a final end marker closes the collection; a null
// collection is written as an empty one. Path and ancestor are cleared meanwhile, so item
// properties carry no outer prefix and are compared with their defaults, not with an ancestor.
// Both are restored before an exception goes on.
void TWriter::WriteCollection(TCollection* collection) {
  WriteValue(vaCollection);
  const AnsiString saved_path = prop_path_;
  TPersistent* const saved_ancestor = ancestor_;
  prop_path_.clear();
  ancestor_ = nullptr;
  try {
    for (int i = 0; collection && i < collection->Count(); ++i) {
      WriteListBegin();
      WriteProperties(collection->Items(i));
      WriteListEnd();
    }
  } catch (...) {
    prop_path_ = saved_path;
    ancestor_ = saved_ancestor;
    throw;
  }
  prop_path_ = saved_path;
  ancestor_ = saved_ancestor;
  WriteListEnd();
}

// ---- properties ----

void TWriter::write_prop_name(const AnsiString& name) { WriteStr(prop_path_ + name); }

// Writes just the name; the callback has to write the value that follows it.
void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& write, bool has_data) {
  if (!has_data || !write) return;
  write_prop_name(name);
  write(this);
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& write,
                                   bool has_data) {
  if (!has_data || !write) return;
  // The data is gathered in memory first because its length precedes it in the stream. If the
  // callback throws, not even the property name has been written.
  TMemoryStream data;
  write(&data);
  write_prop_name(name);
  WriteValue(vaBinary);
  write_le<int32_t>(*this, checked_length(static_cast<size_t>(data.Size())));
  Write(data.Memory(), data.Size());
}

void TWriter::WriteProperties(TPersistent* instance) {
  for (const TPropInfo* prop : GetPropList(instance->ClassType()))
    if (IsStoredProp(instance, prop)) WriteProperty(instance, prop);
  instance->DefineProperties(this);
}

// A component owned by the lookup root goes by its plain name, and the root itself by "Owner". One
// owned elsewhere is qualified by its owner, as in "Form2.Button1", if both have names. Null gives
// an empty string, as does a component without a name, so callers must tell the two apart.
AnsiString TWriter::reference_name(TComponent* component, TComponent* lookup_root) const {
  if (!component) return {};
  if (component->Owner() && component->Owner() == lookup_root) return component->Name();
  if (component == lookup_root) return "Owner";
  if (component->Owner() && !component->Owner()->Name().empty() && !component->Name().empty())
    return component->Owner()->Name() + "." + component->Name();
  return component->Name();
}

// Handlers are compared by name, each looked up against its own root, so a descendant's handler
// matches the ancestor's handler of the same name.
bool TWriter::same_value(TPersistent* instance, TPersistent* ancestor, const TPropInfo* prop,
                         const TPropInfo* ancestor_prop) {
  if (prop->PropType->Kind == tkMethod)
    return MethodName(root_, GetMethodProp(instance, prop)) ==
           MethodName(root_ancestor_, GetMethodProp(ancestor, ancestor_prop));
  return prop->Get(instance) == ancestor_prop->Get(ancestor);
}

// Writes the object's properties in place under a longer path: Size inside Font becomes
// "Font.Size". An ancestor value of another class is ignored, and the properties are then compared
// with their defaults.
void TWriter::write_sub_object(TPersistent* value, TPersistent* ancestor_value, const AnsiString& name) {
  const AnsiString saved_path = prop_path_;
  TPersistent* const saved_ancestor = ancestor_;
  prop_path_ += name + ".";
  ancestor_ = ancestor_value && ancestor_value->ClassType() == value->ClassType() ? ancestor_value : nullptr;
  // A sub-component is being written while its properties are.
  auto* component = dynamic_cast<TComponent*>(value);
  // Remembers whether this call sets the flag, so a component that was already being written keeps
  // it afterwards.
  const bool mark = component && !component->state_.Contains(csWriting);
  if (mark) component->state_ << csWriting;
  try {
    WriteProperties(value);
  } catch (...) {
    if (mark) component->state_ >> csWriting;
    prop_path_ = saved_path;
    ancestor_ = saved_ancestor;
    throw;
  }
  if (mark) component->state_ >> csWriting;
  prop_path_ = saved_path;
  ancestor_ = saved_ancestor;
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo* prop) {
  const TTypeInfo* type = prop->PropType;
  // A read-only property is skipped unless it holds an object, since the object's own properties
  // may still be written.
  if (!prop->Writable() && type->Kind != tkClass) return;
  // The ancestor's value counts only when it is the same kind of object.
  TPersistent* ancestor = ancestor_;
  const TPropInfo* ancestor_prop = nullptr;
  // The root is let through with an ancestor of a different class, since a descendant may be
  // written against the class it extends. The property is then looked up by name and must be of
  // the same kind.
  if (ancestor && (ancestor->ClassType() == instance->ClassType() || instance == root_)) {
    ancestor_prop = GetPropInfo(ancestor, prop->Name);
    if (ancestor_prop && ancestor_prop->PropType->Kind != type->Kind) ancestor_prop = nullptr;
  }

  if (type->Kind == tkClass) {
    TObject* value = GetObjectProp(instance, prop);
    TObject* ancestor_value = ancestor_prop ? GetObjectProp(ancestor, ancestor_prop) : nullptr;
    auto* component = dynamic_cast<TComponent*>(value);
    // Separates references from contents: a component that is not a sub-component is written as a
    // name. A null value has no style to ask, so the declared class decides.
    if (component ? !component->ComponentStyle().Contains(csSubComponent)
                  : !value && type->ClassType->InheritsFrom(TComponent::StaticClass())) {
      const AnsiString name = reference_name(component, lookup_root_);
      if (ancestor_prop) {
        // Each name is taken relative to its own root, so Button1 on the descendant equals Button1
        // on the ancestor, although they are two objects.
        if (name == reference_name(dynamic_cast<TComponent*>(ancestor_value), root_ancestor_)) return;
      } else if (!value) {
        return;
      }
      // A component without a name cannot be referred to. A null value does get through here when
      // the ancestor has a reference, and is written as nil to clear it.
      if (!prop->Writable() || (value && name.empty())) return;
      write_prop_name(prop->Name);
      if (value)
        WriteIdent(name);
      else
        WriteValue(vaNil);
    } else if (auto* collection = dynamic_cast<TCollection*>(value)) {
      if (ancestor_prop &&
          CollectionsEqual(collection, dynamic_cast<TCollection*>(ancestor_value), lookup_root_, root_ancestor_))
        return;
      write_prop_name(prop->Name);
      WriteCollection(collection);
    } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
      write_sub_object(persistent, dynamic_cast<TPersistent*>(ancestor_value), prop->Name);
    }
    return;
  }

  // Decided before the name goes out, because a name in the stream must be followed by a value.
  // With an ancestor its value is the reference, and the declared default no longer counts: a
  // value equal to the default is written if the ancestor's differs.
  if (ancestor_prop ? same_value(instance, ancestor, prop, ancestor_prop) : IsDefaultPropValue(instance, prop)) return;
  AnsiString method_name;
  if (type->Kind == tkMethod) {
    // A handler the root does not publish cannot be found again by name.
    method_name = MethodName(root_, GetMethodProp(instance, prop));
    if (method_name.empty() && GetMethodProp(instance, prop)) return;
  }
  write_prop_name(prop->Name);
  switch (type->Kind) {
    case tkInteger:
    case tkWChar: {
      const int64_t value = GetOrdProp(instance, prop);
      AnsiString ident;
      const TIntToIdent convert = FindIntToIdent(type);
      if (convert && value >= INT32_MIN && value <= INT32_MAX && convert(static_cast<int>(value), ident))
        WriteIdent(ident);
      else
        WriteInteger(value);
      break;
    }
    case tkChar:
      WriteChar(static_cast<char>(GetOrdProp(instance, prop)));
      break;
    case tkEnumeration: {
      const AnsiString ident = GetEnumName(type, GetOrdProp(instance, prop));
      if (ident.empty()) throw EWriteError(SInvalidPropertyValue);
      WriteIdent(ident);
      break;
    }
    case tkSet: {
      const auto bits = static_cast<uint64_t>(GetOrdProp(instance, prop));
      WriteValue(vaSet);
      // Writes one name per set bit and ends with an empty string: bits 5 (binary 101) give the
      // names of elements 0 and 2, then the terminator.
      for (int i = 0; i < 64; ++i) {
        if ((bits & (uint64_t{1} << i)) == 0) continue;
        const AnsiString ident = GetEnumName(type->CompType, i);
        if (ident.empty()) throw EWriteError(SInvalidPropertyValue);
        WriteStr(ident);
      }
      WriteStr(AnsiString());
      break;
    }
    case tkFloat: {
      const double value = GetFloatProp(instance, prop);
      if (type->FloatType == ftCurr)
        WriteCurrency(Currency(value));
      else if (type->FloatType == ftSingle)
        WriteSingle(static_cast<float>(value));
      else if (type == TypeInfo<TDateTime>())
        WriteDate(TDateTime(value));
      else
        WriteFloat(value);
      break;
    }
    case tkString:
    case tkLString:
      WriteString(GetStrProp(instance, prop));
      break;
    case tkWString:
      WriteWideString(GetStrProp(instance, prop));
      break;
    case tkInt64:
      WriteInteger(GetOrdProp(instance, prop));
      break;
    case tkVariant:
      WriteVariant(GetVariantProp(instance, prop));
      break;
    case tkMethod:
      if (method_name.empty())
        WriteValue(vaNil);
      else
        WriteIdent(method_name);
      break;
    default:
      throw EWriteError(SInvalidPropertyType, {type->Name});
  }
}

// ---- components ----

void TWriter::SetRoot(TComponent* root) {
  root_ = root;
  lookup_root_ = root;
}

// Bytes may still be in the buffer on return; FlushBuffer or the destructor sends them on.
void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  root_ancestor_ = ancestor;
  ancestor_ = ancestor;
  SetRoot(root);
  WriteSignature();
  WriteComponent(root);
}

// Finds the ancestor counterpart by name, ignoring case, and removes it from the unmatched list.
// If the ancestor has A, B and the children are A, X, B, then A matches the front and needs no
// position, X meets B at the front and gets position 1, and B is at the front again. An X after B
// would find the list empty and need none.
void TWriter::WriteComponent(TComponent* component) {
  child_pos_ = -1;
  if (component == root_) {
    ancestor_ = root_ancestor_;
  } else {
    auto found = std::find_if(ancestor_children_.begin(), ancestor_children_.end(), [component](TComponent* c) {
      return !component->Name().empty() && SameText(c->Name(), component->Name());
    });
    ancestor_ = found == ancestor_children_.end() ? nullptr : *found;
    // A reader starts from the ancestor's children in their order and adds
    // new ones at the end: a child that would not land at its index there
    // carries its position.
    if (!ancestor_children_.empty() && ancestor_children_.front() != ancestor_) child_pos_ = child_index_;
    if (found != ancestor_children_.end()) ancestor_children_.erase(found);
    ++child_index_;
  }
  const bool was_writing = component->ComponentState().Contains(csWriting);
  component->state_ << csWriting;
  try {
    component->WriteState(this);
  } catch (...) {
    if (!was_writing) component->state_ >> csWriting;
    throw;
  }
  if (!was_writing) component->state_ >> csWriting;
}

void TWriter::WriteData(TComponent* instance) {
  TFilerFlags flags;
  if (ancestor_) flags << ffInherited;
  if (instance->ComponentState().Contains(csInline)) flags << ffInline;
  // Taken and reset in one step, so the position is used for this component alone.
  const int child_pos = std::exchange(child_pos_, -1);
  if (child_pos >= 0) flags << ffChildPos;
  WritePrefix(flags, child_pos);
  WriteStr(instance->ClassName());
  WriteStr(instance->Name());
  WriteProperties(instance);
  // Ends the properties; the children follow as a second list, closed by the end marker at the
  // bottom.
  WriteListEnd();

  std::vector<TComponent*> ancestor_children;
  if (auto* ancestor = dynamic_cast<TComponent*>(ancestor_))
    ancestor->GetChildren([&](TComponent* child) { ancestor_children.push_back(child); }, root_ancestor_);
  std::vector<TComponent*> children;
  instance->GetChildren([&](TComponent* child) { children.push_back(child); }, root_);

  TPersistent* const saved_ancestor = ancestor_;
  const int saved_index = std::exchange(child_index_, 0);
  // The member now holds the children of this component's ancestor, and the local keeps the
  // parent's unmatched ones. Swapping again on either way out lets the parent's loop go on where
  // it was.
  ancestor_children.swap(ancestor_children_);
  try {
    for (TComponent* child : children) WriteComponent(child);
  } catch (...) {
    ancestor_children.swap(ancestor_children_);
    ancestor_ = saved_ancestor;
    child_index_ = saved_index;
    throw;
  }
  ancestor_children.swap(ancestor_children_);
  ancestor_ = saved_ancestor;
  child_index_ = saved_index;
  WriteListEnd();
}

// Writes both collections in full and compares the bytes. With each owner as root, references to
// each owner's own Button1 both become "Button1" and count as equal.
bool CollectionsEqual(TCollection* a, TCollection* b, TComponent* owner_a, TComponent* owner_b) {
  if (!a || !b || a->Count() != b->Count() || a->ClassType() != b->ClassType()) return false;
  auto bytes_of = [](TCollection* c, TComponent* owner) {
    TMemoryStream out;
    TWriter w(&out, 1024);
    w.SetRoot(owner);
    w.WriteCollection(c);
    // The bytes are read while the writer still exists, so its destructor would flush too late.
    w.FlushBuffer();
    return AnsiString(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  };
  return bytes_of(a, owner_a) == bytes_of(b, owner_b);
}
