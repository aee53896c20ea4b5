// The component streaming helper: defined properties, renamed and ignored
// properties, nested objects, component collections and skipping.
#include "components/foundation/storage_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "components/foundation/property_path.h"
#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/classes/string_list.h"

namespace {

// A byte string from a literal, embedded zero bytes included.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  // N includes the terminating zero of the literal, hence N - 1: "\x0E\x00" has N = 3 and gives
  // two bytes. A construction from the pointer alone would stop at the first zero byte.
  return std::string(literal, N - 1);
}

// The object older versions' properties are renamed into ("View.<name>").
class TViewish : public TPersistent {
  ZERVA_CLASS(TViewish, TPersistent)
  AnsiString SourceFactName;
  AnsiString title;  // the defined property "Title"

  void DefineProperties(TFiler* filer) override {
    TStorageHelper helper;
    helper.DefineProperty(filer, "Title", title, !title.empty());
  }
};
// Only SourceFactName is published. The title is reachable through DefineProperties alone, so the
// two fields test the two different ways a renamed value can arrive.
ZERVA_PUBLISHED(TViewish, Property("SourceFactName", &TViewish::SourceFactName))

// A component written as a nested object; notes whether it saw its writing
// state while its properties were written.
class TMarker : public TComponent {
  ZERVA_CLASS(TMarker, TComponent)
  explicit TMarker(TComponent* owner) : TComponent(owner) {}
  int Size = 0;
  bool saw_writing = false;
  void DefineProperties(TFiler* filer) override {
    // The state is sampled here because it holds only while the properties are being written. The
    // cast tells a writer from a reader, so reading leaves the note untouched.
    if (dynamic_cast<TWriter*>(filer)) saw_writing = ComponentState().Contains(csWriting);
  }
};
ZERVA_PUBLISHED(TMarker, Property("Size", &TMarker::Size))

// An integer type with named values, as status codes are.
const TTypeInfo* LevelType() {
  // Built once and kept for the whole run, since RegisterIntegerConsts is given its address and
  // later lookups use the same pointer.
  static const TTypeInfo* type = [] {
    auto* t = new TTypeInfo;
    t->Kind = tkInteger;
    t->Name = "TLevel";
    // Static because the two conversions registered below use the table after this function has
    // returned. The 2 passed with it is its number of entries and has to grow with it.
    static const TIdentMapEntry names[] = {{0, "lvLow"}, {5, "lvHigh"}};
    RegisterIntegerConsts(
        t, [](const AnsiString& ident, int& value) { return IdentToInt(ident, value, names, 2); },
        [](int value, AnsiString& ident) { return IntToIdent(value, ident, names, 2); });
    return t;
  }();
  return type;
}

// Pairs of an old name and its new path, ended by the null pair. An empty new name drops the
// value. The last three real entries are meant to fail: "View.Nothing" names no property,
// "Empty.Name" leads through a null object and "Count.X" through an integer.
const TRenamePropMap host_renames[] = {{"SingleFact", "View.SourceFactName"},
                                       {"OldTitle", "View.Title"},
                                       {"OldView", "View"},
                                       {"Gone", ""},
                                       {"Orphan", "View.Nothing"},
                                       {"Lost", "Empty.Name"},
                                       {"Bad", "Count.X"},
                                       {nullptr, nullptr}};

class THost : public TComponent {
  ZERVA_CLASS(THost, TComponent)
  explicit THost(TComponent* owner) : TComponent(owner) {}

  int Count = 0;
  // The getter is const but has to hand out an object that reading can change, hence the cast. The
  // view is a member, so callers must not free it.
  TViewish* View() const { return const_cast<TViewish*>(&view_); }
  TViewish* Empty() const { return nullptr; }

  // Defined properties and what the filer did with them.
  int limit = 0;
  AnsiString note;
  bool flag = false;
  int level = -1;
  TStreamState limit_state = TStreamState::ssNone, note_state = TStreamState::ssNone, flag_state = TStreamState::ssNone;
  // Written as "Extra.<name>" and "Marker.<name>".
  TViewish extra;
  TMarker* marker = nullptr;

