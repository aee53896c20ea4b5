/*
 * Turns the tagged bytes of a stream into values, properties and trees of components. Bytes pass
 * through a read-ahead buffer, so the stream may stand further on than the reader; FlushBuffer and
 * SetPosition bring the two together again. ReadRootComponent checks the signature, makes or takes
 * the root and calls its ReadState, which by default leads through ReadData to ReadProperty and,
 * for the children, ReadComponent. The fields owner_, parent_ and reading_ mark the place in that
 * tree and are put back on the way out, exceptions included. References by name wait in fixups_
 * until the tree is complete.
 */
#include "platform/classes/reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/classes/class_registry.h"
#include "platform/classes/filer_const.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/method_table.h"
#include "platform/classes/read_depth_guard.h"
#include "platform/classes/writer.h"
#include "platform/rtl/wide_string.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sys_const.h"

namespace {

// Deeper nesting than any real form; bounds the recursion on hostile input.
constexpr int kMaxReaderDepth = 200;

}  // namespace

TReader::TReader(TStream* stream, int buffer_size) : TFiler(stream, buffer_size) {}

TReader::~TReader() {
  try {
    FlushBuffer();
  } catch (...) {
    // A stream that cannot seek back keeps its position; nothing to undo.
  }
}

// Seeks back over the unread part of the buffer: after a fill of 4096 bytes of which 100 were
// used, the move is -3996. The indices are reset after the Seek, so a Seek that raises leaves the
// buffer as it was.
void TReader::FlushBuffer() {
  const int64_t ahead = static_cast<int64_t>(buf_end_ - buf_pos_);
  if (ahead > 0) stream_->Seek(-ahead, soCurrent);
  buf_pos_ = buf_end_ = 0;
}

// Overwrites the buffer, so it may be called only when every buffered byte has been consumed. A
// short read is fine; zero or fewer bytes count as the end of the stream and raise with the buffer
// still empty.
void TReader::fill() {
  const int32_t got = stream_->Read(buffer_.data(), static_cast<int32_t>(buffer_.size()));
  if (got <= 0) throw EReadError(SReadError);
  buf_pos_ = 0;
  buf_end_ = static_cast<size_t>(got);
}

uint8_t TReader::read_byte() {
  if (buf_pos_ == buf_end_) fill();
  return buffer_[buf_pos_++];
}

// Leaves the byte unread, though it may move the stream by a refill; Position allows for that.
uint8_t TReader::peek_byte() {
  if (buf_pos_ == buf_end_) fill();
  return buffer_[buf_pos_];
}

// Copies in pieces as the buffer allows: with 3 bytes buffered and a count of 10, it takes 3,
// refills and takes the other 7. If the stream ends midway, the bytes already taken stay consumed.
void TReader::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (buf_pos_ == buf_end_) fill();
    const size_t n = std::min<size_t>(static_cast<size_t>(count), buf_end_ - buf_pos_);
    std::memcpy(out, buffer_.data() + buf_pos_, n);
    buf_pos_ += n;
    out += n;
    count -= static_cast<int64_t>(n);
  }
}

// Called before a length from the stream is used to allocate or loop. The stream need only supply
// what the buffer lacks: with 10 bytes buffered and a count of 50, 40 must remain. Callers pass -1
// to have a negative count refused here.
void TReader::check_available(int64_t count) {
  const int64_t buffered = static_cast<int64_t>(buf_end_ - buf_pos_);
  if (count < 0) throw EReadError(SReadError);
  if (count <= buffered) return;
  if (count - buffered > stream_->Size() - stream_->Position()) throw EReadError(SReadError);
}

int64_t TReader::Position() const { return stream_->Position() - static_cast<int64_t>(buf_end_ - buf_pos_); }

// The stream moves first, so if that raises the buffer still matches the old position.
void TReader::SetPosition(int64_t position) {
  stream_->SetPosition(position);
  buf_pos_ = buf_end_ = 0;
}

