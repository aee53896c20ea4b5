// The metadata stream: writing a tree of components through meta objects,
// reading it back in text and binary form, the reader's errors, and hostile
// streams (truncated, deeply nested, huge lengths, random damage).
#include <gtest/gtest.h>

#include <random>

#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/collection.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "storage/meta/meta_reader.h"
#include "storage/meta/meta_templates.h"
#include "storage/meta/meta_writer.h"

using namespace Zervautils;

namespace {

// Builds a small tree of gadgets, writes it through meta objects as text, converts the text to
// binary and reads both forms back. The meta object class is registered in the fixture's SetUp and
// removed in TearDown, so writer and reader know gadgets only while a fixture test runs. build()
// makes the source tree, write() and read() carry it through a stream, and the tests compare the
// result field by field. Reader errors come from a table of short text streams. The last tests
// cut, nest or damage streams and accept a library exception as the proper refusal.
ZERVA_ENUM(TShade, uint8_t, shLight, shDark);

class TLook : public TPersistent {
  ZERVA_CLASS(TLook, TPersistent)
  int Size = 8;
  TShade Shade = shLight;
};
ZERVA_PUBLISHED(TLook, Property("Size", &TLook::Size), Property("Shade", &TLook::Shade))

class TPart : public TCollectionItem {
  ZERVA_CLASS(TPart, TCollectionItem)
  explicit TPart(TCollection* collection) : TCollectionItem(collection) {}
  int Length = 0;
};
ZERVA_PUBLISHED(TPart, Property("Length", &TPart::Length))

// A component with one property of each kind the stream treats apart, a
// defined property ("Extra") and one its meta object does not store
// ("Secret"); its children are other gadgets.
class TGadget : public TZervaComponent {
  ZERVA_CLASS(TGadget, TZervaComponent)
  explicit TGadget(TComponent* owner) : TZervaComponent(owner), parts_(this, TPart::StaticClass()) {}

  int Count = 0;
  TShade Shade = shLight;
  double Ratio = 0;
  AnsiString Caption;
  // Published with Stored(false): build() sets 5, the text must not mention it, and a gadget read
  // back keeps this 0.
  int Hidden = 0;
  TGadget* Buddy = nullptr;
  // Published through a getter alone, so the writer leaves it out even when it is set.
  TGadget* FixedBuddy = nullptr;
  TNotifyEvent OnPoke;
  int Extra = 0;
  int Secret = 0;
  // Plain pointers that free nothing: the component passed to the constructor owns the children,
  // not their parent gadget.
  std::vector<TGadget*> kids;
  // Set by hand in build(), and by set_parent_object when the tree is read.
  TGadget* parent = nullptr;
  // Set by AfterConstruction, which makers through the class reference run.
  bool made_through_class = false;
  void AfterConstruction() override {
    TZervaComponent::AfterConstruction();
    made_through_class = true;
  }

  // The const_cast lets a const getter hand out the member itself for editing. The gadget keeps
  // ownership, so callers must not free the result.
  TLook* GetLook() const { return const_cast<TLook*>(&look_); }
  // Ignores its argument. Values read for "Look.Size" still arrive because they are set on the
  // object GetLook returns.
  void SetLook(TLook*) {}
  TCollection* GetParts() const { return const_cast<TOwnedCollection*>(&parts_); }
  void SetParts(TCollection*) {}
  TGadget* GetFixedBuddy() const { return FixedBuddy; }
  // Never the default shade, so a missing "FixedShade" in the text is due to the absent setter and
  // not to the value.
  TShade GetFixedShade() const { return shDark; }

  void DefineProperties(TFiler* filer) override {
    TZervaComponent::DefineProperties(filer);
    TStorageHelper helper;
    helper.DefineProperty(filer, "Extra", Extra, Extra != 0);
    // Defined in the same way as Extra; it stays out of the stream only because gadget_props does
    // not list it.
    helper.DefineProperty(filer, "Secret", Secret, Secret != 0);
  }

