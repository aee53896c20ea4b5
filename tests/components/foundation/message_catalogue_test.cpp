/*
 * Tests the shared message catalogue: lookup by number, by term and by context path, the choice of
 * language, and the registration of further directories. A language comes from SetMessageLanguage
 * or else from the thread locale, and the texts are switched by the next lookup on the main
 * thread, so tests set a language first and then look something up. Directories are searched in
 * the order they were registered. Tests that shut the catalogue down or need a fresh start run in
 * a child process and report through its exit code.
 */
#include "components/foundation/message_catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "catalogue_fixture.h"
#include "components/foundation/core_message_table.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

using namespace Zervacube;

namespace {

// A second directory: one id of its own, one the core also defines, context
// rows (one without a text).
const TZervaMessageData kOtherTable[] = {
    {5001, 0, "TXT_OTHER", "Other text", nullptr},
    {ERR_C_INACTIVE, 0, "ERR_OTHER_INACTIVE", "Other inactive", nullptr},
    {0, 0, "D", "only D", nullptr},
    {0, 0, "K.L.M", "klm", nullptr},
    {0, 0, "Y.Z", nullptr, nullptr},
    {-1, 0, nullptr, nullptr, nullptr},
};

}  // namespace

TEST_F(CatalogueTest, NumberedMessagesAndTheirFallbacks) {
  EXPECT_EQ(LocalizeTextMessage(ERR_ARG_NULL), "NULL argument passed to a method.");
  EXPECT_EQ(LocalizeTextMessage(2498), "#N/A");
  // A known number with an empty text answers that empty text; only unknown numbers get the
  // "Message ID" form.
  EXPECT_EQ(LocalizeTextMessage(2499), "");
  EXPECT_EQ(LocalizeTextMessage(TXT_CALC_STATUS_ABORT), "#ABRT(%d)");
  EXPECT_EQ(LocalizeTextMessage(9999), "Message ID: 9999");
  // Terms and context rows carry ID 0 and the end row -1, yet neither may be found by number.
  EXPECT_EQ(LocalizeTextMessage(0), "Message ID: 0");
  EXPECT_EQ(LocalizeTextMessage(-1), "Message ID: -1");
  EXPECT_EQ(GetMessageDirName(0), "ZervaCube");
  EXPECT_EQ(GetMessageDirName(-1), "");
  EXPECT_EQ(GetMessageDirName(1), "");

  const TVarRec args[] = {3};
  // The last argument is the highest index of args, not a count: 0 means one argument, -1 none,
  // which leaves "%d" in place.
  EXPECT_EQ(FormatTextMessage(TXT_C_QUARTER_FORMAT, args, 0), "Quarter 3");
  EXPECT_EQ(FormatTextMessage(TXT_C_QUARTER_FORMAT, nullptr, -1), "Quarter %d");
  AnsiString result;
  EXPECT_EQ(FormatTextMessage(TXT_C_QUARTER_FORMAT, args, 0, result), "Quarter 3");
  EXPECT_EQ(LocalizeTextMessage(ERR_ARG_NULL, result), "NULL argument passed to a method.");
  // These overloads also store the text in result, as the next line checks.
  EXPECT_EQ(LocalizeTextMessage("Open", "", result), "Open");
  EXPECT_EQ(result, "Open");
}

TEST_F(CatalogueTest, LanguageTable) {
  // The ID is the low ten bits of a locale: 0x0407 & 0x3FF is 7 for DE, and 0x0816 & 0x3FF is 22
  // for PT. Codes match in either case, and 0 stands for an unknown one.
  EXPECT_EQ(GetLangId("de"), 7);
  EXPECT_EQ(GetLangId("SW"), 29);
  EXPECT_EQ(GetLangId("xx"), 0);
  EXPECT_EQ(GetLangId(""), 0);
  EXPECT_EQ(GetLangName(0x0407), "DE");
  EXPECT_EQ(GetLangName(0x0816), "PT");
  EXPECT_EQ(GetLangName(0x0409), "EN");
  EXPECT_EQ(GetLangName(0x0424), "SL");
  EXPECT_EQ(GetLangName(0x0023), "");
}