namespace {

// Builds the value from its least significant byte up, so the result does not depend on the byte
// order of the machine: bytes 34 12 give 0x1234. The bits are then copied into T unchanged, which
// keeps signs and floating-point patterns; the byte FF read as int8_t is -1.
template <class T>
T read_le(TReader& r) {
  uint8_t bytes[sizeof(T)];
  r.Read(bytes, sizeof(T));
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{bytes[i]} << (8 * i);
  T out;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&out, &v, 8);
  } else {
    using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
    // Narrowed before the copy because the low bytes of v come first in memory only on a
    // little-endian machine.
    const U narrow = static_cast<U>(v);
    std::memcpy(&out, &narrow, sizeof(T));
  }
  return out;
}

}  // namespace

// The range check comes before the cast, so callers switch on a known tag. A rejected tag has
// already been consumed here, while NextValue leaves it in place.
TValueType TReader::ReadValue() {
  const uint8_t tag = read_byte();
  if (tag > vaLast) throw EReadError(SInvalidImage);
  return static_cast<TValueType>(tag);
}

TValueType TReader::NextValue() {
  const uint8_t tag = peek_byte();
  if (tag > vaLast) throw EReadError(SInvalidImage);
  return static_cast<TValueType>(tag);
}

void TReader::CheckValue(TValueType value) {
  if (ReadValue() != value) throw EReadError(SInvalidPropertyValue);
}

// A list ends with the vaNull tag itself, so a null value cannot stand as an element of a list. At
// the end of the stream the peek raises, which stops the loops over a list that lacks its end
// mark.
bool TReader::EndOfList() { return peek_byte() == vaNull; }

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, FilerSignature, 4) != 0) throw EReadError(SInvalidImage);
}

// The prefix is optional. A byte whose high half is F is a prefix with the flags in its low half;
// F2 gives the flag bits 2. Any other byte, such as 05, is the length of the class name that
// follows, so it is only peeked at and left for ReadStr.
void TReader::ReadPrefix(TFilerFlags& flags, int& child_pos) {
  flags = TFilerFlags();
  child_pos = -1;
  const uint8_t prefix = peek_byte();
  if ((prefix & 0xF0) != 0xF0) return;
  read_byte();
  flags = TFilerFlags::FromBits(prefix & 0x0F);
  if (flags.Contains(ffChildPos)) child_pos = ReadInteger();
}

// The length is one byte, so at most 255 bytes are allocated and no check against the rest of the
// stream is needed first.
AnsiString TReader::ReadStr() {
  const uint8_t length = read_byte();
  AnsiString s(length, '\0');
  Read(s.data(), length);
  return s;
}

AnsiString TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: {
      const uint8_t length = read_byte();
      AnsiString s(length, '\0');
      Read(s.data(), length);
      return s;
    }
    case vaLString:
    case vaUTF8String: {
      const int32_t length = read_le<int32_t>(*this);
      // Must precede the allocation: a negative length would turn into a huge size_t, and a large
      // one would reserve memory for bytes the stream does not hold.
      check_available(length);
      AnsiString s(static_cast<size_t>(length), '\0');
      Read(s.data(), length);
      return s;
    }
    case vaWString: {
      const int32_t count = read_le<int32_t>(*this);
      // The count is in 16-bit units. It is widened before doubling, since 1073741824 units make
      // 2147483648 bytes, one more than a 32-bit int can hold.
      check_available(count < 0 ? -1 : int64_t{count} * 2);
      std::u16string units(static_cast<size_t>(count), u'\0');
      for (char16_t& u : units) u = read_le<char16_t>(*this);
      return UTF8Encode(units);
    }
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

