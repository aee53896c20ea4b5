// TStorageHelper: defined properties, identifiers, renamed properties and
// nested objects.
#include "components/foundation/storage_helper.h"

#include <cstring>
#include <iterator>

#include "components/foundation/nested_streaming.h"
#include "components/foundation/property_path.h"
#include "components/foundation/writer_emulator.h"
#include "components/foundation/zerva_component.h"
#include "components/foundation/zerva_utf8.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/strings.h"
#include "platform/rtl/sys_const.h"

namespace {

// Colour names that the colour type's own converter may not know.
const TIdentMapEntry extra_colors[] = {
    {0x0000001E, "clHotLight"},
    {0x0000001F, "clGradientActiveCaption"},
    {0x0000001C, "clGradientInactiveCaption"},
    {0x0000001D, "clMenuHighlight"},
    {static_cast<int>(0x8000001Eu), "clMenuBar"},
    {0x00C0DCC0, "clMoneyGreen"},
    {0x00F0CAA6, "clSkyBlue"},
    {0x00F0FBFF, "clCream"},
    {0x00A4A0A0, "clMedGray"},
    {0x20000000, "clDefault"},
};

// The colour type is the font's "Color" type, which the platform names TColor.
bool is_color_type(const TTypeInfo* type) {
  return type && type->Kind == tkInteger && type->Name == "TColor";
}

// A stored name matches an old name when it equals it, ignoring case, or
// continues it with ".".
bool name_matches(const AnsiString& name, const char* old_name) {
  if (!old_name) return false;
  const size_t n = std::strlen(old_name);
  if (name.size() < n || !SameText(name.substr(0, n), old_name)) return false;
  // "Font" has length 4, so "Font.Size" matches, its character 4 being '.', while "FontSize" has
  // 'S' there and does not.
  return name.size() == n || name[n] == '.';
}

// Renames may lead into an object whose defined properties rename again; a
// chain this deep is a cycle.
constexpr int kMaxRenameDepth = 32;
// Counted per thread and not per helper, because a target's DefineProperties may rename through a
// helper of its own.
thread_local int rename_depth = 0;

class RenameDepthGuard {
 public:
  RenameDepthGuard() { ++rename_depth; }
  ~RenameDepthGuard() { --rename_depth; }
  RenameDepthGuard(const RenameDepthGuard&) = delete;
  RenameDepthGuard& operator=(const RenameDepthGuard&) = delete;
  // The guard has counted itself, so 32 nested renames pass and the 33rd is refused.
  bool too_deep() const { return rename_depth > kMaxRenameDepth; }
};

[[noreturn]] void rename_error(const char* old_name, const char* new_name) {
  throw Exception("Error renaming property '%s' to '%s'.",
                  {AnsiString(old_name ? old_name : ""), AnsiString(new_name ? new_name : "")});
}

// A TZervaComponent keeps a state set of its own, so csWriting in either set counts. component
// must not be null.
bool is_writing(TComponent* component) {
  if (component->ComponentState().Contains(csWriting)) return true;
  auto* own = dynamic_cast<TZervaComponent*>(component);
  return own && own->object_state().Contains(csWriting);
}

}  // namespace

// ---- without a helper object ----

AnsiString TStorageHelper::GetPropName(TFiler* filer) {
  // A reader's current property name and a writer's path prefix share this accessor; a filer that
  // is neither gives an empty string.
  if (auto* reader = dynamic_cast<TReader*>(filer)) return reader->PropName();
  if (auto* writer = dynamic_cast<TWriter*>(filer)) return writer->PropPath();
  return {};
}

void TStorageHelper::SetPropName(TFiler* filer, const AnsiString& name) {
  if (auto* reader = dynamic_cast<TReader*>(filer))
    reader->SetPropName(name);
  else if (auto* writer = dynamic_cast<TWriter*>(filer))
    writer->SetPropPath(name);
}

AnsiString TStorageHelper::ReadStringValue(TReader* reader) {
  // The :: picks the free function; without it this method would call itself.
  return ::ReadStringValue(reader);
}

void TStorageHelper::PropertyValueError() {
  throw EReadError(SInvalidPropertyValue);
}

int TStorageHelper::ReadIdentValue(const TTypeInfo* type, TReader* reader) {
  const AnsiString ident = reader->ReadIdent();
  int value = 0;
  // A converter that is missing or does not know ident is no error yet: for the colour type,
  // extra_colors is tried next.
  if (const TIdentToInt convert = FindIdentToInt(type); convert && convert(ident, value))
    return value;
  if (is_color_type(type) && IdentToInt(ident, value, extra_colors, std::size(extra_colors)))
    return value;
  PropertyValueError();
}

