/*
 * Gives TSample, TPen and TLine their published properties and the hooks that stream them, builds
 * a tree that exercises them, and moves such trees between memory streams, byte strings and text.
 * MakeTree calls Register first, so a caller that starts from a tree needs no set-up; one that
 * reads a form before making any tree must call Register itself. When a TSample is streamed,
 * DefineProperties adds the two values kept outside the property table, GetChildren hands over the
 * components of the root, and Loaded logs the component's name if a log is set.
 */
#include "filer_fixture.h"

#include "platform/classes/object_text.h"

namespace filer_fixture {

std::vector<AnsiString>* TSample::loaded_log = nullptr;

const TTypeInfo* ColorType() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = "TColorish";
    t.OrdType = otSLong;
    t.MinValue = INT32_MIN;
    t.MaxValue = INT32_MAX;
    return t;
  }();
  return &info;
}

const TTypeInfo* WideType() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkWString;
    t.Name = "WideString";
    return t;
  }();
  return &info;
}

// Defaults here repeat the member initialisers, Width = 1 for one. A property at its default is
// left out of the stream, so a reader sees what the constructor set, and a mismatch would change
// the value.
ZERVA_PUBLISHED(TPen, Property("Style", &TPen::Style), Property("Width", &TPen::Width).Default(1))

ZERVA_PUBLISHED(TLine, Property("Length", &TLine::Length).Default(0), Property("Caption", &TLine::Caption),
                Property("Partner", &TLine::Partner))

ZERVA_PUBLISHED(TSample,
  Property("Count", &TSample::Count).Default(0),
  Property("Shade", &TSample::Shade).Default(shRed),
  Property("Traits", &TSample::Traits),
  Property("Ratio", &TSample::Ratio),
  Property("Small", &TSample::Small),
  Property("Money", &TSample::Money),
  Property("When", &TSample::When),
  Property("Caption", &TSample::Caption),
  Property("Wide", &TSample::Wide).Type(WideType()),
  Property("Letter", &TSample::Letter).Default('a'),
  Property("Color", &TSample::Color).Type(ColorType()).Default(0),
  Property("Enabled", &TSample::Enabled).Default(true),
  Property("Big", &TSample::Big).Default(int64_t{0}),
  Property("Extra", &TSample::Extra),
  Property("Pen", &TSample::Pen),
  Property("Lines", &TSample::Lines),
  Property("Notes", &TSample::Notes),
  Property("Buddy", &TSample::Buddy),
  Property("OnPing", &TSample::OnPing))

TSample::TSample(TComponent* owner)
    : TComponent(owner),
      pen_(new TPen),
      lines_(new TOwnedCollection(this, TLine::StaticClass())),
      notes_(new TStringList) {}

TSample::~TSample() {
  pen_->Free();
  lines_->Free();
  notes_->Free();
}

void TSample::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // Written when different from the ancestor's, or when set at all.
  auto* ancestor = dynamic_cast<TSample*>(filer->Ancestor());
  // The cast gives null without an ancestor and also for one of another class; then only a
  // non-empty value is written. With an ancestor, an emptied Secret still goes out, since it
  // differs.
  filer->DefineProperty("Secret", TReaderProc(this, &TSample::read_secret), TWriterProc(this, &TSample::write_secret),
                        ancestor ? ancestor->Secret != Secret : !Secret.empty());
  filer->DefineBinaryProperty("Blob", TStreamProc(this, &TSample::read_blob), TStreamProc(this, &TSample::write_blob),
                              ancestor ? ancestor->Blob != Blob : !Blob.empty());
}

void TSample::read_blob(TStream* stream) {
  Blob.assign(static_cast<size_t>(stream->Size()), '\0');
  stream->ReadBuffer(Blob.data(), stream->Size());
}

void TSample::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Owned components are streamed with their owner when it is the root.
  if (root == this)
    for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
}

