/*
 * Drives objects through their published type information and moves components through memory
 * streams, so that tests can compare settings as plain text. SetPath and GetPath copy the path and
 * let walk consume it down to the last name, which is then looked up on the object reached.
 * WriteForm, ReadForm and the two converters carry whole streams in strings, zero bytes included.
 */
#include "chart_fixture.h"

#include "platform/chart/chart_classes.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/method_table.h"
#include "platform/classes/object_text.h"
#include "platform/classes/strings.h"
#include "platform/rtl/float_conversion.h"

namespace chart_fixture {

ZERVA_PUBLISHED(TTestChart)

void Register() {
  RegisterChartClasses();
  RegisterClass(TTestChart::StaticClass());
  RegisterMethods(TTestChart::StaticClass(), {PublishedMethod("SeriesClick", &TTestChart::SeriesClick),
                                              PublishedMethod("GetMark", &TTestChart::GetMark)});
}

namespace {

// The prefix is empty or ends in a dot: under "Legend." a property Visible prints as
// "Legend.Visible=...".
void dump(TPersistent* object, const AnsiString& prefix, AnsiString& out) {
  for (const TPropInfo* prop : GetPropList(object->ClassType())) {
    const TTypeKind kind = prop->PropType->Kind;
    if (kind == tkMethod || prop->Name == "Name") continue;
    const AnsiString path = prefix + prop->Name;
    if (kind != tkClass) {
      out += path + "=" + VarToStr(GetPropValue(object, prop->Name)) + "\n";
      continue;
    }
    TObject* value = GetObjectProp(object, prop);
    // Order matters: string lists and components are persistent objects too, so the last branch
    // would recurse into them. A component prints only its name, which keeps the dump from
    // following references into other components. A null value matches no branch and leaves no
    // line.
    if (auto* strings = dynamic_cast<TStrings*>(value)) {
      out += path + "=";
      for (int i = 0; i < strings->Count(); ++i) out += (i ? "|" : "") + strings->Strings(i);
      out += "\n";
    } else if (auto* component = dynamic_cast<TComponent*>(value)) {
      out += path + "=" + component->Name() + "\n";
    } else if (auto* sub = dynamic_cast<TPersistent*>(value)) {
      dump(sub, path + ".", out);
    }
  }
}

// Shortens name to its last segment: "LeftAxis.Title.Caption" returns the axis title and leaves
// "Caption". Each earlier segment has to name a property that holds a persistent object.
TPersistent* walk(TPersistent* object, AnsiString& name) {
  for (size_t dot; (dot = name.find('.')) != std::string::npos;) {
    object = dynamic_cast<TPersistent*>(GetObjectProp(object, FindPropInfo(object, name.substr(0, dot))));
    name.erase(0, dot + 1);
  }
  return object;
}

}  // namespace

AnsiString DumpSettings(TPersistent* object) {
  AnsiString out;
  dump(object, "", out);
  return out;
}

void SetPath(TPersistent* object, const AnsiString& path, const AnsiString& value) {
  AnsiString name = path;
  TPersistent* target = walk(object, name);
  const TPropInfo* prop = FindPropInfo(target, name);
  // Stays null for a plain property, so the cast below fails and the switch converts the text by
  // kind.
  TObject* value_object = prop->PropType->Kind == tkClass ? GetObjectProp(target, prop) : nullptr;
  if (auto* strings = dynamic_cast<TStrings*>(value_object)) {
    strings->SetText(value);
    return;
  }
  switch (prop->PropType->Kind) {
    case tkInteger: SetOrdProp(target, prop, StrToInt64(value)); break;
    case tkFloat: SetFloatProp(target, prop, StrToFloat(value)); break;
    case tkEnumeration: SetEnumProp(target, prop, value); break;
    default: SetStrProp(target, prop, value); break;
  }
}

AnsiString GetPath(TPersistent* object, const AnsiString& path) {
  AnsiString name = path;
  TPersistent* target = walk(object, name);
  const TPropInfo* prop = FindPropInfo(target, name);
  if (prop->PropType->Kind == tkClass) {
    AnsiString out;
    dump(target, "", out);
    return out;
  }
  return VarToStr(GetPropValue(target, name));
}

AnsiString WriteForm(TComponent* component) {
  TMemoryStream stream;
  stream.WriteComponent(component);
  return AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

TComponent* ReadForm(const AnsiString& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end; reading has to start at the first byte.
  stream.SetPosition(0);
  // With no instance given, the stream creates the component from the class name it stores, so
  // that class must be registered first.
  return stream.ReadComponent(nullptr);
}

namespace {
AnsiString convert(const AnsiString& bytes, void (*how)(TStream*, TStream*)) {
  TMemoryStream in;
  TMemoryStream out;
  in.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  in.SetPosition(0);
  how(&in, &out);
  return AnsiString(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}
}  // namespace

AnsiString BinaryToText(const AnsiString& bytes) { return convert(bytes, ObjectBinaryToText); }
AnsiString TextToBinary(const AnsiString& text) { return convert(text, ObjectTextToBinary); }

}  // namespace chart_fixture