TEST_F(CatalogueTest, TheThreadLocaleSwitchesTextsButNotErrors) {
  SetThreadLocale(0x0407);
  EXPECT_EQ(GetMessageLanguage(), "DE");
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Gesamt");
  EXPECT_EQ(LocalizeTextMessage(DT_OVERWRITE_ST_STYLES), "Standardstile überschreiben?");
  // Error messages stay English whatever the language.
  EXPECT_EQ(LocalizeTextMessage(ERR_C_INACTIVE), "Cannot perform operation on inactive cube.");
  EXPECT_EQ(LocalizeTextMessage(TXT_CALC_STATUS_CODES - 2), "#N/A");
  EXPECT_EQ(LocalizeTextMessage("&Open", ""), "&Öffnen");
  EXPECT_EQ(LocalizeTextMessage("Unknown term", "Form.Button.Caption"), "Unknown term");

  // Returns the previous setting, hence true here and false when it is switched on again.
  EXPECT_TRUE(EnableTextLocalization(false));
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Totals");
  EXPECT_EQ(LocalizeTextMessage("&Open", ""), "&Open");
  EXPECT_FALSE(EnableTextLocalization(true));
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Gesamt");

  SetThreadLocale(0x0419);
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Итоги");
  SetThreadLocale(0x0409);
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Totals");
}

TEST_F(CatalogueTest, ARequestedLanguageOverridesTheLocaleUntilCleared) {
  SetThreadLocale(0x0407);
  EXPECT_EQ(SetMessageLanguage("fr"), 12);
  EXPECT_EQ(LocalizeTextMessage(TXT_G_MNU_SEARCH), "Rechercher");
  EXPECT_EQ(GetMessageLanguage(), "FR");

  EXPECT_EQ(SetMessageLanguage("PT"), 22);  // an empty pack: English texts
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Totals");
  EXPECT_EQ(GetMessageLanguage(), "PT");

  // The 0 says the code is unknown, but the call still has an effect: it drops the earlier request
  // for PT.
  EXPECT_EQ(SetMessageLanguage("xx"), 0);  // unknown: back to the thread locale
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Gesamt");

  SetMessageLanguage("");
  SetThreadLocale(0x0023);  // a language the table does not know
  EXPECT_EQ(GetMessageLanguage(), "");
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Totals");
}

TEST_F(CatalogueTest, OtherThreadsUseTheLoadedLanguageAndNeverSwitch) {
  SetThreadLocale(0x0407);
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Gesamt");
  SetThreadLocale(0x040C);  // the main thread has not looked up since
  AnsiString seen;
  // Joined within the statement, so seen is complete before it is compared.
  std::thread([&] { seen = LocalizeTextMessage(TXT_G_DIM_TOTAL); }).join();
  EXPECT_EQ(seen, "Gesamt");
  SetMessageLanguage("RU");  // a requested language too waits for the main thread
  std::thread([&] { seen = LocalizeTextMessage(TXT_G_DIM_TOTAL); }).join();
  EXPECT_EQ(seen, "Gesamt");
  SetMessageLanguage("");
  // The first lookup on the main thread catches up with the French locale set above.
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Totaux");
}