 private:
  TLook look_;
  TOwnedCollection parts_;
};
ZERVA_PUBLISHED(TGadget, Property("Count", &TGadget::Count), Property("Shade", &TGadget::Shade),
                Property("Ratio", &TGadget::Ratio), Property("Caption", &TGadget::Caption),
                Property("Hidden", &TGadget::Hidden).Stored(false),
                Property("Buddy", &TGadget::Buddy),
                Property("FixedBuddy", &TGadget::GetFixedBuddy),
                Property("FixedShade", &TGadget::GetFixedShade),
                Property("OnPoke", &TGadget::OnPoke),
                Property("Look", &TGadget::GetLook, &TGadget::SetLook),
                Property("Parts", &TGadget::GetParts, &TGadget::SetParts))

const AnsiString gadget_props[] = {"Count", "Shade",      "Ratio",      "Caption", "Hidden", "Buddy",
                                   "FixedBuddy", "FixedShade", "OnPoke", "Look",    "Parts",  "Extra",
                                   ""};

class TMetaGadget : public TMetaComponent<TGadget> {
 public:
  // Must equal the name used for registration and the class name gadget_creator compares with.
  AnsiString get_object_type() const override { return "TGadget"; }
  TStoredPropNames get_stored_prop_names() override { return gadget_props; }
  int get_child_count() const override { return static_cast<int>(typed_object()->kids.size()); }
  // at() throws on an index outside the children instead of reading past the vector.
  TObject* get_child(int index) const override { return typed_object()->kids.at(index); }
  // Links a gadget just read to its parent, in both directions. A missing parent, or one without
  // an object, is accepted because the top gadget has none; a parent that is not a gadget is
  // refused with false. Each successful link appends to kids, so a second call for the same child
  // would list it twice.
  bool set_parent_object(TZervaMetaObject* parent) override {
    if (!parent || !parent->object) return true;
    auto* gadget = dynamic_cast<TGadget*>(parent->object);
    if (!gadget) return false;
    gadget->kids.push_back(typed_object());
    typed_object()->parent = gadget;
    return true;
  }
};

TZervaMetaObject* gadget_creator(int, const AnsiString& class_name, TObject* object) {
  // An existing object is judged by its class alone and class_name is ignored; without an object
  // the name must match exactly. Null means this creator does not handle the request.
  if (object ? !object->InheritsFrom(TGadget::StaticClass()) : class_name != "TGadget") return nullptr;
  return new TMetaGadget;
}

// Copies the whole buffer whatever the stream's position, and does not move it.
AnsiString text_of(TMemoryStream& stream) {
  return AnsiString(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// N counts the literal's closing zero, hence N - 1. Taking the length from the array keeps zero
// bytes inside the literal, where a plain C string would end at the first one.
template <size_t N>
AnsiString bytes(const char (&literal)[N]) {
  return AnsiString(literal, N - 1);
}

void put(TMemoryStream& stream, const AnsiString& bytes) {
  stream.Clear();
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end, so without this a reader would find nothing.
  stream.SetPosition(0);
}

// Turns the outcome of f into text that can be compared. Only library exceptions are caught; any
// other escapes and fails the test.
template <class F>
std::string message_of(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

class MetaStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { TZervaMetaObject::RegisterMetaObject("TGadget", gadget_creator); }
  void TearDown() override { TZervaMetaObject::UnRegisterMetaObject("TGadget"); }

  // A root gadget with two children; the second refers to the first.
  TGadget* build(TComponent* owner) {
    auto* root = new TGadget(owner);
    root->SetName("Root");
    root->Count = 7;
    root->Shade = shDark;
    root->Ratio = 0.1;
    // The apostrophe must survive quoting in the text form, and the accented letters are two UTF-8
    // bytes each.
    root->Caption = "It's \xC3\xA9t\xC3\xA9";
    root->Hidden = 5;
    root->Extra = 42;
    // Not zero, so DefineProperties offers it and only the meta object's list can keep it out.
    root->Secret = 9;
    root->GetLook()->Size = 12;
    root->GetLook()->Shade = shDark;
    // The cast holds because the collection was created with TPart as its item class.
    static_cast<TPart*>(root->GetParts()->Add())->Length = 3;
    static_cast<TPart*>(root->GetParts()->Add())->Length = 4;
    for (const char* name : {"First", "Second"}) {
      auto* kid = new TGadget(owner);
      kid->SetName(name);
      // Both directions are linked here, as set_parent_object does for a tree that is read.
      kid->parent = root;
      root->kids.push_back(kid);
    }
    root->kids[1]->Buddy = root->kids[0];
    // Set so that its absence from the text proves that read-only references are skipped, not
    // merely null ones.
    root->kids[1]->FixedBuddy = root->kids[0];
    return root;
  }

  // The text form of gadget's tree.
  static void write(TGadget* gadget, TMemoryStream& out) {
    TZervaMetaWriter writer;
    writer.WriteObject(gadget);
    writer.WriteOut(&out);
    out.SetPosition(0);
  }

  // Null comes back when no gadget was produced. A gadget made here belongs to owner, so owner
  // must outlive the returned pointer.
  static TGadget* read(TMemoryStream& in, TComponent* owner, bool skip = true, bool ignore = false) {
    TZervaMetaReader reader(&in, owner);
    reader.skip_unknown_objects = skip;
    reader.ignore_unknown_properties = ignore;
    return dynamic_cast<TGadget*>(reader.ReadObject(nullptr));
  }
};

TEST_F(MetaStreamTest, TextAndBinaryFormsReproduceTheStoredProperties) {
  TComponent source_owner(nullptr);
  TMemoryStream text;
  write(build(&source_owner), text);
  const AnsiString written = text_of(text);
  // rfind with position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(written.rfind("object TMetaDataObject\r\n  Version = '2.0.0.03'\r\n  object Root: TGadget", 0), 0u)
      << written;
  EXPECT_EQ(written.find("Secret"), AnsiString::npos);
  EXPECT_EQ(written.find("Hidden"), AnsiString::npos);
  EXPECT_EQ(written.find("OnPoke"), AnsiString::npos);
  EXPECT_EQ(written.find("FixedBuddy"), AnsiString::npos);  // read-only reference
  EXPECT_EQ(written.find("FixedShade"), AnsiString::npos);  // read-only enumeration
  EXPECT_NE(written.find("Look.Size = 12"), AnsiString::npos);

  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  for (TMemoryStream* form : {&text, &binary}) {
    // The conversion has moved both streams, so each is rewound before reading.
    form->SetPosition(0);
    TComponent owner(nullptr);
    TGadget* root = read(*form, &owner);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Root");
    EXPECT_EQ(root->Count, 7);
    EXPECT_EQ(root->Shade, shDark);
    // Compared exactly: the text must carry enough digits to give back the same double.
    EXPECT_EQ(root->Ratio, 0.1);
    EXPECT_EQ(root->Caption, "It's \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(root->Hidden, 0);
    EXPECT_EQ(root->Extra, 42);
    EXPECT_EQ(root->Secret, 0);
    EXPECT_EQ(root->GetLook()->Size, 12);
    EXPECT_EQ(root->GetLook()->Shade, shDark);
    ASSERT_EQ(root->GetParts()->Count(), 2);
    EXPECT_EQ(static_cast<TPart*>(root->GetParts()->Items(1))->Length, 4);
    ASSERT_EQ(root->kids.size(), 2u);
    EXPECT_EQ(root->kids[1]->Name(), "Second");
    EXPECT_EQ(root->kids[1]->Buddy, root->kids[0]);  // resolved to the new component
    EXPECT_FALSE(root->object_state().Contains(csLoading));
    EXPECT_EQ(root->Owner(), &owner);
  }
}

TEST_F(MetaStreamTest, TheObjectGivenIsReadIntoWhateverItsStoredClass) {
  TComponent source_owner(nullptr);
  TMemoryStream text;
  write(build(&source_owner), text);
  TComponent owner(nullptr);
  // Declared after owner, so it is destroyed first, while its owner still exists.
  TGadget target(&owner);
  target.SetName("Mine");
  TZervaMetaReader reader(&text, &owner);
  EXPECT_EQ(reader.get_res_version(), 0x02000003);
  EXPECT_EQ(reader.ReadObject(&target), &target);
  EXPECT_EQ(target.Name(), "Mine");  // a passed object keeps its name
  EXPECT_EQ(target.Count, 7);
  EXPECT_EQ(target.kids.size(), 2u);
}

// As form readers do, so that a class may skip the insertions it does
// nothing with.
TEST_F(MetaStreamTest, ComponentsAreMadeThroughTheirClassReference) {
  TComponent source_owner(nullptr);
  TMemoryStream text;
  write(build(&source_owner), text);
  TComponent owner(nullptr);
  TGadget* root = read(text, &owner);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->kids.size(), 2u);
  for (const TGadget* gadget : {root, root->kids[0], root->kids[1]})
    EXPECT_TRUE(gadget->made_through_class) << gadget->Name();
}

TEST_F(MetaStreamTest, AnEnumerationOutsideItsTypeStopsTheWriting) {
  TComponent owner(nullptr);
  TGadget* root = build(&owner);
  // TShade has only the values 0 and 1. The expected message gives the full path, 'Look.Shade',
  // not just the last name.
  root->GetLook()->Shade = static_cast<TShade>(5);
  TMemoryStream out;
  EXPECT_EQ(message_of([&] { write(root, out); }),
            "Enum value 5 of property 'Look.Shade' is out of range.");
  TZervaMetaWriter writer;
  EXPECT_THROW(writer.WriteObject(nullptr), EOLAPValueError);
  EXPECT_THROW(writer.WriteOut(nullptr), EOLAPValueError);
}

struct ReaderCase {
  const char* name;
  const char* text;
  // Passed to the reader as skip_unknown_objects; the TUnknown cases show both settings.
  bool skip;
  // Passed to the reader as ignore_unknown_properties; the Colour cases show both settings.
  bool ignore;
  const char* error;  // null: reads
};

// A failing case prints as its name.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class MetaReaderErrorTest : public MetaStreamTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(MetaReaderErrorTest, RejectsOrReadsAsTheStreamDeserves) {
  const ReaderCase& c = GetParam();
  TMemoryStream in;
  put(in, c.text);
  TComponent owner(nullptr);
  const std::string got = message_of([&] { read(in, &owner, c.skip, c.ignore); });
  EXPECT_EQ(got, c.error ? c.error : "no error");
}


INSTANTIATE_TEST_SUITE_P(
    Cases, MetaReaderErrorTest,
    ::testing::Values(
        ReaderCase{"NeitherForm", "hello", true, false, "Bad stream format."},
        ReaderCase{"BadText", "object X: TMetaDataObject\n Count = \n", true, false,
                   "Bad text stream format: Invalid text form stream on line 3."},
        ReaderCase{"WrongRoot", "object TSomething\n object G: TGadget\n end\nend\n", true, false,
                   "Invalid object 'TSomething' for meta object 'TMetaDataObject'."},
        ReaderCase{"UnknownObjectSkipped",
                   "object TMetaDataObject\n object U: TUnknown\n Count = 1\n object G: TGadget\n end\n end\nend\n",
                   true, false, nullptr},
        ReaderCase{"UnknownObjectRefused", "object TMetaDataObject\n object U: TUnknown\n end\nend\n", false,
                   false, "Error get object of type 'TUnknown'"},
        ReaderCase{"UnknownProperty", "object TMetaDataObject\n object G: TGadget\n Colour = 1\n end\nend\n",
                   true, false, "Property 'Colour' does not exist in 'TGadget'."},
        ReaderCase{"UnknownPropertyIgnored",
                   "object TMetaDataObject\n object G: TGadget\n Colour = 1\n Count = 2\n end\nend\n", true, true,
                   nullptr},
        ReaderCase{"DottedThroughAnInteger",
                   "object TMetaDataObject\n object G: TGadget\n Count.Size = 1\n end\nend\n", true, false,
                   "Property 'Count.Size' does not exist in 'TGadget'."},
        ReaderCase{"DottedIntoANestedObject",
                   "object TMetaDataObject\n object G: TGadget\n Look.Colour = 1\n end\nend\n", true, false,
                   "Property 'Colour' does not exist in 'TLook'."}),
    [](const ::testing::TestParamInfo<ReaderCase>& param_info) { return param_info.param.name; });

TEST_F(MetaStreamTest, ARootWithoutVersionReadsAsVersionZero) {
  TMemoryStream in;
  put(in, "object TMetaDataObject\n object G: TGadget\n Count = 3\n end\nend\n");
  TComponent owner(nullptr);
  TZervaMetaReader reader(&in, &owner);
  EXPECT_EQ(reader.get_res_version(), 0);
  auto* gadget = dynamic_cast<TGadget*>(reader.ReadObject(nullptr));
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->Count, 3);
}

// ---- hostile streams ----

AnsiString binary_of(TGadget* gadget) {
  TMemoryStream text;
  TZervaMetaWriter writer;
  writer.WriteObject(gadget);
  writer.WriteOut(&text);
  text.SetPosition(0);
  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  return text_of(binary);
}

// Reads bytes as a metadata stream; true when it read, false when it raised
// a library error. Anything else fails the test.
bool try_read(const AnsiString& bytes) {
  TMemoryStream in;
  put(in, bytes);
  // Declared before the reader, so it outlives it and frees the components made before a failure.
  TComponent owner(nullptr);
  try {
    TZervaMetaReader reader(&in, &owner);
    reader.ReadObject(nullptr);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The uncut stream must read first; otherwise the failures below would prove nothing about the
// cuts.
TEST_F(MetaStreamTest, EveryTruncationRaisesALibraryError) {
  TComponent source_owner(nullptr);
  const AnsiString whole = binary_of(build(&source_owner));
  ASSERT_TRUE(try_read(whole));
  // The end of the root's children is never read: only shorter streams fail.
  for (size_t n = 0; n + 1 < whole.size(); ++n) EXPECT_FALSE(try_read(whole.substr(0, n))) << n;
}

TEST_F(MetaStreamTest, DeepNestingAndHugeLengthsAreRefused) {
  AnsiString deep = "object TMetaDataObject\n";
  for (int i = 0; i < 400; ++i) deep += "object G" + std::to_string(i) + ": TGadget\n";
  // One more end than there are gadgets, for the root object, so the text is balanced and is not
  // refused for a missing end.
  for (int i = 0; i < 401; ++i) deep += "end\n";
  EXPECT_FALSE(try_read(deep));

  // A binary stream nesting gadgets 5000 deep, past the text converter.
  AnsiString nested = bytes("TPF0\x0FTMetaDataObject\x00\x00");
  // None of these objects is closed, so the expected message also shows that the depth limit is
  // met before the end of the stream.
  for (int i = 0; i < 5000; ++i) nested += bytes("\x07TGadget\x00\x00");
  EXPECT_EQ(message_of([&] {
              TMemoryStream in;
              put(in, nested);
              TComponent owner(nullptr);
              TZervaMetaReader(&in, &owner).ReadObject(nullptr);
            }),
            "Stream nests objects too deeply");

  // A caption claiming 2 GiB of text in a stream of a few bytes.
  const AnsiString huge =
      bytes("TPF0\x0FTMetaDataObject\x00\x00\x07TGadget\x00\x07" "Caption\x0C\xFF\xFF\xFF\x7F" "ab");
  // The length bytes FF FF FF 7F, low byte first, make 2147483647, while two bytes follow. The
  // literal is split before "Caption" and "ab" because their first letters are hex digits and
  // would be taken into the escape before them.
  EXPECT_FALSE(try_read(huge));
}

TEST_F(MetaStreamTest, RandomDamageNeverCrashes) {
  TComponent source_owner(nullptr);
  const AnsiString whole = binary_of(build(&source_owner));
  // A fixed seed gives the same damage in every run, so a failing round can be repeated.
  std::mt19937 random(20261214);
  for (int round = 0; round < 3000; ++round) {
    AnsiString bytes = whole;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // Needs a string that is not empty, since the remainder by zero is undefined.
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0:
          bytes[at] = static_cast<char>(random());
          break;
        case 1:
          // Removes one to eight bytes, or fewer when the end comes first.
          bytes.erase(at, 1 + random() % 8);
          break;
        default:
          bytes.insert(at, 1, static_cast<char>(random()));
      }
      // Erasing may take the last byte; one byte is put back for the next edit's remainder.
      if (bytes.empty()) bytes = "x";
    }
    // The result is ignored because damaged bytes may still read. The test fails only on a crash
    // or an exception from outside the library.
    try_read(bytes);
  }
}

}  // namespace