void TSample::Loaded() {
  TComponent::Loaded();
  if (loaded_log) loaded_log->push_back(Name());
}

void Register() {
  static bool done = [] {
    RegisterClasses({TSample::StaticClass(), TPen::StaticClass()});
    RegisterMethods(TSample::StaticClass(), {PublishedMethod("Ping", &TSample::Ping)});
    // Static because the captureless lambdas below use the table long after this initialiser has
    // returned. The 3 they pass is its length and must follow any entry added.
    static const TIdentMapEntry colors[] = {{0, "clBlack"}, {0xFF, "clRed"}, {0xFFFFFF, "clWhite"}};
    RegisterIntegerConsts(
        ColorType(), [](const AnsiString& ident, int& value) { return IdentToInt(ident, value, colors, 3); },
        [](int value, AnsiString& ident) { return IntToIdent(value, ident, colors, 3); });
    return true;
  }();
  (void)done;
}

TSample* MakeTree() {
  Register();
  auto* root = new TSample(nullptr);
  root->SetName("Root");
  root->Count = 70000;
  root->Shade = shBlue;
  root->Traits = {trBold, trUnder};
  root->Ratio = 0.1;
  root->Small = 1.25f;
  root->Money = Currency::FromRaw(123456789);
  root->When = TDateTime(45000.75);
  root->Caption = "It's\r\n\"long\" caf\xC3\xA9";
  root->Wide = "\xD0\x9F\xD1\x80\xD0\xB8";
  root->Letter = 'z';
  root->Color = 0xFF;
  root->Enabled = false;
  root->Big = int64_t{1} << 40;
  root->Extra = Variant(2.5);
  root->Pen()->Style = "dash";
  root->Pen()->Width = 3;
  auto* first = static_cast<TLine*>(root->Lines()->Add());
  first->Length = 10;
  first->Caption = "first";
  root->Lines()->Add();
  root->Notes()->Add("one");
  root->Notes()->Add("");
  root->Secret = "hidden";
  // The length is given because the first byte is zero: taken as a C string, the literal would be
  // empty.
  root->Blob = AnsiString("\x00\x01\xFF", 3);
  root->OnPing = TNotifyEvent(root, &TSample::Ping);
  auto* child = new TSample(root);
  child->SetName("Child");
  child->Count = -5;
  child->Caption = AnsiString(300, 'x');
  child->Extra = Null();
  auto* last = new TSample(root);
  last->SetName("Last");
  last->Extra = Variant(7);
  child->Buddy = root;
  child->OnPing = TNotifyEvent(root, &TSample::Ping);
  // Root refers to a component that comes after its own properties in the stream, so reading has
  // to hold this reference until Child exists.
  root->Buddy = child;
  return root;
}

// One object is a prefix, two strings, a list of name and value pairs, then a list of nested
// objects, each list closed by an end mark. The nested ones are copied by recursion. The stream
// signature is not part of an object, so the caller deals with it before calling.
void CopyObject(TReader& reader, TWriter& writer) {
  TFilerFlags flags;
  int position = -1;
  reader.ReadPrefix(flags, position);
  writer.WritePrefix(flags, position);
  writer.WriteStr(reader.ReadStr());
  writer.WriteStr(reader.ReadStr());
  while (!reader.EndOfList()) {
    writer.WriteStr(reader.ReadStr());
    reader.CopyValue(&writer);
  }
  reader.ReadListEnd();
  writer.WriteListEnd();
  while (!reader.EndOfList()) CopyObject(reader, writer);
  reader.ReadListEnd();
  writer.WriteListEnd();
}

AnsiString Bytes(TMemoryStream& stream) {
  return AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

void Load(TMemoryStream& stream, const AnsiString& bytes) {
  stream.Clear();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
}

AnsiString ToText(TMemoryStream& binary) {
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  binary.SetPosition(0);
  return Bytes(text);
}

}  // namespace filer_fixture
