/*
 * Tests the way of a language pack from its base64 and gzip text to key and text entries, and on
 * into a registered message directory. Streams are built whole, damaged at fixed header offsets
 * and packed afterwards, so decoding gets through the wrapper and meets the bad content. The last
 * test goes through the shared catalogue, where a pack is decoded when a lookup switches to its
 * language or when a directory is registered while that language is loaded.
 */
#include "components/foundation/localized_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "components/foundation/pack_maker/language_pack.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

using namespace Zervacube;
using language_pack::message_stream;
using language_pack::pack;

namespace {

std::vector<std::string> entries_of(const LocalizedMessages& m) {
  std::vector<std::string> out;
  m.for_each_entry(
      [&](const char* key, const char* text) { out.push_back(std::string(key) + "=" + text); });
  return out;
}

// Answers 0 when decoding succeeds. Any other type of exception passes through and fails the
// calling test.
int localization_error(const std::string& packed) {
  try {
    LocalizedMessages::decode(packed.c_str());
  } catch (const EOLAPLocalizationError& e) {
    return e.ErrorCode;
  }
  return 0;
}

}  // namespace

TEST(LocalizedMessagesTest, DecodesEntriesUpToTheFirstEmptyKey) {
  // An empty text still makes an entry, an empty key ends the list, so ".X" is not reached. The
  // packed string is gone after this statement; the entries read below cannot rely on it.
  auto m = LocalizedMessages::decode(
      pack(message_stream("DE", {{"#A", "a"}, {"@T", ""}, {"", "ignored"}, {".X", "x"}})).c_str());
  EXPECT_EQ(m->language(), "DE");
  EXPECT_EQ(entries_of(*m), (std::vector<std::string>{"#A=a", "@T="}));

  // A stream cut inside an entry: the appended zeros end it.
  std::string stream = message_stream("RU", {{"#B", "bb"}});
  // Drops the terminating zero and the second "b". The size field is lowered by the same 2, since
  // a size larger than the data is an error of its own.
  stream.resize(stream.size() - 2);
  stream[16] = static_cast<char>(stream[16] - 2);  // size field
  m = LocalizedMessages::decode(pack(stream).c_str());
  EXPECT_EQ(entries_of(*m), (std::vector<std::string>{"#B=b"}));
}

TEST(LocalizedMessagesTest, DamagedPacksRaiseErrors) {
  std::string stream = message_stream("DE", {});
  stream[0] = 'X';
  EXPECT_EQ(localization_error(pack(stream)), ERR_LOC_NOMSGSTREAM);

  stream = message_stream("DE", {});
  // The header fields are little-endian with the count at offset 12 and the size at 16, so a 1 in
  // byte 14 adds 1 << 16.
  stream[12] = 0, stream[13] = 0, stream[14] = 1;  // count 65536
  EXPECT_EQ(localization_error(pack(stream)), ERR_LOC_STREAMCORRUPT);
  try {
    LocalizedMessages::decode(pack(stream).c_str());
  } catch (const EOLAPLocalizationError& e) {
    EXPECT_EQ(e.Message,
              "Improbable number of messages or/end their size. The stream of localized messages "
              "is likely to be corrupt.");
  }
  stream = message_stream("DE", {});
  // Byte 19 is the top byte of the size: 1 << 24.
  stream[19] = 1;  // size 16 MiB and more
  EXPECT_EQ(localization_error(pack(stream)), ERR_LOC_STREAMCORRUPT);

  // Truncated data, a cut gzip stream, bytes that are not gzip at all.
  stream = message_stream("DE", {{"#A", "a"}});
  // The gzip data is intact here; only the size promises more bytes than follow. Which layer
  // notices the damage differs from case to case, so these checks accept any exception.
  stream[16] = 100;
  EXPECT_ANY_THROW(LocalizedMessages::decode(pack(stream).c_str()));
  std::string gz = language_pack::gzip(message_stream("DE", {{"#A", "a long enough text"}}));
  EXPECT_ANY_THROW(
      LocalizedMessages::decode(language_pack::base64_lines(gz.substr(0, gz.size() / 2)).c_str()));
  // One byte changed in the middle, with the length kept: either the compressed data no longer
  // decodes or the checksum fails.
  gz[gz.size() / 2] ^= 0x55;
  EXPECT_ANY_THROW(LocalizedMessages::decode(language_pack::base64_lines(gz).c_str()));
  EXPECT_ANY_THROW(LocalizedMessages::decode(language_pack::base64_lines("ML\r\nDE").c_str()));
  EXPECT_ANY_THROW(LocalizedMessages::decode(""));
}