  void DefineProperties(TFiler* filer) override {
    TStorageHelper helper;
    // Reading can run DefineProperties several times, for different stored names, and a call that
    // does not concern a property gives ssNone. Without this filter, reading "Flag" would wipe the
    // ssRead noted earlier for "Limit".
    auto keep = [](TStreamState& to, TStreamState s) {
      if (s != TStreamState::ssNone) to = s;
    };
    keep(limit_state, helper.DefineProperty(filer, "Limit", limit, limit != 0));
    keep(note_state, helper.DefineProperty(filer, "Note", note, !note.empty()));
    keep(flag_state, helper.DefineProperty(filer, "Flag", flag, flag));
    // There is only a read call for this property, so WriteComponent never stores it and the tests
    // write "Level" by hand.
    helper.ReadProperty(filer, "Level", level, LevelType());
    helper.IgnoreProperty(filer, "Obsolete");
    helper.ReadRenamedProperty(filer, this, host_renames);
    // Both directions are called whatever the filer is, and each acts only on its own kind. The
    // prefix must be the same in both calls, or what was written would not be found again.
    helper.ReadObject(filer, &extra, "Extra");
    helper.WriteObject(filer, &extra, "Extra");
    // The marker is optional and belongs to the test, not to the host. While it is null, names
    // that begin with "Marker." are not claimed here.
    if (marker) {
      helper.ReadObject(filer, marker, "Marker");
      helper.WriteObject(filer, marker, "Marker");
    }
  }

 private:
  TViewish view_;
};
ZERVA_PUBLISHED(THost, Property("Count", &THost::Count), Property("View", &THost::View),
                Property("Empty", &THost::Empty))

// Items of component collections: they define the read-only "__ItemEnd__".
class TItem : public TComponent {
  ZERVA_CLASS(TItem, TComponent)
  explicit TItem(TComponent* owner) : TComponent(owner) {}
  int Size = 0;
  void DefineProperties(TFiler* filer) override {
    // Takes only the type byte of the tag's value. The zero that follows it stays in the stream
    // and serves the component reader as the end of its property list, so reading the whole
    // integer here would put the reader one byte off. There is no write procedure because
    // WriteComponentCollection writes the tag itself.
    filer->DefineProperty(
        "__ItemEnd__", [](TReader* r) { r->CheckValue(vaInt8); }, nullptr, false);
  }
};
ZERVA_PUBLISHED(TItem, Property("Size", &TItem::Size))

class TBigItem : public TItem {
  ZERVA_CLASS(TBigItem, TItem)
  using TItem::TItem;
};
ZERVA_PUBLISHED(TBigItem)

// Framed like an item, but of another class.
class TStranger : public TComponent {
  // Derives from TComponent and not from TItem, so a reader that asks for TItem has only the class
  // to object to.
  ZERVA_CLASS(TStranger, TComponent)
  explicit TStranger(TComponent* owner) : TComponent(owner) {}
  void DefineProperties(TFiler* filer) override {
    filer->DefineProperty(
        "__ItemEnd__", [](TReader* r) { r->CheckValue(vaInt8); }, nullptr, false);
  }
};
ZERVA_PUBLISHED(TStranger)

// Keeps its items as the component collection "Items".
class TBag : public TComponent {
  ZERVA_CLASS(TBag, TComponent)
  explicit TBag(TComponent* owner) : TComponent(owner) {}
  // Plain pointers: components read back are owned by the bag as their Owner, while those in the
  // writing tests live on the stack.
  std::vector<TComponent*> items;
  void DefineProperties(TFiler* filer) override {
    filer->DefineProperty(
        "Items",
        [this](TReader* r) {
          TStorageHelper::ReadComponentCollection(r, this, nullptr,
                                                  [this](TComponent* c) { items.push_back(c); });
        },
        [this](TWriter* w) {
          // Local to the write call, so each writing starts at the first item. The null returned
          // after the last item ends the collection, which also means that a null entry in items
          // would cut it short.
          size_t next = 0;
          TStorageHelper::WriteComponentCollection(
              w, [&]() -> TComponent* { return next < items.size() ? items[next++] : nullptr; });
        },
        true);
  }
};
ZERVA_PUBLISHED(TBag)

class StorageHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reader creates collection items from their stored class names, so those classes must be
    // registered first. TViewish and TMarker are absent because they are only read into objects
    // that already exist.
    RegisterClasses({THost::StaticClass(), TItem::StaticClass(), TBigItem::StaticClass(),
                     TStranger::StaticClass(), TBag::StaticClass()});
  }

  // A form of one THost whose properties props writes.
  static void write_host(TMemoryStream& stream, const std::function<void(TWriter&)>& props) {
    // The writer buffers its output, and its destruction at the end of this function brings the
    // bytes to the stream. Reading may begin only after that.
    TWriter writer(&stream, 1024);
    writer.WriteSignature();
    writer.WriteStr("THost");
    writer.WriteStr("H");
    props(writer);
    // The first end closes the property list and the second the list of child components, which is
    // empty.
    writer.WriteListEnd();
    writer.WriteListEnd();
  }
  static void read_into(TMemoryStream& stream, TComponent* component) {
    // Writing leaves the position at the end, so without this the reader would find nothing.
    stream.SetPosition(0);
    stream.ReadComponent(component);
  }
  // A host read from a form holding one string property.
  static void read_string_property(THost& host, const char* name, const char* value) {
    TMemoryStream stream;
    write_host(stream, [&](TWriter& w) {
      w.WriteStr(name);
      w.WriteString(value);
    });
    read_into(stream, &host);
  }
  static std::string bytes_of(TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<size_t>(stream.Size()));
  }
  template <class F>
  static std::string message_of(F f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message;
    }
    // A missing exception becomes a text that matches none of the expected messages, so the
    // comparison in the caller fails and shows it.
    return "no error";
  }
};

TEST_F(StorageHelperTest, DefinedPropertiesTellWrittenReadAndAbsent) {
  THost original(nullptr);
  original.limit = 42;
  original.note = "n\xC3\xA9";
  original.flag = true;
  TMemoryStream stream;
  stream.WriteComponent(&original);
  EXPECT_EQ(original.limit_state, TStreamState::ssWritten);
  EXPECT_EQ(original.note_state, TStreamState::ssWritten);
  EXPECT_EQ(original.flag_state, TStreamState::ssWritten);

  THost copy(nullptr);
  read_into(stream, &copy);
  EXPECT_EQ(copy.limit, 42);
  EXPECT_EQ(copy.note, "n\xC3\xA9");
  EXPECT_TRUE(copy.flag);
  EXPECT_EQ(copy.limit_state, TStreamState::ssRead);
  EXPECT_EQ(copy.flag_state, TStreamState::ssRead);

  // Without data nothing is written, so a reader finds nothing.
  THost empty(nullptr);
  TMemoryStream bare;
  bare.WriteComponent(&empty);
  // The limit is 0, so DefineProperty was told there is no data and answers ssNone instead of
  // ssWritten.
  EXPECT_EQ(empty.limit_state, TStreamState::ssNone);
  THost reread(nullptr);
  read_into(bare, &reread);
  EXPECT_EQ(reread.limit_state, TStreamState::ssNone);

  // IgnoreProperty answers true even when the property is not in play.
  TMemoryStream nothing;
  TReader reader(&nothing, 16);
  reader.SetPropName("Other");
  TStorageHelper helper;
  EXPECT_TRUE(helper.IgnoreProperty(&reader, "Obsolete"));
  // The name still being set shows that the property was not consumed. A property that has been
  // read leaves an empty name, as the string list test checks.
  EXPECT_EQ(reader.PropName(), "Other");
}

TEST_F(StorageHelperTest, ReadPropertyTakesIntegersAndTheTypesIdentifiers) {
  auto level_from = [](const std::function<void(TWriter&)>& value) {
    TMemoryStream stream;
    write_host(stream, [&](TWriter& w) {
      w.WriteStr("Level");
      value(w);
    });
    THost host(nullptr);
    read_into(stream, &host);
    return host.level;
  };
  EXPECT_EQ(level_from([](TWriter& w) { w.WriteIdent("lvHigh"); }), 5);
  // 3 has no entry in the table of names, and a stored integer is taken as it is, without a check
  // against them.
  EXPECT_EQ(level_from([](TWriter& w) { w.WriteInteger(3); }), 3);
  EXPECT_EQ(message_of([&] { level_from([](TWriter& w) { w.WriteIdent("lvNope"); }); }),
            "Invalid property value");
}