void TStorageHelper::DefineProperties(TPersistent* object, TFiler* filer) {
  auto* strings = dynamic_cast<TStrings*>(object);
  auto* reader = dynamic_cast<TReader*>(filer);
  // Only reading into a TStrings is handled here, and the object's own DefineProperties is then
  // not called; writing and other objects go to it.
  if (!strings || !reader) {
    object->DefineProperties(filer);
    return;
  }
  filer->DefineProperty(
      "Strings",
      [strings](TReader* r) {
        // EndUpdate runs on both ways out, to match this call even when a stored string cannot be
        // read. By then the old strings are cleared.
        strings->BeginUpdate();
        try {
          strings->Clear();
          r->ReadListBegin();
          while (!r->EndOfList()) strings->Add(::ReadStringValue(r));
          r->ReadListEnd();
        } catch (...) {
          strings->EndUpdate();
          throw;
        }
        strings->EndUpdate();
      },
      nullptr, false);
}

// ---- defined properties ----

template <class Read, class Write>
TStreamState TStorageHelper::define_bound(TFiler* filer, const char* name, Read read, Write write,
                                          bool has_data) {
  // Cleared first, so that ssNone remains when filer calls neither handler, as when the reader
  // stands at another property.
  state_ = TStreamState::ssNone;
  prop_info_ = nullptr;
  filer->DefineProperty(
      name,
      [this, read](TReader* reader) {
        read(reader);
        state_ = TStreamState::ssRead;
      },
      [this, write](TWriter* writer) {
        write(writer);
        state_ = TStreamState::ssWritten;
      },
      has_data);
  return state_;
}

// v is bound by reference: reading stores into the caller's variable, which keeps its old value
// when nothing is read.
TStreamState TStorageHelper::DefineProperty(TFiler* filer, const char* name, int& v,
                                            bool has_data) {
  return define_bound(
      filer, name, [&v](TReader* reader) { v = reader->ReadInteger(); },
      [&v](TWriter* writer) { writer->WriteInteger(v); }, has_data);
}

TStreamState TStorageHelper::DefineProperty(TFiler* filer, const char* name, AnsiString& v,
                                            bool has_data) {
  return define_bound(
      filer, name, [&v](TReader* reader) { v = ::ReadStringValue(reader); },
      [&v](TWriter* writer) { writer->WriteString(v); }, has_data);
}

TStreamState TStorageHelper::DefineProperty(TFiler* filer, const char* name, bool& v,
                                            bool has_data) {
  return define_bound(
      filer, name, [&v](TReader* reader) { v = reader->ReadBoolean(); },
      [&v](TWriter* writer) { writer->WriteBoolean(v); }, has_data);
}

bool TStorageHelper::ReadProperty(TFiler* filer, const char* name, int& v, const TTypeInfo* type) {
  state_ = TStreamState::ssNone;
  prop_info_ = nullptr;
  filer->DefineProperty(
      name,
      [this, &v, type](TReader* reader) {
        // An identifier needs type to find its converter; without type, or for a stored number,
        // ReadInteger takes the value.
        if (reader->NextValue() == vaIdent && type) {
          const TIdentToInt convert = FindIdentToInt(type);
          int value = 0;
          if (!convert || !convert(reader->ReadIdent(), value)) PropertyValueError();
          v = value;
        } else {
          v = reader->ReadInteger();
        }
        state_ = TStreamState::ssRead;
      },
      nullptr, false);
  return state_ != TStreamState::ssNone;
}

bool TStorageHelper::IgnoreProperty(TFiler* filer, const char* name) {
  state_ = TStreamState::ssNone;
  prop_info_ = nullptr;
  filer->DefineProperty(
      name,
      [this](TReader* reader) {
        SkipPropertyValue(reader);
        state_ = TStreamState::ssRead;
      },
      nullptr, false);
  // Set without regard to the handler, so the result is true even when filer holds another
  // property or is a writer.
  state_ = TStreamState::ssRead;
  return true;
}

// ---- renamed properties ----

void TStorageHelper::ReadRenamedProperty(TFiler* filer, TPersistent* object,
                                         const TRenamePropMap* map) {
  if (!map || !object || !dynamic_cast<TReader*>(filer)) return;
  const AnsiString name = GetPropName(filer);
  // The map ends at a null old_name, and the first match wins: an entry "Font" placed before
  // "Font.Size" also takes "Font.Size".
  for (; map->old_name; ++map) {
    if (name_matches(name, map->old_name)) {
      read_renamed(filer, object, map->old_name, map->new_name);
      return;
    }
  }
}