int TReader::ReadInteger() {
  switch (ReadValue()) {
    case vaInt8:
      return read_le<int8_t>(*this);
    case vaInt16:
      return read_le<int16_t>(*this);
    case vaInt32:
      return read_le<int32_t>(*this);
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

// Peeks first, so that for a smaller integer ReadInteger still finds the tag it expects.
int64_t TReader::ReadInt64() {
  if (NextValue() == vaInt64) {
    ReadValue();
    return read_le<int64_t>(*this);
  }
  return ReadInteger();
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue:
      return true;
    case vaFalse:
      return false;
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

// The size is counted in bytes after conversion to UTF-8, so a wide string holding one character
// outside ASCII is refused.
char TReader::ReadChar() {
  const AnsiString s = ReadString();
  if (s.size() != 1) throw EReadError(SInvalidPropertyValue);
  return s[0];
}

// ReadSingle, ReadCurrency and ReadDate fall back to this method for tags other than their own,
// and it calls each of them only when that very tag is next, so the calls cannot circle. ReadDate
// on a vaSingle value, for instance, goes through here to ReadSingle, which consumes it.
double TReader::ReadFloat() {
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      uint8_t bytes[10];
      Read(bytes, 10);
      return ExtendedToDouble(bytes);
    }
    case vaSingle:
      return ReadSingle();
    case vaCurrency:
      return ReadCurrency().ToDouble();
    case vaDate:
      return ReadDate().Val;
    case vaInt64:
      // Integers beyond 2 to the 53rd may be rounded in a double.
      return static_cast<double>(ReadInt64());
    default:
      return ReadInteger();
  }
}

float TReader::ReadSingle() {
  if (NextValue() == vaSingle) {
    ReadValue();
    return read_le<float>(*this);
  }
  return static_cast<float>(ReadFloat());
}

Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    return Currency::FromRaw(read_le<int64_t>(*this));
  }
  return Currency(ReadFloat());
}

TDateTime TReader::ReadDate() {
  if (NextValue() == vaDate) {
    ReadValue();
    return TDateTime(read_le<double>(*this));
  }
  return TDateTime(ReadFloat());
}

// Constants stored as a bare tag come back as words, so a caller that looks names up, as
// ReadPropValue does for enumerations, can treat vaTrue like the identifier "True".
AnsiString TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    case vaNull:
      return "Null";
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

// vaNil gives an empty Variant and vaNull the Null value; the two stay distinct. An unsupported
// tag raises without being consumed.
Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case vaNil:
      ReadValue();
      return Variant();
    case vaNull:
      ReadValue();
      return Null();
    case vaInt8:
    case vaInt16:
    case vaInt32:
      // Written in the smallest form whatever the width; read as Integer.
      return Variant(ReadInteger());
    case vaInt64:
      return Variant(ReadInt64());
    case vaExtended:
      return Variant(ReadFloat());
    case vaSingle:
      return Variant(ReadSingle());
    case vaCurrency:
      return Variant(ReadCurrency());
    case vaDate:
      return Variant(ReadDate());
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      return Variant(ReadString());
    case vaFalse:
    case vaTrue:
      return Variant(ReadBoolean());
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

// Must follow the layout of every tag exactly, as CopyValue does, or the reader would take the
// middle of a value for the next name. A new tag needs a case in both.
void TReader::SkipValue() {
  TReadDepthGuard guard(depth_, kMaxReaderDepth);
  auto skip_bytes = [this](int64_t count) {
    check_available(count);
    while (count > 0) {
      if (buf_pos_ == buf_end_) fill();
      const size_t n = std::min<size_t>(static_cast<size_t>(count), buf_end_ - buf_pos_);
      buf_pos_ += n;
      count -= static_cast<int64_t>(n);
    }
  };
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8:
      skip_bytes(1);
      break;
    case vaInt16:
      skip_bytes(2);
      break;
    case vaInt32:
    case vaSingle:
      skip_bytes(4);
      break;
    case vaExtended:
      skip_bytes(10);
      break;
    case vaString:
    case vaIdent:
      skip_bytes(read_byte());
      break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
      skip_bytes(read_le<int32_t>(*this));
      break;
    case vaWString: {
      const int32_t count = read_le<int32_t>(*this);
      skip_bytes(count < 0 ? -1 : int64_t{count} * 2);
      break;
    }
    case vaSet:
      // The empty string that ends the set is consumed by the call that finds it, so no
      // ReadListEnd follows.
      while (!ReadStr().empty()) {
      }
      break;
    case vaCollection:
      while (!EndOfList()) {
        // An item may be preceded by an integer giving its order; the item itself is a list.
        if (IsIntValueTag(NextValue())) ReadInteger();
        ReadListBegin();
        // Inside an item, untagged names alternate with tagged values, so the item cannot be
        // skipped as an ordinary list by one recursive call.
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    case vaCurrency:
    case vaDate:
    case vaInt64:
      skip_bytes(8);
      break;
  }
}

