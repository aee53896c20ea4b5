// Stored form data: the encodings a form may be stored in, the class chain
// read base classes first, and the registry's lookups.
#include "components/foundation/forms/data_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "stored_form_fixture.h"

using namespace Zervautils;
using namespace stored_form_test;

namespace {

// Two published properties are enough to tell which stored forms were read and in what order.
class TLoadProbe : public TComponent {
  ZERVA_CLASS(TLoadProbe, TComponent)
  explicit TLoadProbe(TComponent* owner) : TComponent(owner) {}
  AnsiString Caption;
  int Count = 0;
};

// Adds no properties, so its stored form writes to the same members as the base form and an
// override becomes visible.
class TDerivedProbe : public TLoadProbe {
  ZERVA_CLASS(TDerivedProbe, TLoadProbe)
  using TLoadProbe::TLoadProbe;
};

}  // namespace

// Connects the property names used in the stored text to the members. The macros stand outside the
// unnamed namespace, which is closed and reopened around them.
ZERVA_PUBLISHED(TLoadProbe, Property("Caption", &TLoadProbe::Caption),
                Property("Count", &TLoadProbe::Count))
ZERVA_PUBLISHED(TDerivedProbe)

namespace {

const std::string kProbeText =
    "object Probe: TLoadProbe\r\n"
    "  Caption = 'Stored'\r\n"
    "  Count = 7\r\n"
    "end\r\n";

struct EncodingCase {
  const char* name;
  std::string data;
  // 0 for data stored as it is, 1 for base64.
  uint8_t encoding;
};

// A failing case prints as its name.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Three shapes of the same form, as text, as binary and as binary with a resource header, each raw
// and in base64, give six cases. They all derive from one text, so one set of expected values fits
// them all.
std::vector<EncodingCase> encoding_cases() {
  std::string binary = to_binary(kProbeText);
  std::string headed = with_res_header("TLOADPROBE", binary);
  return {{"TextRaw", kProbeText, 0}, {"TextBase64", base64(kProbeText), 1},
          {"BinaryRaw", binary, 0},   {"BinaryBase64", base64(binary), 1},
          {"HeaderRaw", headed, 0},   {"HeaderBase64", base64(headed), 1}};
}

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, EveryEncodingReadsIntoTheSameComponent) {
  const EncodingCase& c = GetParam();
  // The length is passed explicitly because binary data may contain zero bytes. The bytes belong
  // to the test parameter, which outlives the storage.
  data_mem_storage_t storage(c.data.data(), static_cast<int32_t>(c.data.size()), "TLoadProbe",
                             c.encoding);
  TOwnedPtr<TLoadProbe> probe(new TLoadProbe(nullptr));
  // The second argument is the class at which the walk up the bases ends. No form is registered
  // here for TComponent, and the read still succeeds.
  data_loader()->read_comp(probe.get(), TComponent::StaticClass());
  EXPECT_EQ(probe->Name(), "Probe");
  EXPECT_EQ(probe->Caption, "Stored");
  EXPECT_EQ(probe->Count, 7);
  // The loading state must be cleared once the read is complete.
  EXPECT_FALSE(probe->ComponentState().Contains(csLoading));
}

