// The former enumeration's names in integer properties of older streams.
#include "components/foundation/old_enum_values.h"

#include <gtest/gtest.h>

#include "components/foundation/zerva_component.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace {

class TCounted : public TZervaComponent {
  ZERVA_CLASS(TCounted, TZervaComponent)
  using TZervaComponent::TZervaComponent;
  // Starts at a value that none of the names read below gives, so a property left unread would
  // show.
  int Count = -5;
};

ZERVA_PUBLISHED(TCounted, Property("Count", &TCounted::Count))

// Reads a TCounted whose "Count" holds the identifier ident.
int read_count(const char* ident) {
  RegisterClass(TCounted::StaticClass());
  TMemoryStream stream;
  {
    // The inner scope ends the writer before the stream is rewound and read.
    TWriter writer(&stream, 4096);
    writer.WriteSignature();
    // Class name, component name, one property with its value, then the end of the properties and
    // the end of the children.
    writer.WriteStr("TCounted");
    writer.WriteStr("C");
    writer.WriteStr("Count");
    writer.WriteIdent(ident);
    writer.WriteListEnd();
    writer.WriteListEnd();
  }
  stream.SetPosition(0);
  TCounted counted(nullptr);
  stream.ReadComponent(&counted);
  return counted.Count;
}

TEST(OldEnumValues, NamesReadIntoIntegerPropertiesIgnoringCase) {
  EXPECT_EQ(read_count("fpg_COUNT"), 3);
  EXPECT_EQ(read_count("FPG_count"), 3);
  EXPECT_EQ(read_count("fpg_NONE"), 0);
  EXPECT_EQ(read_count("fpg_AVG"), -1);
  // An unknown name raises instead of giving a default.
  EXPECT_THROW(read_count("fpg_MEDIAN"), EReadError);
}

TEST(OldEnumValues, IntegersAreNeverWrittenAsNames) {
  AnsiString ident;
  EXPECT_FALSE(FindIntToIdent(GetOldEnumValueType())(3, ident));
  EXPECT_EQ(ident, "Old value not converts to!!!");
  int value = 1;
  // The result is false although value becomes 12, so false does not mean that value was left
  // alone.
  EXPECT_FALSE(FindIdentToInt(GetOldEnumValueType())("12", value));
  EXPECT_EQ(value, 12);
}

}  // namespace
