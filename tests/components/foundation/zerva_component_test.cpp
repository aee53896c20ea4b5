/*
 * Streams a small component to memory and back to check its version stamps and the handling of an
 * old property. Writing stores the component and resource versions as CVer and RVer; reading takes
 * them from the stream or falls back to 1.3.0.00. Values of old properties wait in a loading-data
 * object, which exists only while the component loads and applies them at the end. The last test
 * covers the packing of version texts into four bytes.
 */
#include "components/foundation/zerva_component.h"

#include <gtest/gtest.h>

#include "components/foundation/storage_helper.h"
#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace {

// Keeps the value of "OldLimit", a property older versions wrote.
class TLimitLoadingData : public TLoadingData {
 public:
  explicit TLimitLoadingData(int& target) : target_(target) {}
  // Runs when loading ends and writes through the reference into the component, so a streamed 7
  // ends up as a limit of 70.
  void FixComponent() override { target_ = value * 10; }
  int value = 0;

 private:
  int& target_;
};

class TVersioned : public TZervaComponent {
  ZERVA_CLASS(TVersioned, TZervaComponent)
  using TZervaComponent::TZervaComponent;

  void DefineProperties(TFiler* filer) override {
    TZervaComponent::DefineProperties(filer);
    // The property can be read but is never written: it has no write callback and reports that it
    // has no data. The cast relies on CreateLoadingData returning a TLimitLoadingData; when that
    // returns null, get_loading_data throws before the cast.
    filer->DefineProperty(
        "OldLimit",
        [this](TReader* reader) { static_cast<TLimitLoadingData*>(get_loading_data())->value = reader->ReadInteger(); },
        nullptr, false);
  }
  TLoadingData* CreateLoadingData() override { return with_loading_data ? new TLimitLoadingData(limit) : nullptr; }
  TLoadingData* loading_data_now() { return get_loading_data(); }

  int limit = 0;
  bool with_loading_data = true;
};

ZERVA_PUBLISHED(TVersioned)

class ZervaComponentTest : public ::testing::Test {
 protected:
  // The reader finds the class by the name in the stream, so it has to be registered before any
  // read.
  void SetUp() override { RegisterClass(TVersioned::StaticClass()); }

  // A form stream of one TVersioned with the given defined properties.
  static void write_stream(TMemoryStream& stream, const std::vector<std::pair<const char*, const char*>>& strings,
                           int old_limit = -1) {
    // The writer buffers its output and flushes it when destroyed, so the stream is complete only
    // once this function returns.
    TWriter writer(&stream, 4096);
    writer.WriteSignature();
    writer.WriteStr("TVersioned");
    writer.WriteStr("V");
    for (const auto& [name, value] : strings) {
      writer.WriteStr(name);
      writer.WriteString(value);
    }
    // A negative value, the default, leaves the property out of the stream.
    if (old_limit >= 0) {
      writer.WriteStr("OldLimit");
      writer.WriteInteger(old_limit);
    }
    // The first end mark closes the property list, the second the empty list of child components.
    writer.WriteListEnd();
    writer.WriteListEnd();
  }
  static TOwnedPtr<TVersioned> read(TMemoryStream& stream) {
    // Writing leaves the position at the end of the stream, so it is rewound before reading.
    stream.SetPosition(0);
    return TOwnedPtr<TVersioned>(static_cast<TVersioned*>(stream.ReadComponent(nullptr)));
  }
};

TEST_F(ZervaComponentTest, VersionsRoundTripThroughAFormStream) {
  TVersioned original(nullptr);
  EXPECT_EQ(original.get_version(), "2.0.2.11");
  // Setting a version has no effect: the getter goes on returning the current one.
  original.set_version("9.9.9.99");
  EXPECT_EQ(original.get_version(), "2.0.2.11");

  TMemoryStream stream;
  stream.WriteComponent(&original);
  const std::string bytes(static_cast<const char*>(stream.Memory()), stream.Size());
  EXPECT_NE(bytes.find("CVer"), std::string::npos);
  EXPECT_NE(bytes.find("RVer"), std::string::npos);
  // Property names are stored with a length byte in front, so this looks for the 7-letter name
  // itself and not for the word inside other text.
  EXPECT_EQ(bytes.find("\x07Version"), std::string::npos);  // never stored as a property
  const auto copy = read(stream);
  EXPECT_EQ(copy->get_version(), "2.0.2.11");
  EXPECT_EQ(copy->resource_version(), 0x02000003u);
}