TEST_F(StorageHelperTest, IgnoredAndDroppedPropertiesAreSkipped) {
  TMemoryStream stream;
  // "Count" comes last on purpose. If skipping a list or a wide string took one byte too many or
  // too few, the reader would lose its place and 9 would not arrive.
  write_host(stream, [](TWriter& w) {
    w.WriteStr("Obsolete");
    w.WriteListBegin();
    w.WriteUTF8String("x");
    w.WriteListEnd();
    w.WriteStr("Gone");
    w.WriteWideString("y");
    w.WriteStr("Count");
    w.WriteInteger(9);
  });
  THost host(nullptr);
  read_into(stream, &host);
  EXPECT_EQ(host.Count, 9);
}

TEST_F(StorageHelperTest, RenamedPropertiesReachTheirNewPlace) {
  struct Case {
    const char* stored;
    const char* expected_fact;
    const char* expected_title;
  } cases[] = {
      {"SingleFact", "Sales", ""},              // into a published property along a path
      {"singlefact", "Sales", ""},              // old names ignore case
      {"OldTitle", "", "Sales"},                // into the target's defined property
      {"OldView.SourceFactName", "Sales", ""},  // the rest of a stored path follows the new name
      {"OldView.Title", "", "Sales"},
  };
  // A fresh host for each case, with both fields checked, so a value that lands in the wrong one
  // is noticed too. "OldTitle" for example becomes "View.Title", which is not published, so it has
  // to go on to the DefineProperties of the view.
  for (const Case& c : cases) {
    THost host(nullptr);
    read_string_property(host, c.stored, "Sales");
    EXPECT_EQ(host.View()->SourceFactName, c.expected_fact) << c.stored;
    EXPECT_EQ(host.View()->title, c.expected_title) << c.stored;
  }
}

TEST_F(StorageHelperTest, RenamesThatCannotBeReadRaise) {
  struct Case {
    const char* stored;
    const char* message;
  } cases[] = {
      {"Orphan", "Error renaming property 'Orphan' to 'View.Nothing'."},
      {"Lost", "Error renaming property 'Lost' to 'Empty.Name'."},
      {"Bad", "Invalid property path 'Count.X', 's' is not object."},
      {"SingleFactX", "Property SingleFactX does not exist"},
  };
  // "SingleFactX" is reported as an unknown property and not as a failed rename: an old name
  // matches only as a whole or when a dot follows it.
  for (const Case& c : cases) {
    THost host(nullptr);
    EXPECT_EQ(message_of([&] { read_string_property(host, c.stored, "v"); }), c.message)
        << c.stored;
  }
  THost host(nullptr);
  EXPECT_THROW(read_string_property(host, "Bad", "v"), EPropertyError);
}

TEST_F(StorageHelperTest, NestedObjectsRoundTripUnderTheirPrefix) {
  TMarker marker(nullptr);
  marker.Size = 12;
  THost original(nullptr);
  original.extra.SourceFactName = "E";
  original.extra.title = "T";
  original.marker = &marker;
  TMemoryStream stream;
  stream.WriteComponent(&original);
  const std::string bytes = bytes_of(stream);
  // The first byte is the length of the name: 6 for "Extra." and 14 for the rest make 20, or 0x14.
  // The literal is split because the E of "Extra" is a hex digit and would otherwise become part
  // of the escape.
  EXPECT_NE(bytes.find("\x14"
                       "Extra.SourceFactName"),
            std::string::npos);
  EXPECT_NE(bytes.find("\x0B"
                       "Extra.Title"),
            std::string::npos);
  EXPECT_NE(bytes.find("\x0B"
                       "Marker.Size"),
            std::string::npos);
  // The marker is not passed to WriteComponent itself, so WriteObject has to set csWriting around
  // the writing of its properties and clear it afterwards.
  EXPECT_TRUE(marker.saw_writing);
  EXPECT_FALSE(marker.ComponentState().Contains(csWriting));

  TMarker marker_copy(nullptr);
  THost copy(nullptr);
  // The marker has to be in place before reading: ReadObject fills an existing object, and without
  // one the host would not claim "Marker.Size".
  copy.marker = &marker_copy;
  read_into(stream, &copy);
  EXPECT_EQ(copy.extra.SourceFactName, "E");
  EXPECT_EQ(copy.extra.title, "T");
  EXPECT_EQ(marker_copy.Size, 12);

  // A property named as the prefix alone is skipped; one that continues the
  // prefix with a letter is not the object's.
  THost host(nullptr);
  read_string_property(host, "Extra", "v");
  EXPECT_EQ(message_of([&] { read_string_property(host, "Extrax", "v"); }),
            "Property Extrax does not exist");
}