void TReader::copy_bytes(TWriter* writer, int64_t count) {
  // Checked before the first write, so a value cut short adds none of its contents to the writer;
  // its tag and length may already be there.
  check_available(count);
  while (count > 0) {
    if (buf_pos_ == buf_end_) fill();
    const size_t n = std::min<size_t>(static_cast<size_t>(count), buf_end_ - buf_pos_);
    writer->Write(buffer_.data() + buf_pos_, static_cast<int64_t>(n));
    buf_pos_ += n;
    count -= static_cast<int64_t>(n);
  }
}

void TReader::CopyValue(TWriter* writer) {
  TReadDepthGuard guard(depth_, kMaxReaderDepth);
  const TValueType tag = ReadValue();
  writer->WriteValue(tag);
  // Copies the four length bytes as they stand and decodes them only to know how much follows: 00
  // 01 00 00 is 256 units. The unit is the size of one element in bytes.
  auto copy_length = [&](int64_t unit) {
    uint8_t raw[4];
    Read(raw, 4);
    writer->Write(raw, 4);
    // The top byte is shifted as unsigned because shifting it as int could run into the sign bit.
    const auto count = static_cast<int32_t>(raw[0] | (raw[1] << 8) | (raw[2] << 16) | (uint32_t{raw[3]} << 24));
    copy_bytes(writer, count < 0 ? -1 : count * unit);
  };
  auto copy_str = [&] {
    const uint8_t length = read_byte();
    writer->Write(&length, 1);
    copy_bytes(writer, length);
    return length;
  };
  switch (tag) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList:
      while (!EndOfList()) CopyValue(writer);
      ReadListEnd();
      writer->WriteListEnd();
      break;
    case vaInt8:
      copy_bytes(writer, 1);
      break;
    case vaInt16:
      copy_bytes(writer, 2);
      break;
    case vaInt32:
    case vaSingle:
      copy_bytes(writer, 4);
      break;
    case vaExtended:
      copy_bytes(writer, 10);
      break;
    case vaCurrency:
    case vaDate:
    case vaInt64:
      copy_bytes(writer, 8);
      break;
    case vaString:
    case vaIdent:
      copy_str();
      break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
      copy_length(1);
      break;
    case vaWString:
      copy_length(2);
      break;
    case vaSet:
      // Returning the length lets the loop stop after the empty string has been copied too, which
      // the copy needs as its own end mark.
      while (copy_str() != 0) {
      }
      break;
    case vaCollection:
      while (!EndOfList()) {
        if (IsIntValueTag(NextValue())) CopyValue(writer);
        ReadListBegin();
        writer->WriteListBegin();
        while (!EndOfList()) {
          writer->WriteStr(ReadStr());
          CopyValue(writer);
        }
        ReadListEnd();
        writer->WriteListEnd();
      }
      ReadListEnd();
      writer->WriteListEnd();
      break;
  }
}