INSTANTIATE_TEST_SUITE_P(StoredForms, EncodingTest, ::testing::ValuesIn(encoding_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DataLoader, ADerivedClassReadsItsBaseFormFirstAndOverrides) {
  data_mem_storage_t base(kProbeText.data(), static_cast<int32_t>(kProbeText.size()), "TLoadProbe",
                          0);
  // Sets Count but not Caption. Base first gives Count 7, then 9, and keeps "Stored"; in the
  // reverse order Count would end as 7. The data is registered below in lower case, so the class
  // name must match in any case.
  const char* derived_text = "object Probe: TDerivedProbe\r\n  Count = 9\r\nend\r\n";
  data_mem_storage_t derived(derived_text, static_cast<int32_t>(std::strlen(derived_text)),
                             "tderivedprobe", 0);
  TOwnedPtr<TDerivedProbe> probe(new TDerivedProbe(nullptr));
  data_loader()->read_comp(probe.get(), TComponent::StaticClass());
  EXPECT_EQ(probe->Caption, "Stored");
  EXPECT_EQ(probe->Count, 9);
}

TEST(DataLoader, MissingClassTemplateClassAndEmptyRegistration) {
  data_mem_storage_t base(kProbeText.data(), static_cast<int32_t>(kProbeText.size()), "TLoadProbe",
                          0);
  TOwnedPtr<TLoadProbe> probe(new TLoadProbe(nullptr));

  // A class of a template instance ("%") is skipped; its bases are read.
  TMetaClass templated("TProbeList%", TLoadProbe::StaticClass(), nullptr, {});
  EXPECT_TRUE(data_loader()->init_comp(probe.get(), &templated, TComponent::StaticClass()));
  EXPECT_EQ(probe->Count, 7);

  // A class with neither data nor resource fails after its bases were read.
  TMetaClass missing("TMissingProbe", TLoadProbe::StaticClass(), nullptr, {});
  // Reset, so that the 7 found after the failure proves that this very call read the base form
  // before it gave up.
  probe->Count = 0;
  try {
    data_loader()->init_comp(probe.get(), &missing, TComponent::StaticClass());
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Error loading component 'TMissingProbe'.");
  }
  EXPECT_EQ(probe->Count, 7);

  // An empty registration counts as read and contributes nothing.
  TMetaClass empty("TEmptyProbe", TLoadProbe::StaticClass(), nullptr, {});
  // Null data of length 0 is still an entry under the class name, which separates this case from
  // the missing class above.
  data_mem_storage_t nothing(nullptr, 0, "TEmptyProbe", 1);
  probe->Count = 0;
  EXPECT_TRUE(data_loader()->init_comp(probe.get(), &empty, TComponent::StaticClass()));
  EXPECT_EQ(probe->Count, 7);
}

TEST(DataLoader, DamagedFormDataRaisesAndLeavesTheRegistryAsItWas) {
  // The inputs are a cut signature, a signature with a broken body, text that is no form, and a
  // valid resource header followed by a bare signature.
  for (const std::string& data : {std::string("TPF"), std::string("TPF0\x01"),
                                  std::string("garbage!"), with_res_header("TLOADPROBE", "TPF0")}) {
    data_mem_storage_t storage(data.data(), static_cast<int32_t>(data.size()), "TLoadProbe", 0);
    // Counted while the storage is registered, so the check sees changes made by the failed read
    // and not those made by the storage object.
    int count = data_loader()->count();
    TOwnedPtr<TLoadProbe> probe(new TLoadProbe(nullptr));
    EXPECT_ANY_THROW(data_loader()->read_comp(probe.get(), TComponent::StaticClass())) << data;
    EXPECT_EQ(data_loader()->count(), count);
  }
  // An unknown encoding gives an empty stream and so a read error.
  data_mem_storage_t odd(kProbeText.data(), static_cast<int32_t>(kProbeText.size()), "TLoadProbe",
                         7);
  TOwnedPtr<TLoadProbe> probe(new TLoadProbe(nullptr));
  EXPECT_THROW(data_loader()->read_comp(probe.get(), TComponent::StaticClass()), EReadError);
}

TEST(DataLoader, RegistryListsOnceAndFindsTheEarlierOfTwoNamesAnyCase) {
  int before = data_loader()->count();
  {
    data_mem_storage_t first("AAAA", "ZTWICE_BMP");
    data_mem_storage_t second("BBBB", "ZTwice_Bmp");
    // The constructor has already registered the object, so adding it again returns its existing
    // index. That index equals the old count, because first was the next entry in the list.
    EXPECT_EQ(data_loader_t::add(&first), before);
    EXPECT_EQ(data_loader()->count(), before + 2);
    EXPECT_EQ(data_loader()->get_storage("ztwice_bmp"), &first);
    EXPECT_EQ(data_loader()->get_storage("nothing"), nullptr);
    data_loader_t::remove(&first);
    // Removing an entry that is no longer listed does nothing. The destructor of first relies on
    // the same rule when the block ends.
    data_loader_t::remove(&first);
    EXPECT_EQ(data_loader()->get_storage("ZTWICE_BMP"), &second);
  }
  EXPECT_EQ(data_loader()->count(), before);
}

TEST(DataLoader, BitmapsLoadByNameAndAnUnknownNameIsReported) {
  // Base64 text contains no zero byte, so it can be passed as a plain C string without a length.
  // The bitmap is 4 wide and 2 high, so swapped dimensions would be noticed.
  std::string encoded = base64(make_bmp(4, 2, [](int x, int) { return x * 0x101010; }));
  data_mem_storage_t storage(encoded.c_str(), "ZTEST_BMP");

  TBitmap bitmap;
  data_loader()->read_bitmap(&bitmap, "ztest_bmp");
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.Height(), 2);
  try {
    data_loader()->read_bitmap(&bitmap, "ZNONE_BMP");
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message repeats the name as the caller wrote it.
    EXPECT_EQ(e.Message, "Bitmap resource 'ZNONE_BMP' not found.");
  }
}

}  // namespace
