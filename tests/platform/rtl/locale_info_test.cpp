// The user locale's settings: defaults, the size query, a short buffer and
// a changed setting.
#include <gtest/gtest.h>

#include "platform/rtl/locale_info.h"

// The settings changed here are shared with later tests, so the reset near the end has to stay.
TEST(LocaleInfoTest, AnswersSettingsIntoBuffersThatHoldThem) {
  char buf[8] = {};
  // A null buffer of size 0 asks for the size needed, which counts the terminating zero: "," needs
  // 2.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, nullptr, 0), 2);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, ",");
  headless::set_locale_info(LOCALE_STHOUSAND, "'");
  headless::set_locale_info(LOCALE_SDECIMAL, "dec");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 3), 0);  // needs 4
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "'");
  // An unknown setting gives 0, the same answer as a buffer too short.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, buf, sizeof buf), 0);
  headless::reset_locale_info();
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, ".");
}
