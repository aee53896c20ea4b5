/*
 * Checks message formatting and the test that decides whether a display format can take one
 * string. The number after the argument array is its last index, so -1 means no arguments and 0
 * means one.
 */
#include "components/foundation/zerva_format.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

TEST(ZervaFormatTest, WithoutArgumentsTheTextIsReturnedAsItIs) {
  EXPECT_EQ(ZervaFormat("100%", nullptr, -1), "100%");
  const TVarRec args[] = {1};
  // An argument is in the array, but -1 switches formatting off, so neither "%d" nor the stray "%"
  // at the end is interpreted.
  EXPECT_EQ(ZervaFormat("%d%", args, -1), "%d%");
  EXPECT_EQ(ZervaFormat("%d items", args, 0), "1 items");
}

TEST(ZervaFormatTest, AMismatchNamesTheFormatString) {
  const TVarRec args[] = {"x"};
  try {
    ZervaFormat("%d", args, 0);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    const std::string message = e.Message;
    // Only the ending is compared, as the formatter's own wording comes before it.
    EXPECT_TRUE(message.ends_with("\nFormat string is '%d'.")) << message;
  }
}

// A format must hold the very text "%s" ("%-10s" alone does not count) and
// nothing that needs another argument.
TEST(ZervaFormatTest, DisplayFormatsNeedExactlyOneUsableStringPlaceholder) {
  struct Case {
    const char* format;
    bool usable;
  } cases[] = {
      {"Total: %s", true}, {"[%s] (%%)", true}, {"%-10s|", false}, {"no placeholder", false},
      {"%d", false},       {"%s%s", false},     {"%s %n", false},  {"%n%s", false},
      {"%d %s", false},    {"%s %d", false},    {"%", false},      {"%s %", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check_format_placeholder(c.format), c.usable) << c.format;
}
