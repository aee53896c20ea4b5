// Field-name classification, the cube-field check and name templates.
#include "components/cube/field_names.h"

#include <gtest/gtest.h>

#include "cube_fixture.h"
#include "components/foundation/zerva_message_ids.h"

namespace {

using cube_test::error_of;

// One row of the table. label becomes the name of the test instance, so it must be unique and hold
// only letters, digits and underscores. name is an AnsiString, not a char pointer, so that a row
// can carry a zero byte with an explicit length.
struct KindCase {
  const char* label;
  AnsiString name;
  int kind;
};

// A failing case prints as its name.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

class FieldNameKindTest : public ::testing::TestWithParam<KindCase> {};

// The rules overlap, so their order matters: " \t " also begins and ends with a blank, yet it
// counts as blank and not as invalid.
TEST_P(FieldNameKindTest, ClassifiesByTheFirstMatchingRule) {
  EXPECT_EQ(GetFieldNameKind(GetParam().name), GetParam().kind);
}

// The length rows sit on both sides of the limit: 252 letters plus "-" make 253 characters and
// pass as fnk_Other, 253 plus "-" make 254 and are too long. Literals such as "a\x01" "b" are
// split because a hex escape would otherwise take in the following letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Names, FieldNameKindTest,
    ::testing::Values(KindCase{"Empty", "", fnk_Blank}, KindCase{"Blanks", " \t ", fnk_Blank},
                      KindCase{"Identifier", "_Sales2004", fnk_Identifier},
                      KindCase{"InnerBlank", "Sales 2004", fnk_Other},
                      KindCase{"LeadingDigit", "1st quarter", fnk_Other},
                      KindCase{"Utf8Letters", "Gr\xC3\xB6\xC3\x9F" "e", fnk_Other},
                      KindCase{"Dot", "Sales.Total", fnk_Invalid}, KindCase{"Braces", "{x}", fnk_Invalid},
                      KindCase{"LeadingBlank", " x", fnk_Invalid}, KindCase{"TrailingBlank", "x ", fnk_Invalid},
                      KindCase{"ControlChar", "a\x01" "b", fnk_Invalid},
                      KindCase{"ZeroByte", AnsiString("a\0b", 3), fnk_Invalid},
                      KindCase{"Identifier253", AnsiString(253, 'a'), fnk_Identifier},
                      KindCase{"Identifier254", AnsiString(254, 'a'), fnk_TooLong},
                      KindCase{"Other253", AnsiString(252, 'a') + "-", fnk_Other},
                      KindCase{"Other254", AnsiString(253, 'a') + "-", fnk_TooLong},
                      // Invalid characters win over length.
                      KindCase{"LongAndInvalid", AnsiString(300, 'a') + ".", fnk_Invalid}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(CheckFieldNameTest, RaisesTheErrorOfEachKindWithItsText) {
  EXPECT_EQ(error_of([] { CheckFieldName("  "); }), ERR_FLD_EMPTYNAME);
  // 253 characters is the longest accepted length; error_of gives 0 when nothing is raised. The
  // name of 254 below is the shortest that fails.
  EXPECT_EQ(error_of([] { CheckFieldName(AnsiString(253, 'x')); }), 0);
  try {
    CheckFieldName("Sales.Total");
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_FLD_BADNAME);
    EXPECT_EQ(e.Message, "Field name 'Sales.Total' contains an illegal character.");
  }
  // The message repeats the refused name in full, so the expected text is built from the same
  // string.
  const AnsiString long_name(254, 'x');
  try {
    CheckFieldName(long_name);
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_FLD_LONGNAME);
    EXPECT_EQ(e.Message, "Field name '" + long_name + "' is too long, maximum 253 character allowed.");
  }
}

// Text may follow the number, as in "Foo%d(x)=", and a precision such as "%.03d" is accepted.
TEST(CheckNameTemplateTest, NeedsOneNumberThatChangesTheText) {
  for (const char* good : {"FIELD%.03d", "DIM%.03d", "CONST%d", "Foo%d(x)="})
    EXPECT_EQ(error_of([&] { CheckNameTemplate(good); }), 0) << good;
  // No conversion, a conversion of another kind, one conversion too many.
  for (const char* bad : {"abc", "X%s", "%d-%d"})
    EXPECT_EQ(error_of([&] { CheckNameTemplate(bad); }), ERR_FLD_BADNAMEFMT) << bad;
}

// The second argument decides here: 2 and 3 keep the fields, 0 and 1 recreate them, so adding 1
// makes no difference.
TEST(AskRecreateFieldsTest, KeepsOnlyWhenAskedTo) {
  EXPECT_EQ(AskRecreateFields(nullptr, 2, 0), idKeepAndAdd);
  EXPECT_EQ(AskRecreateFields(nullptr, 3, 0), idKeepAndAdd);
  EXPECT_EQ(AskRecreateFields(nullptr, 0, 0), idRecreate);
  EXPECT_EQ(AskRecreateFields(nullptr, 1, 0), idRecreate);
}

}  // namespace