namespace {

const TZervaMessageData kPackedTable[] = {
    {0, TZervaMessageData::kTerm, "Close", "Close", nullptr},
    {7001, 0, "TXT_ONE", "One", nullptr},
    {7002, 0, "TXT_TWO", "Two", nullptr},
    {-1, 0, nullptr, nullptr, nullptr},
};

}  // namespace

TEST_F(CatalogueTest, PacksMergeIntoTheirDirectory) {
  // "#" keys name rows of the table, "@" keys are terms and "." keys are context paths.
  // "#TXT_NONE" matches no row.
  const std::string good = pack(message_stream("DE", {{"#TXT_ONE", "Eins"},
                                                      {"#TXT_TWO", ""},
                                                      {"#TXT_NONE", "x"},
                                                      {"@Close", "Schließen"},
                                                      {"@New term", "Neuer Begriff"},
                                                      {".Form.Label.Caption", "Beschriftung"}}));
  const std::string bad = pack("not a message stream");
  // Ended by a row without a code: the row after it is never read.
  const TLocMsgSourceRow rows[] = {
      {"de", good.c_str()}, {"FR", bad.c_str()}, {"", "x"}, {"IT", bad.c_str()}};
  const TInternalLocMsgSource sources = {rows};
  // With English loaded, the registration below decodes no pack, so the damaged one does no harm
  // yet.
  LocalizeTextMessage(ERR_ARG_NULL);  // English loaded
  TextMessagesRegistrator registration("Packed", kPackedTable, &sources);

  SetMessageLanguage("DE");
  EXPECT_EQ(LocalizeTextMessage(7001), "Eins");
  EXPECT_EQ(LocalizeTextMessage(7002), "");  // an empty translation is a text
  EXPECT_EQ(LocalizeTextMessage("Close", ""), "Schließen");
  EXPECT_EQ(LocalizeTextMessage("New term", ""), "Neuer Begriff");
  // Found after dropping the leading "Other" from the path.
  EXPECT_EQ(LocalizeTextMessage("Label", "Other.Form.Label.Caption"), "Beschriftung");

  // Rows the pack added come before the end row and stay after the switch.
  int rows_seen = 0;
  for (const TZervaMessageData* row = GetTextMessages("Packed"); row->Name; ++row) ++rows_seen;
  // Three rows of the table plus the new term and the context path; "#TXT_NONE" added none.
  EXPECT_EQ(rows_seen, 5);

  // The bad "IT" pack stands behind the end row, so nothing is raised. The added rows have no
  // English text, and the lookups answer the term they were given.
  SetMessageLanguage("IT");  // no pack for this directory: English
  EXPECT_EQ(LocalizeTextMessage(7001), "One");
  EXPECT_EQ(LocalizeTextMessage("New term", ""), "New term");
  EXPECT_EQ(LocalizeTextMessage("Label", "Form.Label.Caption"), "Label");

  SetMessageLanguage("FR");  // a damaged pack raises once, from the lookup that switched
  EXPECT_THROW(LocalizeTextMessage(7001), EOLAPLocalizationError);
  // The failure leaves this directory in English while the core's own French pack is loaded, as
  // the total's text shows.
  EXPECT_EQ(LocalizeTextMessage(7001), "One");
  EXPECT_EQ(LocalizeTextMessage(TXT_G_DIM_TOTAL), "Totaux");
  EXPECT_EQ(GetMessageLanguage(), "FR");

  // Registering while the damaged pack's language is loaded fails as a whole.
  EXPECT_THROW(RegisterTextMessages("Packed again", kPackedTable, &sources),
               EOLAPLocalizationError);
  // The loading error must not leave a half-registered directory behind.
  EXPECT_EQ(GetTextMessages("Packed again"), nullptr);
}