TEST_F(StorageHelperTest, ComponentCollectionsAreFramedItemByItem) {
  TMemoryStream empty;
  {
    TWriter writer(&empty, 64);
    TStorageHelper::WriteComponentCollection(&writer,
                                             [] { return static_cast<TComponent*>(nullptr); });
  }
  // An empty collection is just the collection byte and the end of the list.
  EXPECT_EQ(bytes_of(empty), bytes("\x0E\x00"));

  TItem item(nullptr);
  item.Size = 3;
  TMemoryStream one;
  {
    TWriter writer(&one, 64);
    // Gives the writer an outer path, to show that it is put aside for the items and put back
    // afterwards. The item's property must appear as "Size", not as "Outer.Size".
    writer.SetPropPath("Outer.");
    bool given = false;
    TStorageHelper::WriteComponentCollection(
        &writer, [&]() -> TComponent* { return std::exchange(given, true) ? nullptr : &item; });
    EXPECT_EQ(writer.PropPath(), "Outer.");
  }
  // The tail after "__ItemEnd__" can be read in two ways. To a plain skipper 02 00 is the integer
  // 0, then one zero ends the item and one the collection. To the component reader 02 is the type
  // byte taken by the tag's handler, and the zeros end the properties, the children and the
  // collection. Both readings finish at the same byte.
  const std::string expected = bytes(
      "\x0E\x01\x0C__ItemData__\x06\x05TItem\x05TItem\x00"
      "\x04Size\x02\x03\x0B__ItemEnd__\x02\x00\x00\x00");
  EXPECT_EQ(bytes_of(one), expected);
}

TEST_F(StorageHelperTest, ComponentCollectionsReadBackUnderTheirOwner) {
  TBag original(nullptr);
  TItem first(nullptr);
  first.Size = 1;
  TBigItem second(nullptr);
  second.Size = 2;
  original.items = {&first, &second};
  TMemoryStream stream;
  stream.WriteComponent(&original);

  TBag copy(nullptr);
  read_into(stream, &copy);
  ASSERT_EQ(copy.items.size(), 2u);
  EXPECT_EQ(copy.items[0]->ClassName(), "TItem");
  EXPECT_EQ(copy.items[1]->ClassName(), "TBigItem");
  // TBigItem publishes nothing of its own, so this also shows that the inherited Size is stored
  // and read for a derived class.
  EXPECT_EQ(static_cast<TItem*>(copy.items[1])->Size, 2);
  EXPECT_EQ(copy.items[1]->Owner(), &copy);
}

TEST_F(StorageHelperTest, ComponentCollectionsSurviveTheTextForm) {
  TBag original(nullptr);
  TItem first(nullptr);
  first.Size = 5;
  original.items = {&first};
  TMemoryStream binary;
  binary.WriteComponent(&original);
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  const std::string form = bytes_of(text);
  // The text form knows nothing of the frames and shows the closing tag as an ordinary integer
  // property, which is why its value has to be a complete integer.
  EXPECT_NE(form.find("__ItemEnd__ = 0"), std::string::npos) << form;

  text.SetPosition(0);
  TMemoryStream again;
  ObjectTextToBinary(&text, &again);
  EXPECT_EQ(bytes_of(again), bytes_of(binary));
  TBag copy(nullptr);
  read_into(again, &copy);
  ASSERT_EQ(copy.items.size(), 1u);
  EXPECT_EQ(static_cast<TItem*>(copy.items[0])->Size, 5);
}

