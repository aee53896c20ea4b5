/*
 * Checks a base64 decoder that returns a buffer for the caller to free. The helper copies that
 * buffer into a string by the reported count and frees it; the last test calls the decoder
 * directly, because the helper passes a count in each call.
 */
#include "support/pvarn/base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string decode(const std::string& text) {
  // Starts at a value that no case yields, so a count left unwritten for empty text can't pass by
  // luck.
  std::size_t count = 12345;
  unsigned char* bytes = pvarn::base64_decode(text.data(), text.size(), &count);
  std::string out(reinterpret_cast<const char*>(bytes), count);
  std::free(bytes);
  return out;
}

TEST(Base64, DecodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"Zm9vYg", "foob"},  // padding left out
      {"Zm9vYmE", "fooba"},
      {"TWFu", "Man"},
      {"+/+/", "\xFB\xFF\xBF"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(decode(text), bytes) << text;
}

TEST(Base64, SkipsForeignCharacters) {
  EXPECT_EQ(decode("TW\nFu"), "Man");
  // The bytes C3 A9 and the '-' are skipped too. The literal is split so that the F is not read as
  // part of the hex escape.
  EXPECT_EQ(decode("T W\r\n\xC3\xA9""F-u"), "Man");
  EXPECT_EQ(decode(std::string("TW\0Fu", 5)), "Man");
}

TEST(Base64, AnEqualsSignEndsTheDataOnlyAfterAThirdCharacter) {
  EXPECT_EQ(decode("Zm8=Zm9v"), "fo");
  EXPECT_EQ(decode("Zm9v=Zm9v"), "foofoo");  // "=" starting a group is skipped
}

TEST(Base64, CountIsOptionalAndEmptyTextGivesABuffer) {
  unsigned char* bytes = pvarn::base64_decode("TWFu", 4, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "Man");
  std::free(bytes);
  bytes = pvarn::base64_decode("", 0, nullptr);
  EXPECT_NE(bytes, nullptr);
  std::free(bytes);
}

}  // namespace