// The main thread switching languages while another thread looks texts up:
// every text the other thread gets is whole and of one of the languages.
TEST_F(CatalogueTest, LookupsFromAnotherThreadSurviveLanguageSwitches) {
  std::atomic<bool> done{false};
  // A plain int is enough: the reader alone writes it, and it is read after the join.
  int bad = 0;
  std::thread reader([&] {
    while (!done.load()) {
      const AnsiString text = LocalizeTextMessage(TXT_G_SEARCH_F_END);
      // The text ends in a question mark in each language used here, so a torn or freed one would
      // very likely show.
      if (!text.ends_with("?")) ++bad;
    }
  });
  for (int i = 0; i < 200; ++i) {
    SetMessageLanguage(i % 2 ? "DE" : "RU");
    // The request alone switches nothing; this lookup makes the main thread load the language.
    LocalizeTextMessage(TXT_G_DIM_TOTAL);
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

// Every shipped translation keeps the format directives of the English text,
// in the same order, and translates every term (those of the table and
// those of the core's forms) and every enumerated message.
TEST_F(CatalogueTest, EveryPackKeepsTheFormatDirectives) {
  // Collects each directive without its percent sign and followed by a space: "%d of %5.2f" gives
  // "d 5.2f ". Comparing the results thus checks order, widths and types together.
  auto directives = [](const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
      if (*p != '%') continue;
      ++p;
      while (*p && std::string("0123456789.-:*").find(*p) != std::string::npos) out += *p++;
      // A text ending in "%" stops here; otherwise the loop's own step would run past the
      // terminator.
      if (!*p) break;
      out += *p;
      out += ' ';
    }
    return out;
  };
  // PT is left out, as its pack is empty.
  for (const char* code : {"DE", "ES", "FR", "IT", "LT", "RU", "SL"}) {
    SetMessageLanguage(code);
    int translated = 0;
    for (const TZervaMessageData* row = GetTextMessages("ZervaCube"); row->Name; ++row) {
      if (row->Flags & TZervaMessageData::kInternal) continue;
      const bool error = std::string(row->Name).starts_with("ERR_");
      // Errors are never translated, and a row without a number that is no term is only a context;
      // both must still show their English text.
      if (error || (row->ID <= 0 && !(row->Flags & TZervaMessageData::kTerm))) {
        EXPECT_EQ(row->Current, row->Text) << code << " " << row->Name;
        continue;
      }
      EXPECT_NE(row->Current, row->Text) << code << " " << row->Name;
      EXPECT_EQ(directives(row->Current), directives(row->Text)) << code << " " << row->Name;
      ++translated;
    }
    // A fixed sum, so that rows skipped by mistake are noticed. It has to be adjusted when a term
    // or message is added to the core.
    EXPECT_EQ(translated, 21 + 29 + 34) << code;  // table terms, form terms, messages
  }
}

TEST_F(CatalogueTest, DirectoriesAnswerInRegistrationOrder) {
  EXPECT_TRUE(RegisterTextMessages("Other", kOtherTable, nullptr));
  EXPECT_FALSE(
      RegisterTextMessages("Other", kOtherTable, nullptr));  // the static table is not its list
  // The directory keeps a list of its own, and registering exactly that list again counts as
  // success.
  EXPECT_TRUE(RegisterTextMessages("Other", GetTextMessages("Other"), nullptr));
  EXPECT_EQ(GetMessageDirName(1), "Other");
  EXPECT_EQ(LocalizeTextMessage(5001), "Other text");
  EXPECT_EQ(LocalizeTextMessage(ERR_C_INACTIVE), "Cannot perform operation on inactive cube.");

  // Context paths: whole, then without leading components, never the last alone.
  EXPECT_EQ(LocalizeTextMessage("t", "J.K.L.M"), "klm");
  EXPECT_EQ(LocalizeTextMessage("t", "K.L.M"), "klm");
  EXPECT_EQ(LocalizeTextMessage("t", "A.B.C.D"), "t");
  EXPECT_EQ(LocalizeTextMessage("t", "D"), "only D");
  // A hit without a text answers the given text and looks no further.
  SetThreadLocale(0x0407);
  // "Y.Z" is a row without a text, so the term is not translated. "X.Y.W" hits no row, and the
  // search goes on to the term "Open".
  EXPECT_EQ(LocalizeTextMessage("Open", "X.Y.Z"), "Open");
  EXPECT_EQ(LocalizeTextMessage("Open", "X.Y.W"), "Öffnen");

  EXPECT_TRUE(UnregisterTextMessages("ZervaCube"));
  EXPECT_EQ(LocalizeTextMessage(ERR_C_INACTIVE), "Other inactive");
  EXPECT_EQ(LocalizeTextMessage(ERR_ARG_NULL), "Message ID: 21");
  // Registered again, the core now comes after "Other", which therefore keeps answering the number
  // both define.
  EXPECT_TRUE(RegisterTextMessages("ZervaCube", ZervaCubeMessageTable, &ZervaCubeLanguageSources));
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Gesamt");  // loaded into the new directory
  EXPECT_EQ(LocalizeTextMessage(ERR_C_INACTIVE), "Other inactive");
  EXPECT_TRUE(UnregisterTextMessages("Other"));
  EXPECT_FALSE(UnregisterTextMessages("Other"));
  EXPECT_EQ(LocalizeTextMessage(ERR_C_INACTIVE), "Cannot perform operation on inactive cube.");
  EXPECT_EQ(GetTextMessages("Other"), nullptr);
  EXPECT_EQ(GetTextMessages(""), nullptr);
}

TEST_F(CatalogueTest, NullArgumentsAreRefused) {
  try {
    RegisterTextMessages(nullptr, kOtherTable, nullptr);
    // Reached only if nothing was thrown; without it the test would pass with no check made.
    FAIL() << "no exception";
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_ARG_NULL);
    EXPECT_EQ(e.Message, "NULL argument passed to a method.");
  }
  EXPECT_THROW(RegisterTextMessages("X", nullptr, nullptr), EOLAPValueError);
  EXPECT_THROW(UnregisterTextMessages(nullptr), EOLAPValueError);
}