bool TStorageHelper::ReadRenamedProperty(TFiler* filer, TPersistent* object, const char* old_name,
                                         const char* new_name) {
  if (!object || !dynamic_cast<TReader*>(filer) || !name_matches(GetPropName(filer), old_name))
    return false;
  return read_renamed(filer, object, old_name, new_name);
}

bool TStorageHelper::read_renamed(TFiler* filer, TPersistent* object, const char* old_name,
                                  const char* new_name) {
  const AnsiString current = GetPropName(filer);
  // A null or empty new name marks a property that is gone: its stored value is skipped.
  if (!new_name || !*new_name) return IgnoreProperty(filer, current.c_str());
  state_ = TStreamState::ssNone;
  prop_info_ = nullptr;
  AnsiString path = new_name;
  const size_t old_length = std::strlen(old_name);
  // The part after the old name is kept: old "Font", new "View.Font" and current "Font.Size" give
  // "View.Font" + ".Size".
  if (current.size() > old_length) path += current.substr(old_length);

  TPersistent* target = object;
  bool crossed_empty = false;
  prop_info_ = ResolvePropertyPath(target, path, &crossed_empty);
  // A value cannot be stored through an object property that is empty, so this raises instead of
  // dropping it.
  if (crossed_empty) rename_error(old_name, new_name);
  instance_ = target;

  if (prop_info_) {
    // Registered under the stored name, which the reader still holds, while the handler fills the
    // property found under the new one.
    filer->DefineProperty(
        current,
        [this](TReader* reader) {
          reader->ReadPropValue(instance_, prop_info_);
          state_ = TStreamState::ssRead;
        },
        nullptr, false);
  } else if (instance_ != object || !SameText(path, current)) {
    // Renaming a property to itself on the same object would only lead back
    // here; anything else goes to the target's defined properties.
    RenameDepthGuard guard;
    if (guard.too_deep()) rename_error(old_name, new_name);
    // The target's defined properties are matched against the reader's current name, so the reader
    // must carry the new one first.
    SetPropName(filer, path);
    DefineProperties(instance_, filer);
    // The reader empties its name once a handler has taken the property; a name still left means
    // that the target did not know it.
    if (!GetPropName(filer).empty()) rename_error(old_name, new_name);
    state_ = TStreamState::ssRead;
  }
  // False, among other cases, when the rename leads back to the same name on the same object; the
  // reader's name is then untouched.
  return state_ == TStreamState::ssRead;
}

// ---- nested objects ----

bool TStorageHelper::ReadObject(TFiler* filer, TPersistent* object, const AnsiString& prefix) {
  if (!object || !dynamic_cast<TReader*>(filer)) return false;
  const AnsiString name = GetPropName(filer);
  if (!name_matches(name, prefix.c_str())) return false;
  const AnsiString rest =
      name.size() > prefix.size() ? name.substr(prefix.size() + 1, 255) : AnsiString();
  // With prefix "Font", "Font.Size" gives rest "Size" and the name "renamed_Size". That name
  // differs from rest, so read_renamed does not take it for a rename to itself and can reach the
  // object's defined properties.
  const AnsiString renamed = "renamed_" + rest;
  SetPropName(filer, renamed);
  // When the name is just the prefix, rest is empty and the value is skipped as for a removed
  // property.
  return ReadRenamedProperty(filer, object, renamed.c_str(), rest.c_str());
}

void TStorageHelper::write_object_data(TPersistent* object, TWriter* writer) {
  WritePersistentProperties(writer, object);
}

void TStorageHelper::WriteObject(TFiler* filer, TPersistent* object, const AnsiString& prefix) {
  auto* writer = dynamic_cast<TWriter*>(filer);
  if (!writer || !object) return;
  const AnsiString saved_path = writer->PropPath();
  // From an empty path, prefix "Font" gives "Font.", so a property Size is written as "Font.Size".
  writer->SetPropPath(saved_path + prefix + ".");
  try {
    auto* component = dynamic_cast<TComponent*>(object);
    // A component already in the writing state is written directly; another goes through the
    // emulator's WriteComponent.
    if (!component || is_writing(component)) {
      write_object_data(object, writer);
    } else {
      TWriterEmulator emulator(&TStorageHelper::write_object_data, writer);
      emulator.WriteComponent(component);
    }
  } catch (...) {
    writer->SetPropPath(saved_path);
    throw;
  }
  writer->SetPropPath(saved_path);
}

bool TStorageHelper::CollectionsEqual(TCollection* a, TComponent* owner_a, TCollection* b,
                                      TComponent* owner_b) {
  // The free function takes both collections first and then both owners, unlike this method.
  return ::CollectionsEqual(a, b, owner_a, owner_b);
}
