// A clean language state for tests of the message catalogue: English thread
// locale, no requested language, localization on; restored after each test.
#pragma once

#include <gtest/gtest.h>

#include "components/foundation/message_catalogue.h"
#include "platform/rtl/thread_locale.h"

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    SetThreadLocale(0x0409);
    Zervacube::SetMessageLanguage("");
    Zervacube::EnableTextLocalization(true);
  }
};