// Expects the vaCollection tag to be consumed already. If an item fails, the items added so far
// stay in the collection.
void TReader::ReadCollection(TCollection* collection) {
  TReadDepthGuard guard(depth_, kMaxReaderDepth);
  collection->BeginUpdate();
  try {
    collection->Clear();
    while (!EndOfList()) {
      if (IsIntValueTag(NextValue())) ReadInteger();  // the item's order; items are read in order
      TCollectionItem* item = collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    // EndUpdate must match BeginUpdate on this path as well, or the collection would be left
    // inside an update.
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

// ---- properties ----

void TReader::DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc&, bool) {
  // ReadProperty hands the reader to DefineProperties of the target, which offers its names
  // through this call; the one equal to prop_name_ takes the value. The name is cleared after the
  // read, which tells ReadProperty that the value was taken.
  if (read && !prop_name_.empty() && SameText(name, prop_name_)) {
    read(this);
    prop_name_.clear();
  }
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& read, const TStreamProc&, bool) {
  if (!read || prop_name_.empty() || !SameText(name, prop_name_)) return;
  // Cleared before anything can raise; the name counts as taken even if the value turns out not to
  // be binary.
  prop_name_.clear();
  if (NextValue() != vaBinary) {
    SkipValue();
    throw EReadError(SInvalidBinary);
  }
  ReadValue();
  const int32_t size = read_le<int32_t>(*this);
  check_available(size);
  // The handler gets its own copy of the bytes, so however much or little it reads, the reader
  // stands just after the value.
  TMemoryStream data;
  data.SetSize(size);
  Read(data.Memory(), size);
  data.SetPosition(0);
  read(&data);
}

bool TReader::Error(const AnsiString& message) {
  bool handled = false;
  if (OnError) OnError(this, message, handled);
  return handled;
}

void TReader::property_error(const AnsiString& name) {
  // Skipped before the error is offered, so that when it is ignored reading goes on at the next
  // property name.
  SkipValue();
  const AnsiString message = Format(SUnknownProperty, {name});
  if (!Error(message)) throw EReadError(message);
}

void TReader::ReadProperty(TPersistent* instance) {
  const AnsiString full = ReadStr();
  TPersistent* target = instance;
  AnsiString name = full;
  // Walk the owned sub-objects of a dotted name ("Font.Size"); a part that is
  // not one leaves the rest of the name to the defined properties.
  for (size_t dot; (dot = name.find('.')) != std::string::npos;) {
    const TPropInfo* prop = GetPropInfo(target, name.substr(0, dot));
    if (!prop || prop->PropType->Kind != tkClass) break;
    auto* sub = dynamic_cast<TPersistent*>(GetObjectProp(target, prop));
    auto* component = dynamic_cast<TComponent*>(sub);
    // A component that is not a sub-component is only referred to by the property, so the walk
    // stops rather than write into a separate object.
    if (!sub || (component && !component->ComponentStyle().Contains(csSubComponent))) break;
    target = sub;
    name.erase(0, dot + 1);
  }
  // Set before DefineProperties runs, since DefineProperty compares against it. For "Font.Extra.X"
  // where Font is walked and Extra is not published, it is "Extra.X", offered to the font.
  prop_name_ = name;
  const TPropInfo* prop = name.find('.') == std::string::npos ? GetPropInfo(target, name) : nullptr;
  if (prop) {
    ReadPropValue(target, prop);
    return;
  }
  target->DefineProperties(this);
  // A name still set means that no defined property took the value. The message uses the full
  // dotted name as it stands in the stream.
  if (!prop_name_.empty()) property_error(full);
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo* prop) {
  const TTypeInfo* type = prop->PropType;
  // Class properties are exempt because a collection is read into the object the property already
  // holds, without setting the property.
  if (!prop->Writable() && type->Kind != tkClass) {
    SkipValue();
    throw EReadError(SReadOnlyProperty);
  }
  try {
    switch (type->Kind) {
      case tkInteger:
      case tkWChar:
        if (NextValue() == vaIdent) {
          const AnsiString ident = ReadIdent();
          const TIdentToInt convert = FindIdentToInt(type);
          int value = 0;
          if (!convert || !convert(ident, value)) throw EReadError(Format(SUnknownIdent, {ident}));
          SetOrdProp(instance, prop, value);
        } else {
          SetOrdProp(instance, prop, ReadInt64());
        }
        break;
      case tkChar:
        // Cast through uint8_t so that characters from 128 up do not become negative ordinals
        // where char is signed.
        SetOrdProp(instance, prop, static_cast<uint8_t>(ReadChar()));
        break;
      case tkEnumeration: {
        const AnsiString ident = ReadIdent();
        const int64_t value = GetEnumValue(type, ident);
        if (value < 0) throw EReadError(Format(SUnknownIdent, {ident}));
        SetOrdProp(instance, prop, value);
        break;
      }
      case tkSet: {
        CheckValue(vaSet);
        uint64_t bits = 0;
        bool bad = false;
        // Reads on to the end of the set even after an unknown name, so the stream is past the
        // value when the error is raised. Members with values 0 and 3 give 1 + 8 = 9.
        for (AnsiString ident; !(ident = ReadStr()).empty();) {
          const int64_t value = GetEnumValue(type->CompType, ident);
          // The upper bound keeps the shift within the 64 bits of the mask.
          if (value < 0 || value > 63)
            bad = true;
          else
            bits |= uint64_t{1} << value;
        }
        if (bad) throw EReadError(SInvalidPropertyValue);
        SetOrdProp(instance, prop, static_cast<int64_t>(bits));
        break;
      }
      case tkFloat:
        if (type->FloatType == ftCurr)
          SetFloatProp(instance, prop, ReadCurrency().ToDouble());
        else if (type->FloatType == ftSingle)
          SetFloatProp(instance, prop, ReadSingle());
        else if (type == TypeInfo<TDateTime>())
          SetFloatProp(instance, prop, ReadDate().Val);
        else
          SetFloatProp(instance, prop, ReadFloat());
        break;
      case tkString:
      case tkLString:
      case tkWString:
        SetStrProp(instance, prop, ReadString());
        break;
      case tkInt64:
        SetOrdProp(instance, prop, ReadInt64());
        break;
      case tkVariant:
        SetVariantProp(instance, prop, ReadVariant());
        break;
      case tkClass:
        switch (NextValue()) {
          case vaCollection: {
            // The collection must already exist in the instance; none is created here.
            auto* collection = dynamic_cast<TCollection*>(GetObjectProp(instance, prop));
            if (!collection) {
              SkipValue();
              throw EReadError(Format(SNotACollection, {prop->Name}));
            }
            ReadValue();
            ReadCollection(collection);
            break;
          }
          case vaNil:
            ReadValue();
            SetObjectProp(instance, prop, nullptr);
            break;
          case vaIdent: {
            const AnsiString name = ReadIdent();
            if (!type->ClassType->InheritsFrom(TComponent::StaticClass()) || !prop->Writable())
              throw EReadError(SInvalidPropertyValue);
            // The named component may come later in the stream, so during a root read the
            // reference is stored for FixupReferences. Outside BeginReferences and EndReferences
            // it is tried at once.
            TPropFixup fixup{instance, prop, root_, name, holder_of(instance)};
            if (references_)
              fixups_.Add(fixup);
            else
              global_loading_detail::apply(fixup);
            break;
          }
          default:
            SkipValue();
            throw EReadError(SInvalidPropertyValue);
        }
        break;
      case tkMethod:
        if (NextValue() == vaNil) {
          ReadValue();
          SetMethodProp(instance, prop, TMethod());
        } else {
          const AnsiString name = ReadIdent();
          // Looked up on the root at once, unlike a component reference: it does not wait for the
          // rest of the tree.
          const TMethod method = MethodAddress(root_, name);
          if (!method) throw EReadError(Format(SMethodNotFound, {name}));
          SetMethodProp(instance, prop, method);
        }
        break;
      default:
        SkipValue();
        throw EReadError(Format(SInvalidPropertyType, {type->Name}));
    }
  } catch (const EPropertyError& e) {
    // Turns a failure of the property setters into EReadError, so that callers handle one kind of
    // reading error.
    throw EReadError(e.Message);
  }
}

// ---- references ----

void TReader::BeginReferences() {
  references_ = true;
  fixups_.Clear();
}

void TReader::FixupReferences() {
  // During a root read, the bracket bound at its start is used, even if another has been opened
  // since; with none bound, unresolved references are dropped.
  const std::shared_ptr<global_loading_detail::TGroup> group =
      loaded_ ? group_ : global_loading_detail::current();
  // Setting one property may free the object of a later reference: the list
  // then drops it. Each is taken off before it is set.
  for (size_t i = 0; i < fixups_.size(); ++i) {
    // A copy, because the entry is dropped before the setter runs and the setter may change the
    // list.
    const TPropFixup fixup = fixups_[i];
    if (!fixup.Instance) continue;
    fixups_.Drop(i);
    if (!global_loading_detail::apply(fixup) && group) group->fixups.Add(fixup);
  }
  fixups_.Clear();
}

void TReader::EndReferences() {
  references_ = false;
  fixups_.Clear();
}

TComponent* TReader::holder_of(TPersistent* instance) const {
  if (reading_) return reading_;
  // The limit of 1000 steps ends the walk if the owner chain should loop.
  for (int guard = 0; instance && guard < 1000; ++guard, instance = instance->GetOwner())
    if (auto* component = dynamic_cast<TComponent*>(instance)) return component;
  return nullptr;
}

TLoadList& TReader::loaded_list() {
  if (loaded_) return *loaded_;
  const std::shared_ptr<global_loading_detail::TGroup> group = global_loading_detail::current();
  return group ? group->loaded : own_loaded_;
}

void TReader::SetRoot(TComponent* root) {
  root_ = root;
  lookup_root_ = root;
}

// ---- components ----

TComponent* TReader::create_component(const AnsiString& class_name, TComponent* owner) {
  TMetaClass* cls = GetClass(class_name);
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
    throw EClassNotFound(SClassNotFound, {class_name});
  TObject* object = cls->CreateInstance(owner);
  auto* component = dynamic_cast<TComponent*>(object);
  // The object is freed here because no caller would ever receive it.
  if (!component) {
    object->Free();
    throw EClassNotFound(SClassNotFound, {class_name});
  }
  return component;
}

void TReader::add_loaded(TComponent* component) { loaded_list().Add(component); }

// Consumes two lists in a row, properties and then children, each with its own end mark. The child
// owner and parent are asked for after the properties are read, so those may influence the answer.
void TReader::ReadData(TComponent* instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  TComponent* const saved_owner = owner_;
  TComponent* const saved_parent = parent_;
  owner_ = instance->GetChildOwner();
  if (!owner_) owner_ = root_ ? root_ : instance;
  parent_ = instance->GetChildParent();
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    // Siblings of the instance are read with the outer owner and parent, so both must be put back
    // before the exception goes on.
    owner_ = saved_owner;
    parent_ = saved_parent;
    throw;
  }
  owner_ = saved_owner;
  parent_ = saved_parent;
}

TComponent* TReader::ReadComponent(TComponent* component) { return ReadComponent(component, nullptr); }

TComponent* TReader::ReadComponent(TComponent* component, const TClassCheck& check) {
  TReadDepthGuard guard(depth_, kMaxReaderDepth);
  TFilerFlags flags;
  int child_pos = -1;
  ReadPrefix(flags, child_pos);
  const AnsiString class_name = ReadStr();
  const AnsiString name = ReadStr();
  TComponent* result = component;
  bool created = false;
  // An inherited or inline component may already exist in the owner, and is then read into. When
  // it does not, an inherited one is an error while an inline one is created like any other.
  if (!result && (flags.Contains(ffInherited) || flags.Contains(ffInline))) {
    TComponent* scope = owner_ ? owner_ : root_;
    result = scope ? scope->FindComponent(name) : nullptr;
    if (!result && flags.Contains(ffInherited)) throw EReadError(SAncestorNotFound, {name});
  }
  if (!result) {
    if (check) check(class_name);
    result = create_component(class_name, owner_);
    created = true;
  }
  // Reading it may call code that frees it (with its owner).
  const TGoingFlag result_going(result);
  try {
    result->state_ << csLoading << csReading;
    if (flags.Contains(ffInline)) result->state_ << csInline;
    if (created) result->SetName(name);
    add_loaded(result);
    // The parent is set before the state is read, so the properties and children are read into a
    // component already in its place.
    if (parent_ && result->HasParent()) result->SetParentComponent(parent_);
    // Lets holder_of name this component as the holder of references met while it is read; the
    // enclosing component is put back afterwards.
    TComponent* const outer = std::exchange(reading_, result);
    try {
      result->ReadState(this);
    } catch (...) {
      reading_ = outer;
      throw;
    }
    reading_ = outer;
    // csLoading stays set here; only the reading of this component's own state is over.
    result->state_ >> csReading;
    if (flags.Contains(ffChildPos) && parent_) parent_->SetChildOrder(result, child_pos);
  } catch (...) {
    // If the component is gone, not even its state may be touched. One that was found or passed in
    // is left alive, since this call did not make it.
    if (!result_going.going()) {
      result->state_ >> csReading;
      if (created) result->Free();
    }
    throw;
  }
  return result;
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadSignature();
  TFilerFlags flags;
  int child_pos = -1;
  ReadPrefix(flags, child_pos);
  const AnsiString class_name = ReadStr();
  AnsiString name = ReadStr();
  bool created = false;
  if (!root) {
    root = create_component(class_name, nullptr);
    created = true;
  }
  // The bracket open now, if any, takes the components read and the
  // references left unresolved; it is kept until the reading ends.
  struct Binding {
    // Restores the outer binding when the function is left by any way, so that a root read from
    // within another root's reading does not change where the outer one puts its components.
    TReader* reader;
    std::shared_ptr<global_loading_detail::TGroup> group;
    TLoadList* loaded;
    ~Binding() {
      reader->group_ = std::move(group);
      reader->loaded_ = loaded;
    }
  } binding{this, std::exchange(group_, global_loading_detail::current()), loaded_};
  // In a bracket the components join the group's list and Loaded is left to the bracket; otherwise
  // they go to the reader's own list, which is worked off below.
  loaded_ = group_ ? &group_->loaded : &own_loaded_;
  const size_t loaded_before = loaded_->size();
  TComponent* const outer = reading_;
  SetRoot(root);
  BeginReferences();
  // A handler told of the loading (a form's OnCreate) may free the root.
  const TGoingFlag root_going(root);
  try {
    root->state_ << csLoading << csReading;
    if (!name.empty() && !SameText(name, root->Name())) {
      // A second instance of a form under the same owner gets a free name.
      if (TComponent* owner = root->Owner()) {
        // If the owner already has "Form1" and "Form1_1", the root becomes "Form1_2". The root
        // itself does not count as a clash.
        const AnsiString base = name;
        for (int i = 1; owner->FindComponent(name) && owner->FindComponent(name) != root; ++i)
          name = base + "_" + IntToStr(i);
      }
      root->SetName(name);
    }
    add_loaded(root);
    reading_ = root;
    root->ReadState(this);
    reading_ = outer;
    root->state_ >> csReading;
    // Runs after the whole tree is read, so a reference may name a component further on, and
    // before Loaded, so that handlers find the references set.
    FixupReferences();
    if (loaded_ == &own_loaded_) {
      // A component's Loaded may free one further on: its place is cleared.
      for (size_t i = 0; i < own_loaded_.size(); ++i)
        if (TComponent* c = own_loaded_[i]) c->Loaded();
      own_loaded_.Clear();
    }
  } catch (...) {
    const bool root_gone = root_going.going();
    reading_ = outer;
    EndReferences();
    if (!root_gone) root->state_ >> csReading;
    if (loaded_ == &own_loaded_) own_loaded_.Clear();
    if (created) {
      // Cuts the list back to its earlier length before the root is freed, so it keeps the entries
      // of roots read before but none of this tree. A root the caller passed in is not freed.
      loaded_->Truncate(loaded_before);
      if (!root_gone) root->Free();
    }
    throw;
  }
  EndReferences();
  return root;
}