// The inner registrator uses a name already taken and so registers nothing. Its destructor must
// leave the outer one's directory alone, which the second lookup of 5001 proves.
TEST_F(CatalogueTest, ARegistratorRemovesOnlyWhatItRegistered) {
  {
    TextMessagesRegistrator mine("Scoped", kOtherTable, nullptr);
    EXPECT_EQ(LocalizeTextMessage(5001), "Other text");
    { TextMessagesRegistrator clash("Scoped", kOtherTable, nullptr); }
    EXPECT_EQ(LocalizeTextMessage(5001), "Other text");
  }
  EXPECT_EQ(LocalizeTextMessage(5001), "Message ID: 5001");
}

// Shutting down would spoil the catalogue for the tests that follow, so it happens in a child
// process. Failed expectations there would not reach the parent, hence the one bool turned into an
// exit code. German is loaded first, so that "Totals" proves the return to English.
TEST(CatalogueShutDownTest, AfterShutDownTheCoreEnglishTextsRemain) {
  EXPECT_EXIT(
      {
        SetThreadLocale(0x0407);
        LocalizeTextMessage(TXT_G_DIM_TOTAL);
        FinalizeTextMessages();
        bool ok =
            LocalizeTextMessage(ERR_ARG_NULL) == "NULL argument passed to a method." &&
            LocalizeTextMessage(TXT_G_DIM_TOTAL) == "Totals" &&
            LocalizeTextMessage(9999) == "Message ID: 9999" &&
            LocalizeTextMessage("Open", "A.B") == "Open" && GetMessageDirName(0).empty() &&
            GetTextMessages("ZervaCube") == nullptr &&
            !RegisterTextMessages("Late", kOtherTable, nullptr) &&
            !UnregisterTextMessages("ZervaCube") &&
            EOLAPStateError(ERR_C_INACTIVE).Message == "Cannot perform operation on inactive cube.";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CatalogueEnvironmentTest, AProcessFollowsTheLanguageOfItsEnvironment) {
  // A merely forked child would inherit a catalogue that may already have settled on a language;
  // this style runs the program anew, so the variable set below is seen from the start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh
  setenv("LC_ALL", "sl_SI.UTF-8", 1);
  EXPECT_EXIT(
      std::exit(GetMessageLanguage() == "SL" && LocalizeTextMessage(TXT_G_DIM_TOTAL) == "Skupaj" &&
                        LocalizeTextMessage(ERR_C_ACTIVE) ==
                            "Cannot perform operation on active cube."
                    ? 0
                    : 1),
      ::testing::ExitedWithCode(0), "");
  // Cleared so that processes started later do not inherit it.
  unsetenv("LC_ALL");
}