TEST_F(StorageHelperTest, ComponentCollectionsRefuseWrongItems) {
  auto collection_of = [](TComponent* item) {
    TMemoryStream stream;
    TWriter writer(&stream, 64);
    bool given = false;
    TStorageHelper::WriteComponentCollection(
        &writer, [&]() -> TComponent* { return std::exchange(given, true) ? nullptr : item; });
    // The writer is still alive when the bytes are copied, so its buffer must be flushed by hand
    // or they would be missing from the result.
    writer.FlushBuffer();
    return bytes_of(stream);
  };
  auto read_with_class = [](const std::string& bytes, TComponent* owner) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    TReader reader(&stream, 64);
    TComponent other_owner(nullptr);
    // A different owner is set beforehand so that a reader left with the collection's owner after
    // an exception would be noticed.
    reader.SetOwner(&other_owner);
    try {
      TStorageHelper::ReadComponentCollection(&reader, owner, nullptr, TItem::StaticClass());
    } catch (...) {
      EXPECT_EQ(reader.Owner(), &other_owner);  // restored on failure
      // Thrown on, so that the callers can check the message and type.
      throw;
    }
  };

  TComponent owner(nullptr);
  TBigItem big(nullptr);
  // An item of a class derived from the item class is accepted, and the component created belongs
  // to the owner passed in.
  read_with_class(collection_of(&big), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);

  // A class outside the item class is refused before it is created.
  TComponent refusing(nullptr);
  TStranger stranger(nullptr);
  std::string bytes = collection_of(&stranger);
  EXPECT_EQ(message_of([&] { read_with_class(bytes, &refusing); }),
            "Invalid component collection child, class 'TItem' expected but 'TStranger' found.");
  EXPECT_THROW(read_with_class(bytes, &refusing), EReadError);
  EXPECT_EQ(refusing.ComponentCount(), 0);

  // An item that does not open with "__ItemData__".
  bytes = collection_of(&big);
  // Bytes 0 and 1 open the collection and the item, and byte 2 is the length of the tag. Byte 3 is
  // therefore the tag's first letter, and changing it keeps the length and framing intact and
  // spoils only the name.
  bytes[3] = 'X';
  try {
    read_with_class(bytes, &refusing);
    FAIL();
  } catch (const EOLAPCubeRead& e) {
    EXPECT_EQ(e.ErrorCode, 0);
  }
}

TEST_F(StorageHelperTest, SkippingUnderstandsNestedCollectionsAndEveryString) {
  TMemoryStream stream;
  {
    TWriter w(&stream, 256);
    // A collection whose items carry order indexes and hold a nested
    // collection and wide and UTF-8 strings.
    w.WriteValue(vaCollection);
    // An integer before the list is the item's order index, which a skipper has to step over. The
    // nested collection uses 300, too large for a one-byte integer, so a wider integer kind is
    // covered as well.
    w.WriteInteger(7);
    w.WriteListBegin();
    w.WriteStr("A");
    w.WriteUTF8String("\xC3\xA9t\xC3\xA9");
    w.WriteStr("B");
    w.WriteWideString("wide");
    w.WriteStr("C");
    w.WriteValue(vaCollection);
    w.WriteInteger(300);
    w.WriteListBegin();
    w.WriteStr("D");
    w.WriteString("x");
    // The four ends close, in this order, the nested item, the nested collection, the outer item
    // and the outer collection.
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    // A component collection, read by a skipper that knows nothing of frames.
    TBigItem item(nullptr);
    bool given = false;
    TStorageHelper::WriteComponentCollection(
        &w, [&]() -> TComponent* { return std::exchange(given, true) ? nullptr : &item; });
    w.WriteListBegin();
    w.WriteWideString("in a list");
    w.WriteListEnd();
    w.WriteUTF8String("utf8");
    w.WriteInteger(77);
  }
  stream.SetPosition(0);
  TReader reader(&stream, 256);
  // Four values are skipped: the nested collection, the component collection, the list and the
  // UTF-8 string. Reading 77 next proves that each skip ended exactly at the end of its value.
  for (int i = 0; i < 4; ++i) TStorageHelper::SkipPropertyValue(&reader);
  EXPECT_EQ(reader.ReadInteger(), 77);

  // Hostile nesting raises instead of exhausting the stack.
  TMemoryStream deep;
  // Each byte 0x01 opens another list inside the one before, so this is 100000 levels deep and
  // none of them is closed.
  const std::string lists(100000, '\x01');
  deep.WriteBuffer(lists.data(), static_cast<int64_t>(lists.size()));
  deep.SetPosition(0);
  TReader deep_reader(&deep, 256);
  EXPECT_THROW(TStorageHelper::SkipPropertyValue(&deep_reader), EReadError);
}

