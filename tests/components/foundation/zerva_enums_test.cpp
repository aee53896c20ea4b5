/*
 * Checks the type information of the enumerations and sets, the making of components from a class
 * reference, and the parsing of decimal numbers. A helper component talks to its test through
 * static members, because its constructor runs inside ZCreateComponent, where the test holds no
 * pointer to it. The parsing tests change the shared format settings, which their fixture puts
 * back.
 */
#include "components/foundation/zerva_enums.h"

#include <gtest/gtest.h>

#include <string>

#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/component.h"
#include "platform/rtl/call_out.h"
#include "platform/rtl/closure.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format_settings.h"

TEST(ZervaEnumsTest, FormsStoreTheIdentifiersInDeclarationOrder) {
  const TTypeInfo* axis = TypeInfo<TDimAxis>();
  EXPECT_EQ(axis->Name, "TDimAxis");
  EXPECT_EQ(GetEnumValue(axis, "da_outside"), 2);
  EXPECT_EQ(GetEnumName(axis, da_invisible), "da_invisible");
  // The last ordinal plus one must equal the number of stored names, so a name left out of the
  // type information shows up here.
  EXPECT_EQ(TypeInfo<TFactAggrModifier>()->EnumNames.size(), fam_RANKDOWN + 1u);
  EXPECT_EQ(GetEnumName(TypeInfo<TZCubeDSType>(), cdt_vcl_datasource), "cdt_vcl_datasource");
  EXPECT_EQ(GetEnumValue(TypeInfo<TDimModifier>(), "mt_time_split"), 12);
  EXPECT_EQ(sizeof(TComparisonOperator), 1u);
  EXPECT_EQ(SetToString(TypeInfo<TValueBounds>(), TValueBounds{vb_Upper}.Bits()), "[vb_Upper]");
}

TEST(ZervaEnumsTest, CreatesComponentsOfAClass) {
  TOwnedPtr<TComponent> owner(new TComponent(nullptr));
  TComponent* made = ZCreateComponent(TComponent::StaticClass(), owner.get());
  EXPECT_EQ(made->Owner(), owner.get());
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_THROW(ZCreateComponent(TObject::StaticClass(), owner.get()), EOLAPValueError);
  EXPECT_THROW(ZCreateComponent(nullptr, owner.get()), EOLAPValueError);
}

// Calls the hook while it is built, then reads its owner.
class TCallingComponent : public TComponent {
  ZERVA_CLASS(TCallingComponent, TComponent)
  explicit TCallingComponent(TComponent* owner) : TComponent(owner) {
    // The hook may free the owner. The line after it is reached only if the hook returns normally,
    // and SetTag then reads the owner, which must still exist.
    if (hook) hook();
    went_on = true;
    SetTag(Owner()->Tag());
  }
  static inline TClosure<void()> hook;
  static inline bool went_on = false;
};
ZERVA_PUBLISHED(TCallingComponent)

// A component made by class is made for its owner as any part is: code its
// construction calls that frees the owner ends the construction there, and
// the operation with the error naming the owner.
TEST(ZervaEnumsTest, AnOwnerFreedWhileAComponentOfItsClassIsMadeEndsTheMaking) {
  auto* owner = new TComponent(nullptr);
  TCallingComponent::hook = [owner] { owner->Free(); };
  TCallingComponent::went_on = false;
  std::string error;
  try {
    ZCreateComponent(TCallingComponent::StaticClass(), owner);
  } catch (const Exception& e) {
    error = e.Message.c_str();
  }
  // The hook is static and outlives this test, while the pointer it captured is already dead, so
  // it is cleared before another component of this class can call it.
  TCallingComponent::hook = nullptr;
  EXPECT_EQ(error, "A TComponent was freed by code that the library called; the operation cannot go on");
  EXPECT_FALSE(TCallingComponent::went_on);
  EXPECT_EQ(KeptObjectCount(), 0u);
}

class ZStringToDoubleTest : public ::testing::Test {
 protected:
  void TearDown() override { FormatSettings().DecimalSeparator = saved_; }
  // Initialised when the fixture is built, before the test body changes the separator, so TearDown
  // restores the earlier value even after a failed check.
  char saved_ = FormatSettings().DecimalSeparator;
};

TEST_F(ZStringToDoubleTest, UsesTheDecimalSeparatorOfTheSettings) {
  double value = 7;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_TRUE(ZStringToDouble("1,5", &value));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(ZStringToDouble("1.5", &value));

  FormatSettings().DecimalSeparator = '.';
  // The successful parse above stored 1.5; setting 7 again gives the check for an unchanged value
  // something to compare with.
  value = 7;
  EXPECT_FALSE(ZStringToDouble("1,5", &value));
  EXPECT_FALSE(ZStringToDouble("", &value));
  EXPECT_FALSE(ZStringToDouble("1,000.5", &value));  // no thousand separators
  EXPECT_EQ(value, 7);                               // unchanged on failure
  EXPECT_EQ(ZStringToDoubleDef("x", -2), -2);
  EXPECT_EQ(ZStringToDoubleDef("2.25", -2), 2.25);
}