TEST_F(ZervaComponentTest, AStreamWithoutVersionsReadsAsTheOldestVersion) {
  TMemoryStream stream;
  write_stream(stream, {});
  const auto copy = read(stream);
  EXPECT_EQ(copy->get_version(), "1.3.0.00");
  EXPECT_EQ(copy->resource_version(), 0x01030000u);

  // Reading into an existing component resets it too.
  TVersioned existing(nullptr);
  stream.SetPosition(0);
  stream.ReadComponent(&existing);
  EXPECT_EQ(existing.get_version(), "1.3.0.00");

  TMemoryStream stored;
  write_stream(stored, {{"CVer", "2.0.1.07"}, {"RVer", "2.0.0.01"}});
  const auto read_back = read(stored);
  EXPECT_EQ(read_back->get_version(), "2.0.1.07");
  EXPECT_EQ(read_back->resource_version(), 0x02000001u);

  // The resource version is packed as far as it reads as numbers.
  TMemoryStream partial;
  write_stream(partial, {{"RVer", "2.0.x"}});
  // Packing stops at the x: 2 and 0 are kept and the remaining bytes stay 0.
  EXPECT_EQ(read(partial)->resource_version(), 0x02000000u);

  // Writing stamps the current versions on the component written.
  TMemoryStream rewritten;
  rewritten.WriteComponent(read_back.get());
  EXPECT_EQ(read_back->get_version(), "2.0.2.11");
  EXPECT_EQ(read_back->resource_version(), 0x02000003u);
}

TEST_F(ZervaComponentTest, OldPropertiesAreAppliedWhenLoadingEnds) {
  TMemoryStream stream;
  write_stream(stream, {}, 7);
  const auto copy = read(stream);
  EXPECT_EQ(copy->limit, 70);
  EXPECT_FALSE(copy->object_state().Contains(csLoading));
}

TEST_F(ZervaComponentTest, LoadingDataExistsOnlyWhileLoading) {
  TVersioned component(nullptr);
  // The component is not loading yet, so asking for loading data is a state error.
  try {
    component.loading_data_now();
    FAIL();
  } catch (const EOLAPStateError& e) {
    EXPECT_EQ(e.ErrorCode, 170);
    EXPECT_EQ(e.Message, "Error creating LoadingData for object 'TVersioned'.");
  }
  // Sets the loading state by hand, so that the data can be created without a stream.
  component.set_object_state(TComponentState() << csLoading);
  EXPECT_NE(component.loading_data_now(), nullptr);
  component.with_loading_data = false;
  // Drops the data created above. The next request calls CreateLoadingData again, which now
  // returns null, and that is reported as an error.
  component.InitBeforeReading();
  EXPECT_THROW(component.loading_data_now(), EOLAPStateError);
  component.set_object_state(TComponentState());
}

TEST(VersionStampTest, PacksVersionTexts) {
  struct Case {
    const char* text;
    unsigned packed;
  } cases[] = {{"2.0.0.03", 0x02000003}, {"2.0.0.3", 0x02000003}, {"1.3.0.00", 0x01030000},
               {"2.1", 0x02010000},      {"", 0},                 {"255.1.2.3", 0xFF010203},
               {"256.1.2.3", 0x00010203}, {"1.2.3.4.5", 0x01020304}, {"1.x.3.4", 0x01000000}};
  for (const Case& c : cases) EXPECT_EQ(TStorageHelper::convert(c.text), c.packed) << c.text;
  // Back to text, the last part has at least two digits: 3 becomes "03", while 0x7B stays "123".
  EXPECT_EQ(TStorageHelper::convert(0x01030000u), "1.3.0.00");
  EXPECT_EQ(TStorageHelper::convert(0x02000003u), "2.0.0.03");
  EXPECT_EQ(TStorageHelper::convert(0xFF0A0B7Bu), "255.10.11.123");
  EXPECT_EQ(TStorageHelper::GetCurrentResourceVersion(), 0x02000003u);
}

}  // namespace