TEST_F(StorageHelperTest, IdentifiersOfColoursFallBackToTheExtraNames) {
  TTypeInfo color;
  color.Kind = tkInteger;
  color.Name = "TColor";
  // Differs from the colour type in its name alone. The refusal of "clCream" for it below shows
  // that the extra names are chosen by the type's name.
  TTypeInfo other = color;
  other.Name = "TOther";
  auto read_ident = [](const TTypeInfo* type, const char* ident) {
    TMemoryStream stream;
    {
      TWriter w(&stream, 64);
      w.WriteIdent(ident);
    }
    stream.SetPosition(0);
    TReader reader(&stream, 64);
    return TStorageHelper::ReadIdentValue(type, &reader);
  };
  EXPECT_EQ(read_ident(&color, "clCream"), 0x00F0FBFF);
  // Identifiers match without regard to case. The value is above the largest int, so the expected
  // one goes through unsigned and comes out negative.
  EXPECT_EQ(read_ident(&color, "clmenubar"), static_cast<int>(0x8000001Eu));
  EXPECT_EQ(read_ident(LevelType(), "lvHigh"), 5);
  EXPECT_THROW(read_ident(&color, "clNope"), EReadError);
  EXPECT_THROW(read_ident(&other, "clCream"), EReadError);
}

TEST_F(StorageHelperTest, StringListsTakeEveryStringKind) {
  TMemoryStream stream;
  {
    TWriter w(&stream, 64);
    w.WriteListBegin();
    w.WriteUTF8String("\xC3\xA9");
    w.WriteWideString("w");
    w.WriteString("s");
    w.WriteListEnd();
  }
  stream.SetPosition(0);
  TReader reader(&stream, 64);
  // Stands for the property name that a reader would have reached. The list claims the value only
  // under the name it expects.
  reader.SetPropName("Strings");
  TStringList list;
  list.Add("old");
  TStorageHelper::DefineProperties(&list, &reader);
  // The "old" line is gone, so reading replaces the contents instead of adding to them. Each
  // string kind ends up as UTF-8 in its own line.
  EXPECT_EQ(list.Text(), "\xC3\xA9\r\nw\r\ns\r\n");
  EXPECT_TRUE(reader.PropName().empty());
}

TEST_F(StorageHelperTest, WriteCollectionWritesItemsWithoutIndexes) {
  TMemoryStream stream;
  TOwnedCollection lines(nullptr, TCollectionItem::StaticClass());
  lines.Add();
  lines.Add();
  {
    TWriter w(&stream, 64);
    TStorageHelper::WriteCollection(&lines, &w);
    EXPECT_THROW(TStorageHelper::WriteCollection(nullptr, &w), EOLAPValueError);
  }
  // Each empty item is just a list begin and a list end, with no integer before it. The refused
  // null collection has left no bytes behind.
  EXPECT_EQ(bytes_of(stream), bytes("\x0E\x01\x00\x01\x00\x00"));
}

TEST(PropertyPathTest, WalksPublishedObjectProperties) {
  THost host(nullptr);
  struct Case {
    const char* path;
    bool found;
    TPersistent* object;
    const char* rest;
  } cases[] = {
      {"View.SourceFactName", true, host.View(), "SourceFactName"},
      {"Count", true, &host, "Count"},
      {"Nothing.X", false, &host, "Nothing.X"},
      {"View.Nothing.Y", false, host.View(), "Nothing.Y"},
      {"Empty.Name", false, &host, "Empty.Name"},
  };
  for (const Case& c : cases) {
    // Both variables are changed by the call: the object moves to the last one reached and the
    // name shrinks to what is left. "View.Nothing.Y" therefore stops at the view with "Nothing.Y",
    // while the null object behind "Empty" leaves both as they were.
    TPersistent* object = &host;
    AnsiString name = c.path;
    EXPECT_EQ(ResolvePropertyPath(object, name) != nullptr, c.found) << c.path;
    EXPECT_EQ(object, c.object) << c.path;
    EXPECT_EQ(name, c.rest) << c.path;
  }
  TPersistent* object = &host;
  AnsiString name = "Count.X";
  EXPECT_THROW(ResolvePropertyPath(object, name), EPropertyError);
}

}  // namespace
